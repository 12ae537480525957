/*
 * Maps script-level file numbers to C stdio streams and turns errno and stdio conditions into
 * platform::RuntimeError codes for the file procedures to catch. Numbers are handed out in
 * rotation from 1 to highestNumber_, skipping open numbers and reservedNumber_. Each open file
 * keeps its mode, and every read, write, seek or rewind checks the mode before touching the
 * stream. Closing drops the entry, and its StreamCloser closes the stream. One table is shared
 * through fileTable().
 */
#include "script/file_table.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

#include "platform/runtime_error.h"

namespace {

using platform::RuntimeError;

// Any errno not listed becomes the general path/file access error.
int runtimeErrorForErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return platform::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return platform::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return platform::kDiskFull;
    case EMFILE:
    case ENFILE:
        return platform::kTooManyFiles;
    case ENAMETOOLONG:
        return platform::kBadFileNameOrNumber;
    case EIO:
        return platform::kDeviceIOError;
    default:
        return platform::kPathFileAccessError;
    }
}

// Text input is opened in binary mode too, since readLine handles line ends itself; the trailing
// "e" asks the C library for close-on-exec where it supports it.
const char* openFlags(int mode) {
    switch (mode) {
    case kBinaryRead:
    case kTextInput:
        return "rbe";
    case kTextAppend:
        return "abe";
    case kBinaryWrite:
        return "wbe";
    default:
        throw RuntimeError(platform::kBadFileMode);
    }
}

// The error for the system call that just failed, with the system's own words for it.
RuntimeError errnoError() {
    // errno is saved at once, before another call can change it.
    const int error = errno;
    return RuntimeError::fromSystem(runtimeErrorForErrno(error), error);
}

} // namespace

int FileTable::open(const std::string& hostPath, int mode) {
    // A zero byte would end the name early and open some other file.
    if (hostPath.find('\0') != std::string::npos)
        throw RuntimeError(platform::kBadFileNameOrNumber);
    // The numbers 1 to highestNumber_, less one when the reserved number lies in that range; with
    // a highest of 255 and a reserved 3, that leaves 254.
    const size_t usableNumbers = static_cast<size_t>(highestNumber_) -
                                 (reservedNumber_ >= 1 && reservedNumber_ <= highestNumber_ ? 1 : 0);
    // Checked before fopen, so the search below always finds a free number and no stream is opened
    // only to be refused.
    if (files_.size() >= usableNumbers)
        throw RuntimeError(platform::kTooManyFiles);
    std::FILE* stream = std::fopen(hostPath.c_str(), openFlags(mode));
    if (!stream)
        throw errnoError();
    // The stream is owned before the number search, so StreamCloser closes it if anything below
    // throws.
    OpenedFile file{std::unique_ptr<std::FILE, StreamCloser>(stream), mode};
    do {
        // Starts after the last number given out and wraps to 1; when lastNumber_ equals
        // highestNumber_, the next is 1 unless 1 is open or reserved.
        lastNumber_ = lastNumber_ >= highestNumber_ ? 1 : lastNumber_ + 1;
    } while (files_.contains(lastNumber_) || lastNumber_ == reservedNumber_);
    files_.emplace(lastNumber_, std::move(file));
    return lastNumber_;
}

// Erasing closes the stream through its deleter; an unknown number erases nothing.
void FileTable::close(int number) { files_.erase(number); }

bool FileTable::isOpenForWriting(int number) const {
    const auto found = files_.find(number);
    return found != files_.end() &&
           (found->second.mode == kTextAppend || found->second.mode == kBinaryWrite);
}

FileTable::OpenedFile& FileTable::opened(int number) {
    const auto found = files_.find(number);
    if (found == files_.end())
        throw RuntimeError(platform::kBadFileNameOrNumber);
    return found->second;
}

std::FILE* FileTable::reader(int number, bool lines) {
    OpenedFile& file = opened(number);
    // `lines` asks for text input; a file opened for lines cannot be read by bytes, nor the other
    // way round.
    if (file.mode != (lines ? kTextInput : kBinaryRead))
        throw RuntimeError(platform::kBadFileMode);
    return file.stream.get();
}

