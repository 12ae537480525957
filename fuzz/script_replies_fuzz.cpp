// Fuzz target for what a script's waits make of a printer's reply: each wait kind (counted, one
// byte, preset count, image with its header, unasked, image from a client) and the status line,
// in hex or text form, shown or captured, with or without a sized block read, the reply cut into
// pieces that arrive between the engine's passes while the clock moves on. The engine runs on a
// fake port.
#include <filesystem>
#include <string>

#include "engine_state/port_state.h"
#include "fuzz/engine_workspace.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reply_input.h"
#include "script/engine_pass.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/received_data.h"
#include "script/response_waits.h"
#include "tests/support/fake_port.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPort = EngineWorkspace::kPort;

// Queues the wait that `kind` picks the way the script's wait and status sections do.
void queueWait(uint32_t kind, ReplyInput& input) {
    WaitOutputBytes.clear();
    switch (kind) {
    case 0:
        ProcessWaitCmd(kPort, "RCVT (" + std::to_string(input.upTo(2048)) + ") 1D 49 40");
        break;
    case 1:
        ProcessWaitCmd(kPort, "RCVC 1D 04 01");
        break;
    case 2:
        ProcessWaitCmd(kPort, "RCVN 1D 49 40");
        break;
    case 3:
        ProcessWaitCmd(kPort, "RCVI 1D 49 50");
        break;
    case 4:
        ProcessWaitCmd(kPort, "RCVX");
        return;
    case 5:
        ProcessWaitCmd(kPort, "SRVI");
        break;
    default: {
        // The expectation in the form in which replies are shown, its bytes from the input.
        SetPortString(kPort, displayForm(input.piece(), portWork(kPort).RecvHexMode));
        check(SetResponseCheck(kPort, input.byte() % 2 == 0 ? "ON 1D 72 01" : "OFF 1D 72 01"));
        QueueWrite(kPort, WaitOutputBytes);
        QueueReply(kPort, ExpectedCount, ExpectedCount, STOP_R_NUM);
        portWork(kPort).StatusCheckPending = true;
        return;
    }
    }
    QueueWrite(kPort, WaitOutputBytes);
    QueueReply(kPort, ExpectedCount, WaitBlockCount, WaitReadMode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EngineWorkspace workspace;
    ReplyInput input(data, size);
    auto port = workspace.freshEngine<testsupport::FakePort>();
    ReadTraceOn = false;
    ScriptRecord& record = portRecord(kPort);
    PortWorkEntry& work = portWork(kPort);

    const uint8_t options = input.byte();
    work.RecvHexMode = options & 1;
    record.TimedRecvOn = work.TimedReadOn = options & 2;
    ReadTraceOn = options & 4;
    if (options & 8) {
        // A capture file opened for writing starts empty.
        std::error_code ignored;
        fs::remove(workspace.file("capture"), ignored);
        check(OpenFile(workspace.file("capture"), work.RecvHexMode ? kBinaryWrite : kTextAppend));
        record.CaptureOn = true;
        record.CaptureFileNum = FileNum;
    }
    if (options & 16) {
        work.BlockReadReq = true;
        work.ReadBlockCount = static_cast<int32_t>(input.upTo(4096));
    }
    record.RecvTimeoutMs = input.upTo(5000);
    // The preset count and block of the RCVN, RCVI and RCVX waits, as a count line sets them.
    record.ExpectCount = static_cast<int32_t>(input.upTo(4096));
    record.WriteInCount = static_cast<int32_t>(input.upTo(4096));
    queueWait(input.upTo(6), input);

    int64_t arrived = 0;
    while (!input.empty()) {
        const std::string piece = input.piece();
        port->arrive(piece);
        arrived += static_cast<int64_t>(piece.size());
        for (uint32_t passes = 1 + input.upTo(3); passes > 0; --passes)
            RunEnginePass();
        workspace.time.clock.advance(input.upTo(1000));
        check(record.RecvCount <= arrived);
        check(record.ExpectCount >= 0);
    }
    // Long after the last byte: the receive time-out has ended a wait that still went on.
    workspace.time.clock.advance(10'000);
    for (int passes = 0; passes < 8; ++passes)
        RunEnginePass();
    check(record.RecvCount <= arrived);
    check(work.ImageHeader.size() <= kImageHeaderLength);

    if (record.CaptureFileNum != 0)
        CloseFile(record.CaptureFileNum);
    PortCollection.clear();
    return 0;
}
