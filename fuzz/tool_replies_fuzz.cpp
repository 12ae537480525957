// Fuzz target for the download tool's reply waits and its receive handler: a response wait of
// any count, checked or not, a data wait in manual or automatic mode, and a flash reply wait in
// each of its reply steps, in every display mode, shown or captured, the printer's bytes cut
// into the blocks its port hands over. A printer that goes quiet is cancelled by the user.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "console_line/console_line_writer.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/file_handler.h"
#include "dltool/port_waits.h"
#include "dltool/response_box.h"
#include "fuzz/dropped_lines.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/instant_time.h"
#include "fuzz/reply_input.h"
#include "fuzz/tool_port_slot.h"
#include "tests/support/fake_port.h"

namespace {

// How often a wait may find nothing new before the user presses Cancel.
constexpr int kQuietLooks = 40;

class QuietMainWindow : public DownloadMainWindow {
public:
    StatusList& lstUtilityStatus() override { return status; }
    void Minimize() override {}
    void DisableButton(const std::string&) override {}
    void SetTxtResponse(const std::string& text) override { response = text; }
    void AppendTxtResponse(const std::string& text) override { response += text; }
    void UpdatePortDisp() override {}
    void InitializeTimerCount() override {}
    void SetMousePointer(int) override {}
    void MsgBox(const std::string&) override {}

    DroppedLines status;
    std::string response;
};

// The printer's blocks, all on the wire before the wait starts. Once they are taken, every look
// that finds nothing brings the user's Cancel nearer.
class QuietingPort : public testsupport::FakePort {
public:
    bool ReadIsComplete() override { return counted(FakePort::ReadIsComplete()); }
    bool BlockIsComplete() override { return counted(FakePort::BlockIsComplete()); }

private:
    bool counted(bool found) {
        if (found)
            quietLooks_ = 0;
        else if (++quietLooks_ > kQuietLooks)
            Abort = true;
        return found;
    }
    int quietLooks_ = 0;
};

struct Workspace {
    Workspace() {
        MainForm = &window;
        capture = (std::filesystem::temp_directory_path() /
                   ("toolfuzz_capture_" + std::to_string(::getpid())))
                      .string();
    }
    ~Workspace() {
        MainForm = nullptr;
        placeToolPort(nullptr);
        std::remove(capture.c_str());
    }
    InstantTime time;
    QuietMainWindow window;
    std::string capture;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Workspace workspace;
    ReplyInput input(data, size);
    resetDownloadToolState();
    workspace.window.response.clear();
    auto port = std::make_shared<QuietingPort>();
    placeToolPort(port);

    DisplayMode = static_cast<int16_t>(1 + input.upTo(2));
    const uint32_t wait = input.upTo(3);
    const int32_t count = static_cast<int32_t>(input.upTo(300)); // a byte's range, and past it
    const bool checked = input.byte() % 2 == 0;
    ManualMode = input.byte() % 2 == 0;
    StatusExpected = input.piece();
    if (input.byte() % 4 == 0) {
        std::remove(workspace.capture.c_str());
        CaptureFileNum = OpenFile(workspace.capture, 4);
        CaptureOn = CaptureFileNum != kFileNotOpened;
    }
    for (const std::string& block : input.pieces())
        port->arrive(block);

    switch (wait) {
    case 0:
        dlcomm::WaitForResponse("1D 49 40", count, checked);
        check(!ResponsePending);
        break;
    case 1:
        DataWaitOn = true;
        dlcomm::WaitData();
        break;
    default:
        // A flash reply step: the reply byte is all that is kept.
        ReceiveState = static_cast<int16_t>(2 + count % 4);
        ResponsePending = true;
        dlcomm::DownloadWaitForResponse(0);
        check(!ResponsePending && !ResponseDone);
        check(ResponseText.empty());
        break;
    }
    if (DisplayMode == 3)
        check(ResponseText.size() <= 29);
    check(!TimeoutActive);
    if (CaptureOn)
        CloseFile(CaptureFileNum);
    placeToolPort(nullptr);
    return 0;
}