char FileTable::readByte(int number) {
    std::FILE* stream = reader(number, false);
    const int c = std::getc(stream);
    if (c == EOF)
        throw RuntimeError(std::ferror(stream) ? platform::kDeviceIOError : platform::kInputPastEndOfFile);
    return static_cast<char>(c);
}

std::string FileTable::read(int number, size_t count) {
    std::FILE* stream = reader(number, false);
    // Read in pieces, so that a large count asked of a short file costs only what the file holds.
    constexpr size_t kPiece = 64 * 1024;
    std::string bytes;
    while (bytes.size() < count) {
        const size_t start = bytes.size();
        const size_t want = std::min(kPiece, count - start);
        bytes.resize(start + want);
        const size_t got = std::fread(bytes.data() + start, 1, want, stream);
        bytes.resize(start + got);
        // A short read ends the loop, and at end of file the bytes read so far are returned,
        // possibly fewer than `count` or none.
        if (got < want) {
            if (std::ferror(stream))
                throw RuntimeError(platform::kDeviceIOError);
            break;
        }
    }
    return bytes;
}

void FileTable::seek(int number, int64_t offset) {
    std::FILE* stream = reader(number, false);
    // A negative offset is refused before fseeko sees it.
    if (offset < 0)
        throw RuntimeError(platform::kInvalidProcedureCall);
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
        throw errnoError();
}

std::string FileTable::readLine(int number) {
    std::FILE* stream = reader(number, true);
    int c = std::getc(stream);
    // Only a read that finds nothing at all is past the end; a last line without a line end is
    // still returned.
    if (c == EOF)
        throw RuntimeError(std::ferror(stream) ? platform::kDeviceIOError : platform::kInputPastEndOfFile);
    std::string line;
    for (; c != EOF && c != '\n' && c != '\r'; c = std::getc(stream))
        line += static_cast<char>(c);
    // "\r\n" ends one line, and a lone "\r" ends a line as well; the byte after a lone "\r" is
    // pushed back for the next call.
    if (c == '\r') {
        const int next = std::getc(stream);
        if (next != '\n' && next != EOF)
            std::ungetc(next, stream);
    }
    if (std::ferror(stream))
        throw RuntimeError(platform::kDeviceIOError);
    return line;
}

bool FileTable::atEnd(int number) {
    OpenedFile& file = opened(number);
    if (file.mode != kBinaryRead && file.mode != kTextInput)
        throw RuntimeError(platform::kBadFileMode);
    std::FILE* stream = file.stream.get();
    // Peeks one byte and pushes it back; a read error also returns EOF, so it reports the end as
    // well.
    const int c = std::getc(stream);
    if (c == EOF)
        return true;
    std::ungetc(c, stream);
    return false;
}

void FileTable::rewind(int number) {
    OpenedFile& file = opened(number);
    if (file.mode != kBinaryRead && file.mode != kTextInput)
        throw RuntimeError(platform::kBadFileMode);
    if (std::fseek(file.stream.get(), 0, SEEK_SET) != 0)
        throw errnoError();
}

int64_t FileTable::length(int number) {
    OpenedFile& file = opened(number);
    std::FILE* stream = file.stream.get();
    // Written files are flushed first, so the size includes buffered bytes; fstat gives the size
    // of the file, not the read position.
    const bool writing = file.mode == kTextAppend || file.mode == kBinaryWrite;
    struct stat info {};
    if ((writing && std::fflush(stream) != 0) || fstat(fileno(stream), &info) != 0)
        throw errnoError();
    return info.st_size;
}

void FileTable::write(int number, const std::string& bytes) {
    OpenedFile& file = opened(number);
    if (file.mode != kTextAppend && file.mode != kBinaryWrite)
        throw RuntimeError(platform::kBadFileMode);
    std::FILE* stream = file.stream.get();
    // Each write is flushed at once, so a later length() or another open of the file sees the
    // bytes.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0)
        throw errnoError();
}

FileTable& fileTable() {
    static FileTable table;
    return table;
}
