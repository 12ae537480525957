// The printer utility's read-out window listing a stored image at the definition file's limits:
// 999 lines (NumLines has at most three digits), each 80 characters (two list rows) or 540
// characters (ten rows: a TEXT line over most of the largest image). The window keeps 999 rows,
// so most of what is added pushes an old row out. A run is the "Get Configuration" press and the
// window showing its result.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <string>

#include "bench/ratio_reporter.h"
#include "console/readout/config_in_window.h"
#include "console/readout/readout_state.h"
#include "platform/paths.h"
#include "platform/qt/qt_dispatcher.h"
#include "portmgr/port_table.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kLines = 999;
constexpr int kKeptRows = 999;
constexpr size_t kImageSize = 540;

// 540 printable bytes, so that every row is one line of text.
std::string storedImage() {
    std::string image;
    for (size_t i = 0; i < kImageSize; ++i)
        image += static_cast<char>('!' + i % 94);
    return image;
}

// A definition file of type NVRDIR over image.dat whose line n is `line(n)`.
template <typename Line>
std::string definitionFile(const Line& line) {
    std::string text = "[QZTYPE]\r\nQZ=NVRDIR\r\nQZFILE=image.dat\r\n\r\n[NVRAM]\r\nNumLines=" +
                       std::to_string(kLines) + "\r\n";
    for (int n = 1; n <= kLines; ++n)
        text += "NV" + std::to_string(n) + "=" + line(n) + "\r\n";
    return text;
}

// Line n as a message of 80 characters, each line's own.
std::string message80(int n) {
    std::string text = "Setting " + std::to_string(n) + ": ";
    while (text.size() < 80)
        text += static_cast<char>('a' + (text.size() + static_cast<size_t>(n)) % 26);
    return "MSG," + text;
}

// Line n as the image's bytes from n % 29 on, after the blank label column (29 characters):
// 540 characters in all.
std::string text540(int n) { return "TEXT,," + std::to_string(n % 29) + ",=511"; }

class ReadOutBench {
public:
    ReadOutBench() {
        setenv("PELCOR_HOME", home_.path().c_str(), 1);
        platform::Paths::setProgramName("pelcor");
        platform::setDispatcher(&dispatcher_);
        home_.write("image.dat", storedImage());
        home_.write("msg80.ini", definitionFile(message80));
        home_.write("text540.ini", definitionFile(text540));
        PortCfg.assign({"COM1, 115200, DTR, ON"});
        NumPorts = 1;
        host_.Install();
    }
    ~ReadOutBench() { platform::setDispatcher(nullptr); }

    void run(benchmark::State& state, const char* definitions, int rowsPerLine) {
        ConfigPort = 1;
        ConfigPortLine = PortCfg(1);
        ConfigDefFile = home_.file(definitions);
        ConfigQzFile = home_.file("image.dat");
        frmConfigIn& window = host_.form();
        QApplication::processEvents();
        for (auto _ : state) {
            window.btnConfiguration_Click();
            QApplication::processEvents();
        }
        if (window.lstStatus->count() != kKeptRows)
            state.SkipWithError("the window does not hold the last 999 rows");
        state.counters["rows_added"] = kLines * rowsPerLine;
        state.counters["rows_kept"] = window.lstStatus->count();
    }

private:
    testsupport::TempFolder home_;
    platform::QtDispatcher dispatcher_;
    ConfigInFormHost host_;
};

ReadOutBench* bench = nullptr;

void ListMessages80(benchmark::State& state) { bench->run(state, "msg80.ini", 2); }
void ListLines540(benchmark::State& state) { bench->run(state, "text540.ini", 10); }

BENCHMARK(ListMessages80)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ListLines540)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ReadOutBench readOut;
    bench = &readOut;
    return runWithRatios(argc, argv, {{"ListLines540", "ListMessages80"}});
}
