/*
 * Runs flash, boot, file and image-bank downloads through the engine on the DownloadTest fixture.
 * The kKinds table gives each kind its file, its size, a member pointer to its active flag in
 * PortWorkEntry and its per-port record table, so one test body can loop over every kind.
 * startKind builds a file unique to the port, scripts the fake printer's replies and starts the
 * download. The tests then drive engine passes until the work ends. They check the bytes each port
 * wrote, the console lines, the stop and active flags, the records and the recorded run exit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console_line/run_exit.h"
#include "engine_state/port_state.h"
#include "script/download_record.h"
#include "script/engine_procedures.h"
#include "tests/script/download_fixture.h"

namespace {

enum class KindId { Flash, Boot, File, ImageBank };

// One kind of download, as the tests below start and watch it.
struct Kind {
    KindId id;
    const char* name;
    const char* file;
    size_t size;
    // flag is a member pointer, so work(port).*flag reads this kind's active flag; records points
    // at this kind's per-port record table.
    bool PortWorkEntry::*flag;
    PerPort<DownloadRecord>* records;
};

// Every kind uses a 65536-byte file, a whole number of 256-byte blocks. The tests index their
// per-kind lines by position in this list, so its order matters.
const std::vector<Kind> kKinds = {
    {KindId::Flash, "flash", "fw.bin", 65536, &PortWorkEntry::FlashDlActive, &FlashDlRec},
    {KindId::Boot, "boot", "loader.pbt", 65536, &PortWorkEntry::BootDlActive, &BootDlRec},
    {KindId::File, "file", "logo.lgo", 65536, &PortWorkEntry::FileDlActive, &FileDlRec},
    {KindId::ImageBank, "image bank", "bank.ib1", 65536, &PortWorkEntry::ImageDlActive, &ImageDlRec},
};

class DownloadEngineTest : public DownloadTest {
protected:
    // A port whose printer answers `kind` for a file of its own (in `data`, named after the
    // port), and the start of the download; the start's result in `started`.
    std::shared_ptr<TimedPort> startKind(const Kind& kind, int port, std::string& data,
                                         bool& started) {
        // The seed mixes port and kind, so the flashes on ports 1 and 3 send different bytes and a
        // file sent to the wrong port would show.
        data = patternBytes(kind.size, static_cast<uint32_t>(port * 100 + static_cast<int>(kind.id)));
        auto fake = addTimedPort(port);
        if (kind.id == KindId::Flash)
            answerFlash(*fake, data);
        if (kind.id == KindId::ImageBank) {
            fake->replyTo(bytesOf({0x1D, 0x16, 0x01}), {kAck});
            // The printer acknowledges the image-bank command and answers 0x00 to the file's last
            // block. That block is 256 bytes when the size is a multiple of 256, otherwise the
            // remainder: a 300-byte file ends with a 44-byte block.
            const size_t last = data.size() % 256 == 0 ? 256 : data.size() % 256;
            fake->replyTo(data.substr(data.size() - last), {bytesOf({0x00})});
        }
        // The file name carries the port number, as in "1fw.bin", so no two ports share a file.
        const std::string name = file(std::to_string(port) + kind.file, data);
        switch (kind.id) {
        case KindId::Flash:
            started = startFlash(port, name);
            break;
        case KindId::Boot:
            started = startBoot(port, name);
            break;
        case KindId::File:
            started = startFile(port, name);
            break;
        case KindId::ImageBank:
            started = startImageBank(port, name);
            break;
        }
        return fake;
    }
    // This form is for tests that expect every start to succeed; the AutoMode test uses the first
    // form so that refused starts are allowed.
    std::shared_ptr<TimedPort> startKind(const Kind& kind, int port, std::string& data) {
        bool started = false;
        auto fake = startKind(kind, port, data, started);
        EXPECT_TRUE(started);
        return fake;
    }
};

std::string joined(const std::vector<std::string>& writes, size_t from = 0) {
    std::string all;
    for (size_t i = from; i < writes.size(); ++i)
        all += writes[i];
    return all;
}

TEST_F(DownloadEngineTest, DownloadsOnSeveralPortsRunTogetherWithoutSharingState) {
    // Two of a kind, and every kind at once: each port's printer gets exactly its own file.
    const std::vector<Kind>& all = kKinds;
    // Ports 1 to 6 get flash, image bank, flash, boot, file and image bank.
    const std::vector<const Kind*> byPort = {&all[0], &all[3], &all[0], &all[1], &all[2], &all[3]};
    std::vector<std::shared_ptr<TimedPort>> ports;
    std::vector<std::string> data(byPort.size());
    for (size_t i = 0; i < byPort.size(); ++i)
        ports.push_back(startKind(*byPort[i], static_cast<int>(i) + 1, data[i]));

    // Passes run until no port up to kMaxPorts is downloading, with a limit of 50000.
    ASSERT_TRUE(passUntil(
        [] {
            for (int port = 1; port <= kMaxPorts; ++port)
                if (downloading(port))
                    return false;
            return true;
        },
        50000));

    for (size_t i = 0; i < byPort.size(); ++i) {
        SCOPED_TRACE(std::string(byPort[i]->name) + " on port " + std::to_string(i + 1));
        const auto& writes = ports[i]->writes;
        // Flash writes must equal the fixture's goodRun exchange. Image-bank writes carry the
        // command at index 1 and the file from index 2 on, and boot and file downloads send the
        // file alone.
        if (byPort[i]->flag == &PortWorkEntry::FlashDlActive) {
            EXPECT_EQ(writes, goodRun(data[i]));
        } else if (byPort[i]->flag == &PortWorkEntry::ImageDlActive) {
            ASSERT_GE(writes.size(), 2u);
            EXPECT_EQ(writes[1], bytesOf({0x1D, 0x16, 0x01}));
            EXPECT_EQ(joined(writes, 2), data[i]);
        } else {
            EXPECT_EQ(joined(writes), data[i]);
        }
        EXPECT_FALSE(work(static_cast<int>(i) + 1).PortStopFlag);
        EXPECT_FALSE((*byPort[i]->records)[i + 1].Active);
    }
    EXPECT_FALSE(said("Data error during download - download failed"));
}

TEST_F(DownloadEngineTest, StopFlagEndsADownloadWithoutAnotherByte) {
    const std::vector<std::string> endLines = {"Port 1 Download Aborted: ",
                                               "Port 1 Download File 1loader.pbt Aborted",
                                               "Error or operator initiated cancel.",
                                               "Port 1 Download File 1bank.ib1 Aborted"};
    const std::vector<Kind>& all = kKinds;
    for (size_t k = 0; k < all.size(); ++k) {
        const Kind& kind = all[k];
        SCOPED_TRACE(kind.name);
        // Download state, ports, work entries and lines are cleared in each round, so one kind's
        // leftovers cannot satisfy the next kind's checks.
        resetDownloads();
        PortCollection.clear();
        PortWork = {};
        out.lines.clear();
        std::string data;
        auto port = startKind(kind, 1, data);
        // Waiting for eight writes sets the stop flag in the middle of the transfer. The write
        // count taken right after setting it must still hold once finish returns.
        ASSERT_TRUE(passUntil([&] { return port->writes.size() >= 8; }));

        work(1).PortStopFlag = true;
        const size_t sent = port->writes.size();
        ASSERT_TRUE(finish(1));

        EXPECT_EQ(port->writes.size(), sent);
        // endLines follows the kKinds order: flash, boot, file, image bank.
        EXPECT_TRUE(said(endLines[k]));
        EXPECT_FALSE(work(1).*kind.flag);
        EXPECT_FALSE((*kind.records)[1].Active);
        EXPECT_FALSE(fileOpen((*kind.records)[1]));
    }
}

TEST_F(DownloadEngineTest, FileThatCannotBeReadOnEndsTheDownloadWithItsErrorLine) {
    const std::string pastEnd = " 62: Input past end of file";
    const std::vector<std::vector<std::string>> errorLines = {
        {"Internal Flash Download Error" + pastEnd},
        {"Internal Boot Error" + pastEnd, "Port 1 File Error. " + pastEnd},
        {"Download file Error " + pastEnd},
        {"Internal Imager Bank Download Error" + pastEnd, "Port 1 File Error. " + pastEnd},
    };
    const std::vector<Kind>& all = kKinds;
    for (size_t k = 0; k < all.size(); ++k) {
        const Kind& kind = all[k];
        SCOPED_TRACE(kind.name);
        resetDownloads();
        PortCollection.clear();
        PortWork = {};
        out.lines.clear();
        std::string data;
        auto port = startKind(kind, 1, data);
        ASSERT_TRUE(passUntil([&] { return port->writes.size() >= 6; }));
        // Truncating the file after six writes makes the next read fail past its end. Each kind
        // must then print its own error lines, listed in kKinds order, as the last lines of
        // output.
        std::filesystem::resize_file(folder.file(std::string("1") + kind.file), 0);

        ASSERT_TRUE(finish(1));
        const size_t sent = port->writes.size();
        // Five extra passes show that nothing more is written once the download has failed.
        passes(5);

        EXPECT_EQ(port->writes.size(), sent);
        EXPECT_LT(joined(port->writes).size(), data.size());
        const auto& items = out.lines;
        ASSERT_GE(items.size(), errorLines[k].size());
        EXPECT_EQ(std::vector<std::string>(items.end() - static_cast<long>(errorLines[k].size()), items.end()),
                  errorLines[k]);
        EXPECT_FALSE(work(1).*kind.flag);
        EXPECT_FALSE((*kind.records)[1].Active);
        EXPECT_FALSE(fileOpen((*kind.records)[1]));
    }
}

TEST_F(DownloadEngineTest, AutoModeEndsTheProgramWithTheDownloadTheConsoleStarted) {
    struct Case {
        const char* name;
        size_t kind;
        size_t size;
        RunExit exit;
    };
    const std::vector<Kind>& all = kKinds;
    int unloads = 0;
    // UnloadMainForm is replaced by a counter. Each case can then check that a finished or refused
    // download in AutoMode unloads the form exactly once and records the matching RunExit.
    engineProcedures().UnloadMainForm = [&] { ++unloads; };
    AutoMode = true;
    for (const Case& c : {Case{"flash", 0, 65536, RunExit::Succeeded}, Case{"refused flash", 0, 99, RunExit::Failed},
                          Case{"boot", 1, 300, RunExit::Succeeded}, Case{"refused boot", 1, 10, RunExit::Failed},
                          Case{"file", 2, 300, RunExit::Succeeded},
                          Case{"image bank", 3, 300, RunExit::Succeeded},
                          Case{"refused image bank", 3, 10, RunExit::Failed}}) {
        SCOPED_TRACE(c.name);
        resetDownloads();
        PortCollection.clear();
        PortWork = {};
        ForgetRunFailure();
        unloads = 0;
        // The Kind is copied so that the changed sizes leave kKinds alone. A 99-byte flash is
        // refused, and so are 10-byte boot and image-bank files, while the 300-byte downloads and
        // the full-size flash succeed.
        Kind kind = all[c.kind];
        kind.size = c.size;
        std::string data;
        bool started = false;
        startKind(kind, 1, data, started);
        ASSERT_TRUE(finish(1));
        EXPECT_EQ(unloads, 1);
        EXPECT_EQ(RecordedRunExit(), c.exit);
    }
    // Clears the recorded exit so that later tests do not start with it.
    ForgetRunFailure();
}

} // namespace
