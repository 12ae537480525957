/*
 * Checks what the engine does with bytes that arrive on a port: how they are counted, shown in the
 * response box, written to a capture file, and acknowledged in block reads. It also checks how an
 * image reply's 14-byte header sets the size of the read. Each test first sets the port's record()
 * and work() fields. It then delivers blocks through arrive() or replyTo() and runs engine passes.
 * Finally it checks the port state, the console list, the box and the captured file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state/port_state.h"
#include "script/file_procedures.h"
#include "script/received_data.h"
#include "script/response_waits.h"
#include "tests/script/engine_fixture.h"
#include "tests/support/temp_folder.h"

using testsupport::TempFolder;

namespace {

const std::string kImageRequest("\x1d\x49\x50", 3);

// A 14-byte image header announcing `length` bytes of image.
std::string imageHeader(uint32_t length) {
    // Ten filler bytes followed by the length as four little-endian bytes; for example, 100 gives
    // 0x64 0x00 0x00 0x00, and the read then totals 14 + 100 = 114 bytes.
    std::string header(10, 'H');
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

std::string imageData(size_t n) {
    std::string data;
    // Byte i is i*7 mod 256, so the bytes are not all the same and a capture that drops or
    // reorders them no longer matches.
    for (size_t i = 0; i < n; ++i)
        data += static_cast<char>(i * 7 % 256);
    return data;
}

// `bytes` cut into blocks of the given sizes (the last takes the rest).
std::vector<std::string> cut(const std::string& bytes, const std::vector<size_t>& sizes) {
    std::vector<std::string> blocks;
    size_t at = 0;
    // For example, cutting a 114-byte reply with {10, 20} gives blocks of 10, 20 and 84 bytes;
    // with {114} the loop takes everything and no remainder block is added.
    for (size_t size : sizes) {
        blocks.push_back(bytes.substr(at, size));
        at += size;
    }
    if (at < bytes.size())
        blocks.push_back(bytes.substr(at));
    return blocks;
}

class ReceivedDataTest : public EngineTest {
protected:
    // Opens a capture file for port 1 as the capture command does; returns its path.
    std::string openCapture(const std::string& name, bool hex) {
        const std::string path = folder.file(name);
        // Hex capture writes raw bytes; text capture appends to the file. FileNum is the number
        // OpenFile has just assigned, so it is read on the next line.
        EXPECT_TRUE(OpenFile(path, hex ? kBinaryWrite : kTextAppend));
        record(1).CaptureOn = true;
        record(1).CaptureFileNum = FileNum;
        work(1).RecvHexMode = hex;
        return path;
    }

    // Queues an image wait on port 1 the way a script's wait section does.
    void queueImageWait() {
        // Cleared so that only this wait line's bytes are written to the port. The globals that
        // ProcessWaitCmd fills are then handed to QueueWrite and QueueReply in this order.
        WaitOutputBytes.clear();
        ProcessWaitCmd(1, "RCVI 1D 49 50");
        QueueWrite(1, WaitOutputBytes);
        QueueReply(1, ExpectedCount, WaitBlockCount, WaitReadMode);
    }

    void TearDown() override {
        // Tests that read their capture file close it and set the number to 0 themselves, so it is
        // not closed twice here.
        if (record(1).CaptureFileNum != 0)
            CloseFile(record(1).CaptureFileNum);
    }

    TempFolder folder;
};

// In hex form every byte becomes two uppercase digits and a space. In text form, bytes from space
// to 0x7F stay as they are, and every other byte becomes " (XX) ".
TEST(DisplayForm, HexPairsOrTextWithBytesOutsideTheTextRangeInParentheses) {
    EXPECT_EQ(displayForm("\x06\x0d\x41", true), "06 0D 41 ");
    EXPECT_EQ(displayForm(std::string("\x00\xff", 2), true), "00 FF ");
    EXPECT_EQ(displayForm("OK\r\n", false), "OK (0D)  (0A) ");
    EXPECT_EQ(displayForm("\x1b" "A", false), " (1B) A");
    EXPECT_EQ(displayForm(" ~\x7f\x80", false), " ~\x7f (80) ");
}

TEST_F(ReceivedDataTest, UnaskedBlockOfAnySizeIsShownOnceAndCounted) {
    auto port = addPort(1);
    const std::string block = std::string(4999, 'z') + "y";
    port->arrive(block);
    EXPECT_TRUE(RunEnginePass());
    EXPECT_EQ(record(1).RecvCount, 5000);
    EXPECT_EQ(record(1).RecvText, block);
    EXPECT_EQ(box.text, block);
    EXPECT_EQ(box.updates, 1);
    // The whole 5000-byte block is handled in one pass with one box update, yet ReplyByte ends as
    // the block's last byte.
    EXPECT_EQ(work(1).ReplyByte, 'y'); // as after the bytes one by one: the last
}

TEST_F(ReceivedDataTest, TheResponseBoxShowsTheWholeTextOfThePortWhoseDataCameLast) {
    // Each block adds to the box only while the box still shows the rest of that port's text.
    auto one = addPort(1);
    auto two = addPort(2);
    work(1).RecvHexMode = work(2).RecvHexMode = true;
    enum class Before { Nothing, BoxCleared, TextCleared };
    const struct {
        Before before;
        int port;
        const char* block;
        const char* shown;
    } steps[] = {
        {Before::Nothing, 1, "A", "41 "},
        {Before::Nothing, 1, "BC", "41 42 43 "},
        {Before::Nothing, 2, "DIJ", "44 49 4A "}, // as long as port 1's text
        {Before::Nothing, 1, "E", "41 42 43 45 "},
        {Before::BoxCleared, 1, "F", "41 42 43 45 46 "},
        {Before::TextCleared, 1, "G", "47 "},
        {Before::BoxCleared, 2, "H", "44 49 4A 48 "},
    };
    // Port 2's "DIJ" gives text the same length as port 1's text, but the box then shows only port
    // 2's text. After that, each block either extends the box or replaces it with that port's
    // whole text, depending on whether the box still ends with what that port had before.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.block);
        if (step.before == Before::BoxCleared)
            box.SetText(std::string());
        if (step.before == Before::TextCleared)
            record(step.port).RecvText.clear();
        (step.port == 1 ? one : two)->arrive(step.block);
        EXPECT_TRUE(RunEnginePass());
        EXPECT_EQ(box.text, step.shown);
    }
}

TEST_F(ReceivedDataTest, DuringAFlashDownloadOnlyTheReplyByteChanges) {
    auto port = addPort(1);
    record(1).RecvText = "kept";
    record(1).RecvCount = 4;
    work(1).FlashDlActive = true;
    // With a download active, the byte goes to this handler, so RecvText, RecvCount and the box
    // stay as they were.
    engineProcedures().FlashDownload = [](int, bool, const std::string&) {
        WaitOutputBytes.clear();
        return true;
    };
    port->arrive("\x15");
    QueueReply(1, 1, 1, STOP_R_NUM);
    passes(2);
    EXPECT_EQ(work(1).ReplyByte, 0x15);
    EXPECT_EQ(record(1).RecvText, "kept");
    EXPECT_EQ(record(1).RecvCount, 4);
    EXPECT_EQ(box.updates, 0);
}

TEST_F(ReceivedDataTest, ImageReplyIsSizedByItsHeaderAndOnlyItsDataIsCaptured) {
    const std::string data = imageData(100);
    const std::string reply = imageHeader(100) + data;
    // The header is split across two blocks, arrives alone in one block, or arrives in one block
    // with all the data; each split must produce the same capture.
    for (const std::vector<size_t>& split :
         {std::vector<size_t>{10, 20}, std::vector<size_t>{14}, std::vector<size_t>{114}}) {
        // The globals and the console are reset so that every split starts from a fresh port 1.
        PortCollection.clear();
        PortWork = {};
        PortRecord = {};
        console.list.items.clear();
        auto port = addPort(1);
        port->replyTo(kImageRequest, cut(reply, split));
        record(1).ExpectCount = 1000; // the preset count, until the header tells the real one
        record(1).WriteInCount = 1000;
        const std::string path = openCapture("image" + std::to_string(split.front()), true);
        queueImageWait();

        ASSERT_TRUE(passUntil([&] { return !work(1).ReadActive; }));
        EXPECT_EQ(console.list.items, std::vector<std::string>{"Total to get: 114"});
        // The read size changes once, from the preset 1000 to 14 + 100.
        EXPECT_EQ(port->count("ReadCount 114"), 1);
        EXPECT_EQ(record(1).RecvCount, 114);
        EXPECT_FALSE(record(1).HeaderPending);
        CloseFile(record(1).CaptureFileNum);
        record(1).CaptureFileNum = 0;
        // The file holds only the 100 image bytes, because the 14-byte header is left out of the
        // capture.
        EXPECT_EQ(TempFolder::read(path), data) << "split at " << split.front();
        // The header is shown, the image is not.
        EXPECT_EQ(record(1).RecvText, displayForm(imageHeader(100), true));
    }
}

TEST_F(ReceivedDataTest, HeaderCompletionCapturesOnlyWhenACaptureFileIsOpen) {
    auto port = addPort(1);
    port->replyTo(kImageRequest, {imageHeader(2) + "ab"});
    record(1).ExpectCount = 50;
    record(1).CaptureOn = true;    // set by a capture command whose file did not open
    record(1).CaptureFileNum = 0;
    queueImageWait();
    ASSERT_TRUE(passUntil([&] { return !work(1).ReadActive; }));
    // With no file to write to, capture is switched off and the port keeps running. The image
    // bytes then go to RecvText in text form, as the next check shows.
    EXPECT_FALSE(record(1).CaptureOn);
    EXPECT_FALSE(work(1).PortStopFlag);
    EXPECT_EQ(record(1).RecvText, std::string(10, 'H') + " (02)  (00)  (00)  (00) ab")
        << "the image is shown instead";
}

TEST_F(ReceivedDataTest, HeaderWithALengthBeyond31BitsIsRefused) {
    auto port = addPort(1);
    std::string header = imageHeader(0);
    // Byte 13 is the length's top byte; 0x80 sets bit 31, so the announced length no longer fits
    // in 31 bits.
    header[13] = static_cast<char>(0x80);
    port->replyTo(kImageRequest, {header});
    record(1).ExpectCount = 50;
    queueImageWait();
    passes(3);
    EXPECT_EQ(console.list.items,
              std::vector<std::string>{"Invalid File Size. Image is not valid."});
    EXPECT_TRUE(work(1).PortStopFlag);
    // The stop flag is set in one pass, and the read ends only in the following pass.
    RunEnginePass();
    EXPECT_FALSE(work(1).ReadActive);
}

TEST_F(ReceivedDataTest, TextCaptureWritesEachBlockAsOneLine) {
    auto port = addPort(1);
    const std::string path = openCapture("text", false);
    port->arrive("AB");
    port->arrive("C\x01");
    passes(2);
    CloseFile(record(1).CaptureFileNum);
    record(1).CaptureFileNum = 0;
    // Each block is written as it came and ends with CR LF, and the text buffers are left empty.
    EXPECT_EQ(TempFolder::read(path), "AB\r\nC\x01\r\n");
    EXPECT_TRUE(record(1).RecvText.empty());
    EXPECT_TRUE(record(1).CaptureText.empty());
}

TEST_F(ReceivedDataTest, CaptureToAFileThatIsNotOpenStopsThePort) {
    auto port = addPort(1);
    record(1).CaptureOn = true;
    record(1).CaptureFileNum = 4711;
    port->arrive("AB");
    RunEnginePass();
    EXPECT_EQ(shown(), "ModCommon, ProcessRCVData Error52  Bad file name or number");
    EXPECT_TRUE(work(1).PortStopFlag);
    // The bytes that could not be written stay in CaptureText.
    EXPECT_EQ(record(1).CaptureText, "AB") << "what could not be written is kept";
}

TEST_F(ReceivedDataTest, BlockReadIsAcknowledgedOnlyOnThePortWhoseDataFilledTheBlock) {
    auto first = addPort(1);
    auto second = addPort(2);
    for (int port : {1, 2}) {
        work(port).BlockReadOn = true;
        work(port).ReadBlockCount = 1024;
    }
    // Port 2's data arrives first and reaches only 600 of its 1024. Port 1 crosses 1024 with its
    // second block, so only port 1 gets a write queued and its count goes back to 0.
    second->arrive(std::string(600, 'b'));
    first->arrive(std::string(600, 'a'));
    RunEnginePass();
    first->arrive(std::string(600, 'a'));
    RunEnginePass();
    EXPECT_EQ(work(1).BlockReadCount, 0);
    EXPECT_TRUE(work(1).WritePending);
    EXPECT_FALSE(work(2).WritePending);
    passes(3);
    // After the queued write runs, port 1 has sent one byte and port 2 none.
    EXPECT_EQ(first->writes, std::vector<std::string>{"\x06"});
    EXPECT_TRUE(second->writes.empty());
    EXPECT_EQ(work(2).BlockReadCount, 600);
}

TEST_F(ReceivedDataTest, RequestedBlockReadStartsWithTheImageHeader) {
    auto port = addPort(1);
    work(1).BlockReadReq = true;
    work(1).ReadBlockCount = 20;
    record(1).ExpectCount = 100;
    port->replyTo(kImageRequest, {imageHeader(30) + std::string(10, 'x'), std::string(20, 'y')});
    const std::string path = openCapture("blocks", true);
    queueImageWait();
    // The first block holds the 14-byte header plus 10 bytes, which is 24 and at least 20. The
    // second adds 20 more, so two answering writes follow.
    ASSERT_TRUE(passUntil([&] { return !work(1).ReadActive && !work(1).WritePending; }));
    EXPECT_FALSE(work(1).BlockReadReq);
    EXPECT_TRUE(work(1).BlockReadOn);
    // 24 bytes in the first block, then 20: each crossing of 20 is answered once.
    const std::vector<std::string> acks{"\x06", "\x06"};
    // The first write is the request itself, so it is skipped.
    EXPECT_EQ(std::vector<std::string>(port->writes.begin() + 1, port->writes.end()), acks);
}

TEST_F(ReceivedDataTest, TraceShowsTheBlockThatCompletesTheHeader) {
    auto port = addPort(1);
    ReadTraceOn = true;
    const std::string block = imageHeader(1) + "Q";
    port->replyTo(kImageRequest, {block});
    record(1).ExpectCount = 50;
    queueImageWait();
    passes(4);
    // The header announces 1, so the total is 15. With tracing on, the block that completed the
    // header is also listed as it came.
    EXPECT_EQ(console.list.items, (std::vector<std::string>{"Total to get: 15", "Count is:15", block}));
}

} // namespace
