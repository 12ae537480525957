// The download tool's two paths whose cost grows with the size of what they carry: a reply taken
// in block by block (shown in the response box after each block, as the main window does) and
// the conversion of one long hex line. Each is run at three sizes, ten times apart, so that the
// times show how the cost grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/printer_port_slot.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/hex_bytes.h"
#include "dltool/port_waits.h"
#include "dltool/response_box.h"
#include "platform/dispatcher.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_port.h"
#include "tests/support/fake_status_list.h"

namespace {

constexpr size_t kReadBlock = 256;

// The main window as the receive path sees it: the response box keeps a copy of its text.
class ResponseWindow : public DownloadMainWindow {
public:
    StatusList& lstUtilityStatus() override { return status; }
    void Minimize() override {}
    void DisableButton(const std::string&) override {}
    void SetTxtResponse(const std::string& text) override { box = text; }
    void AppendTxtResponse(const std::string& text) override { box += text; }
    void UpdatePortDisp() override {}
    void InitializeTimerCount() override {}
    void SetMousePointer(int) override {}
    void MsgBox(const std::string&) override {}

    testsupport::FakeStatusList status;
    std::string box;
};

void ReceiveReply(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    std::string reply;
    for (size_t i = 0; i < size; ++i)
        reply += static_cast<char>(i * 31 % 256);
    ResponseWindow window;
    MainForm = &window;
    auto port = std::make_shared<testsupport::FakePort>();
    placePrinterPort(port);
    ReceiveState = kReceiveCollectText;
    DisplayMode = 2;
    for (auto _ : state) {
        ClearResponseBox();
        StatusReceived.clear();
        for (size_t at = 0; at < reply.size(); at += kReadBlock) {
            port->arrive(reply.substr(at, kReadBlock));
            port->BlockIsComplete();
            dlcomm::GetAndProcessRead(1);
        }
        benchmark::DoNotOptimize(window.box.size());
    }
    if (window.box.size() != size * 3)
        state.SkipWithError("the reply was not shown whole");
    MainForm = nullptr;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void ConvertHexLine(benchmark::State& state) {
    const auto pairs = static_cast<size_t>(state.range(0));
    std::string line;
    for (size_t i = 0; i < pairs; ++i)
        line += "1d ";
    // The conversion yields to the window system now and then; here that is an empty queue.
    testsupport::FakeTime time;
    std::string bytes;
    for (auto _ : state) {
        convertHexText(line, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    if (bytes.size() != pairs)
        state.SkipWithError("the line did not convert whole");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pairs));
}

} // namespace

BENCHMARK(ReceiveReply)->Arg(800)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertHexLine)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
