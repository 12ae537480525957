#pragma once
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

// The modes in which OpenFile opens a file.
enum FileOpenMode : int {
    kBinaryRead = 1,   // bytes, read access
    kTextInput = 2,    // text lines, read access
    kTextAppend = 3,   // text, written at the end; created when missing
    kBinaryWrite = 4,  // bytes, written from the start; created when missing, starts empty
};

// The program's open files, each under a number of its own. Numbers count up and are not handed
// out again (only after the highest number do they wrap round to 1, skipping numbers still open),
// so a number kept after its file was closed names nothing instead of a newer file. A table can
// keep one number out of use, for callers that give that number a meaning of their own.
//
// Failures throw platform::RuntimeError, for the caller's error trap: 52 (Bad file name or number)
// for a number that is not open, 54 (Bad file mode) for an operation the mode does not allow,
// 62 (Input past end of file) for a read at the end, and the nearest number for a system error.
// Main thread only.
class FileTable {
public:
    explicit FileTable(int highestNumber = INT_MAX, int reservedNumber = 0)
        : highestNumber_(highestNumber), reservedNumber_(reservedNumber) {}

    int open(const std::string& hostPath, int mode);
    void close(int number);  // a number that is not open is left alone
    bool isOpenForWriting(int number) const;  // open in kTextAppend or kBinaryWrite

    char readByte(int number);         // kBinaryRead
    // kBinaryRead: up to `count` bytes from the current position; fewer only at the end.
    std::string read(int number, size_t count);
    // kBinaryRead: the next read starts `offset` bytes from the start (beyond the end is allowed
    // and reads nothing); a negative offset is error 5.
    void seek(int number, int64_t offset);
    std::string readLine(int number);  // kTextInput: a line ends at CR LF, LF or CR
    bool atEnd(int number);            // kBinaryRead, kTextInput
    void rewind(int number);           // kBinaryRead, kTextInput: back to the first byte
    int64_t length(int number);
    void write(int number, const std::string& bytes);  // kTextAppend, kBinaryWrite; written through

private:
    struct StreamCloser {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    struct OpenedFile {
        std::unique_ptr<std::FILE, StreamCloser> stream;
        int mode;
    };

    OpenedFile& opened(int number);
    std::FILE* reader(int number, bool lines);

    std::map<int, OpenedFile> files_;
    int highestNumber_;
    int reservedNumber_;
    int lastNumber_ = 0;
};

FileTable& fileTable();
