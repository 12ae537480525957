// Fuzz target for the printer's replies to the flash, boot and image-bank downloads: every write
// of a download is answered with the next reply of the input, cut into pieces (the top sector,
// an erase or block acknowledgement, the bank's status byte, or bytes nobody asked for). Once the
// input is used up the printer stays silent, and a download that waits for it is stopped by hand.
// Either way the download ends, with its file closed and its flag cleared.
#include <cstdint>
#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "fuzz/engine_workspace.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "script/boot_download.h"
#include "script/download_record.h"
#include "script/downloads.h"
#include "script/engine_pass.h"
#include "script/file_table.h"
#include "script/flash_download.h"
#include "script/image_bank_download.h"
#include "tests/support/fake_port.h"

namespace {

constexpr int kPort = EngineWorkspace::kPort;
constexpr int kPassLimit = 40'000;
constexpr int kIdlePassesBeforeStop = 64;

// A printer that answers each write with the next reply that it is given.
class AnsweringPort : public testsupport::FakePort {
public:
    bool WriteComm(const std::string& sLine) override {
        if (!FakePort::WriteComm(sLine))
            return false;
        if (next < replies.size()) {
            for (const std::string& piece : replies[next])
                arrive(piece);
            ++next;
        }
        return true;
    }

    std::vector<std::vector<std::string>> replies; // per write, its pieces
    size_t next = 0;
};

enum Kind : uint32_t { kFlash, kBoot, kImageBank };

// A file of `size` bytes that differ from block to block.
std::string imageBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

bool running(const PortWorkEntry& work) {
    return work.FlashDlActive || work.BootDlActive || work.ImageDlActive || work.WritePending ||
           work.ReadActive;
}

// Starts the download the way the console and the scripts do: its first step queued with the
// reply it wants, and the port's download flag set.
bool start(Kind kind, const std::string& name) {
    PortWorkEntry& work = portWork(kPort);
    bool started = false;
    switch (kind) {
    case kFlash:
        started = FlashDownload(kPort, false, name);
        break;
    case kBoot:
        started = BootDownload(kPort, false, name);
        break;
    case kImageBank:
        started = ImagerBankDownload(kPort, false, name);
        break;
    }
    if (!started)
        return false;
    const int32_t reply = ExpectedCount;
    QueueWrite(kPort, WaitOutputBytes);
    if (reply != 0) {
        QueueReply(kPort, reply, reply, ReadStopMode);
        work.StatusCheckPending = false;
    }
    work.FlashDlActive = kind == kFlash;
    work.BootDlActive = kind == kBoot;
    work.ImageDlActive = kind == kImageBank;
    if (kind == kImageBank)
        work.ReadMode = ReadStopMode;
    return true;
}

bool fileOpen(int number) {
    try {
        fileTable().length(number);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EngineWorkspace workspace;
    ReplyInput input(data, size);
    auto port = workspace.freshEngine<AnsweringPort>();
    InstallDownloads();
    PortRecord[kPort].ScriptFile = workspace.file("script.txt");
    SetDefaultPath(kPort, workspace.file("script.txt"));

    const auto kind = static_cast<Kind>(input.upTo(2));
    // A flash image of one sector, the last block partly padded; a boot or bank file of one to
    // five blocks.
    const size_t length = kind == kFlash ? 65536 - input.upTo(255) : 256 + input.upTo(1024);
    const std::string name = kind == kFlash ? "fw.bin" : kind == kBoot ? "loader.pbt" : "bank.ib1";
    {
        const std::string bytes = imageBytes(length);
        std::FILE* file = std::fopen(workspace.file(name).c_str(), "wb");
        check(file != nullptr);
        check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        std::fclose(file);
    }
    while (!input.empty()) {
        std::vector<std::string> reply;
        for (uint32_t pieces = input.upTo(3); pieces > 0 && !input.empty(); --pieces)
            reply.push_back(input.piece());
        port->replies.push_back(std::move(reply));
    }

    PerPort<DownloadRecord>& records =
        kind == kFlash ? FlashDlRec : kind == kBoot ? BootDlRec : ImageDlRec;
    check(start(kind, name));
    const int fileNumber = records[kPort].FileNumber;
    PortWorkEntry& work = portWork(kPort);
    // A download that waits for a printer that does not answer is stopped by hand.
    int idlePasses = 0;
    for (int passes = 0; passes < kPassLimit && running(work); ++passes) {
        idlePasses = RunEnginePass() ? 0 : idlePasses + 1;
        if (idlePasses > kIdlePassesBeforeStop)
            work.PortStopFlag = true;
    }
    check(!running(work));
    check(!records[kPort].Active);
    check(!fileOpen(fileNumber));
    PortCollection.clear();
    return 0;
}
