#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console_line/console_line_writer.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "portmgr/port_collection.h"
#include "portmgr/startup_ini.h"
#include "script/boot_download.h"
#include "script/download_record.h"
#include "script/downloads.h"
#include "script/file_download.h"
#include "script/file_table.h"
#include "script/flash_download.h"
#include "script/image_bank_download.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/fake_port.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/temp_folder.h"

// A fake port that also keeps the clock time of every write.
class TimedPort : public testsupport::FakePort {
public:
    bool WriteComm(const std::string& sLine) override {
        const bool written = FakePort::WriteComm(sLine);
        if (written)
            writeTimes.push_back(platform::clock().nowMs());
        return written;
    }
    std::vector<int64_t> writeTimes; // one per entry of `writes`
};

// Bytes that differ from block to block: `size` bytes of a sequence that starts at `seed`.
inline std::string patternBytes(size_t size, uint32_t seed = 1) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

inline std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// The flash download as the printer sees it.
inline constexpr size_t kSector = 65536;
inline const std::string kEnter = bytesOf({0x1B, 0x5B, 0x7D});
inline const std::string kTopSector = bytesOf({0x1D, 0x01});
inline const std::string kErase = bytesOf({0x1D, 0x0E});
inline const std::string kReset = bytesOf({0x1D, 0xFF});
inline const std::string kAck = bytesOf({0x06});
inline const std::string kNak = bytesOf({0x15});

inline std::string sectorCommand(int s) { return bytesOf({0x1D, 0x02, s}); }
inline std::string blockHeader(int k) { return bytesOf({0x1D, 0x11, 0x00, k, 0x00, 0x01}); }

// The image as the printer is to receive it: every sector it reaches into, FF after its end.
inline std::string padded(const std::string& image) {
    const size_t sectors = (image.size() + kSector - 1) / kSector;
    return image + std::string(sectors * kSector - image.size(), '\xff');
}

// Every write of a good flash download of `image`, in order.
inline std::vector<std::string> goodRun(const std::string& image) {
    const std::string flash = padded(image);
    std::vector<std::string> writes{kEnter, kTopSector, kErase};
    for (size_t s = 0; s < flash.size() / kSector; ++s) {
        writes.push_back(sectorCommand(static_cast<int>(s)));
        for (int k = 0; k < 256; ++k) {
            writes.push_back(blockHeader(k));
            writes.push_back(flash.substr(s * kSector + static_cast<size_t>(k) * 256, 256));
        }
    }
    writes.push_back(kReset);
    return writes;
}

// A printer that acknowledges everything of `image` and reports top sector `top`.
inline void answerFlash(testsupport::FakePort& port, const std::string& image, int top = 0x3F) {
    const std::string flash = padded(image);
    port.replyTo(kTopSector, {bytesOf({top})});
    port.replyTo(kErase, {kAck});
    for (size_t s = 0; s < flash.size() / kSector; ++s)
        port.replyTo(sectorCommand(static_cast<int>(s)), {kAck});
    for (size_t at = 0; at < flash.size(); at += 256)
        port.replyTo(flash.substr(at, 256), {kAck});
}

// The engine with the downloads installed, files in a temporary folder that is also the folder
// of every port's script and default path, and the start-up options at their defaults.
class DownloadTest : public EngineTest {
protected:
    DownloadTest() {
        // Whole lines, as the downloads show them (the status list would cut them in pieces).
        consoleOutputs().KwForm = &out;
        KwMode = true;
        resetDownloads();
        InstallDownloads();
        FlashSectors = 999;
        LoaderRam = 250;
    }
    ~DownloadTest() override {
        resetDownloads();
        KwMode = false;
        consoleOutputs().KwForm = nullptr;
    }

    // Every download record empty, every port's script and default path in the folder.
    void resetDownloads() {
        for (PerPort<DownloadRecord>* records : {&FlashDlRec, &BootDlRec, &FileDlRec, &ImageDlRec}) {
            for (DownloadRecord& record : *records)
                if (record.Active)
                    fileTable().close(record.FileNumber);
            *records = {};
        }
        for (int port = 1; port <= kMaxPorts; ++port) {
            PortRecord[static_cast<size_t>(port)].ScriptFile = folder.file("script.txt");
            SetDefaultPath(port, folder.file("script.txt"));
        }
    }

    bool said(const std::string& line) const {
        return std::find(out.lines.begin(), out.lines.end(), line) != out.lines.end();
    }

    // A port whose writes are timed, as port `port` of the engine.
    std::shared_ptr<TimedPort> addTimedPort(int port) {
        addPort(port);
        const std::string key = PortCollection.keyAt(port);
        PortCollection.remove(key);
        auto timed = std::make_shared<TimedPort>();
        PortCollection.add(key, timed, port);
        return timed;
    }

    std::string file(const std::string& name, const std::string& bytes) {
        folder.write(name, bytes);
        return name;
    }

    // Starts a download the way the console and the scripts do: the first step, its bytes
    // queued with the reply it wants, and the port's download flag set. The first step's result.
    bool startFlash(int port, const std::string& name) {
        if (!FlashDownload(port, false, name))
            return false;
        queueFirstStep(port, ExpectedCount);
        work(port).FlashDlActive = true;
        return true;
    }
    bool startBoot(int port, const std::string& name) {
        if (!BootDownload(port, false, name))
            return false;
        queueFirstStep(port, 0);
        work(port).BootDlActive = true;
        return true;
    }
    bool startFile(int port, const std::string& name, const std::string& prefix = {}) {
        if (!DownloadFile(port, false, prefix, name))
            return false;
        queueFirstStep(port, 0);
        work(port).FileDlActive = true;
        return true;
    }
    bool startImageBank(int port, const std::string& name) {
        if (!ImagerBankDownload(port, false, name))
            return false;
        queueFirstStep(port, 0);
        work(port).ImageDlActive = true;
        work(port).ReadMode = ReadStopMode;
        return true;
    }

    // Passes until no download runs on the port; false when one still runs after `limit`.
    bool finish(int port, int limit = 20000) {
        return passUntil([&] { return !downloading(port); }, limit);
    }

    static bool downloading(int port) {
        const PortWorkEntry& w = work(port);
        return w.FlashDlActive || w.BootDlActive || w.FileDlActive || w.ImageDlActive ||
               w.WritePending || w.ReadActive;
    }

    // Whether the file a record last opened is still open.
    static bool fileOpen(const DownloadRecord& record) {
        try {
            fileTable().length(record.FileNumber);
            return true;
        } catch (...) {
            return false;
        }
    }

    testsupport::TempFolder folder;
    testsupport::FakeKwPage out; // the console's lines

private:
    static void queueFirstStep(int port, int32_t reply) {
        QueueWrite(port, WaitOutputBytes);
        if (reply != 0) {
            QueueReply(port, reply, reply, ReadStopMode);
            work(port).StatusCheckPending = false;
        }
    }
};
