#include "console/readout/config_readout.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "console/readout/config_list_writer.h"
#include "console/readout/definition_lines.h"
#include "console/readout/definition_language.h"
#include "console/readout/fetch_script.h"
#include "console/readout/image_layout.h"
#include "console/readout/printer_models.h"
#include "console/readout/printer_replies.h"
#include "console/readout/readout_state.h"
#include "engine_state/port_state.h"
#include "platform/clock.h"
#include "platform/dispatcher.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "platform/text_util.h"
#include "portmgr/port_switching.h"
#include "portmgr/port_table.h"
#include "script/engine_pass.h"
#include "script/engine_procedures.h"
#include "script/file_procedures.h"
#include "script/file_table.h"
#include "script/line_converters.h"
#include "script/program_numbers.h"
#include "script/script_support.h"
#include "script/trapped_line.h"

namespace {

const char* const kIdentityQuery = "1D 49 40 27";
const char* const kVersionQuery = "1D 49 40 A3";
constexpr int32_t kIdentityReplyLength = 17;
constexpr int32_t kVersionReplyLength = 6;

// Longest time the definition lines run without letting the window system in: a long read-out
// keeps its window and the console painting and answering meanwhile.
constexpr int64_t kLinesBetweenYieldsMs = 50;

// Raises a flag for as long as it lives.
class RaisedWhileAlive {
public:
    explicit RaisedWhileAlive(bool& flag) : flag_(flag) { flag_ = true; }
    ~RaisedWhileAlive() { flag_ = false; }
    RaisedWhileAlive(const RaisedWhileAlive&) = delete;
    RaisedWhileAlive& operator=(const RaisedWhileAlive&) = delete;

private:
    bool& flag_;
};

const char* const kReceivedImage = "nvTemp.dat";
const char* const kNormalisedImage = "tmpNVRAM.dat";

std::string programFile(const char* name) {
    return platform::Paths::programFolder() + "\\" + name;
}

bool isRegularFile(const std::string& storedPath) {
    std::error_code error;
    const std::string host = platform::Paths::toHost(storedPath);
    return !host.empty() && std::filesystem::is_regular_file(host, error);
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::string hostA = platform::Paths::toHost(a);
    const std::string hostB = platform::Paths::toHost(b);
    std::error_code error;
    return hostA == hostB || std::filesystem::equivalent(hostA, hostB, error);
}

// A definition-file value that came back empty or with the length of the default "NONE".
bool valueMissing(const std::string& value) { return value.empty() || value.size() == 4; }

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The bytes of a hex command line; nothing, with ParseErrText shown, when it does not convert.
std::optional<std::string> commandBytes(const char* line) {
    if (!ProcessDataLine(line))
        return std::nullopt;
    return ParamResult;
}

std::string wholeFile(int number) {
    return fileTable().read(number, static_cast<size_t>(fileTable().length(number)));
}

// The files a read-out step has open; whatever is still open when it ends is closed. Closing a
// file twice is harmless, since file numbers are never handed out again.
class OpenFileSet {
public:
    OpenFileSet() = default;
    OpenFileSet(const OpenFileSet&) = delete;
    OpenFileSet& operator=(const OpenFileSet&) = delete;
    ~OpenFileSet() {
        for (const int number : numbers_)
            CloseFile(number);
    }
    int keep(int number) {
        numbers_.push_back(number);
        return number;
    }

private:
    std::vector<int> numbers_;
};

} // namespace

ConfigReadOut::ConfigReadOut(std::function<ConfigReadOutWindow&()> configInForm)
    : configInForm_(std::move(configInForm)) {}

void ConfigReadOut::show(const std::string& text) { DisplayConfigLine(window(), text); }

std::string ConfigReadOut::failure(const std::string& text) {
    show(text);
    return text;
}

ConfigReadOut::Job ConfigReadOut::openingJob() {
    return Job{ConfigPort, ConfigPortLine, ConfigDefFile, ConfigQzFile, ConfigSaveFile, false};
}

void ConfigReadOut::btnConfiguration_Click() {
    if (listing_)
        return;
    try {
        window().ClearStatus();
        if (!PortReady(ConfigPort)) {
            show(PortErrText);
            return;
        }
        if (window().SaveTicked()) {
            const EngineHold modal;
            window().ShowSaveFileDialog();
        }
        portWork(ConfigPort).PortStopFlag = false;
        if (!ConfigDefFile.empty()) {
            if (!ConfigQzFile.empty()) {
                ProcessConfigFile(ConfigPort, true);
                return;
            }
        } else if (!checkPrinter()) {
            return;
        }
        startFetch();
    } catch (...) {
        show(trappedLine("frmConfigIn, btnConfiguration Error: ", " "));
    }
}

std::optional<std::string> ConfigReadOut::ReadStoredImage() {
    try {
        window().ClearStatus();
        if (!PortReady(ConfigPort))
            return failure(PortErrText);
        portWork(ConfigPort).PortStopFlag = false;
        return interpret(openingJob());
    } catch (...) {
        return failure(trappedLine("frmConfigIn, btnConfiguration Error: ", " "));
    }
}

// The identity and version checks of a read-out opened without a definition file; on success
// ConfigDefFile names the model's definition file.
bool ConfigReadOut::checkPrinter() {
    const std::optional<std::string> identityQuery = commandBytes(kIdentityQuery);
    if (!identityQuery) {
        show(ParseErrText);
        return false;
    }
    if (!WriteReadOk(*identityQuery, kIdentityReplyLength, false, ConfigPort)) {
        show("Error. Abort printing configuration");
        return false;
    }
    if (!IdentityNamesModel(portRecord(ConfigPort).RecvText, ConfigPrinterName)) {
        show("Printer selection / connection mismatch.");
        show("Selected printer type must match attached printer");
        return false;
    }

    const std::optional<std::string> versionQuery = commandBytes(kVersionQuery);
    if (!versionQuery) {
        show(ParseErrText);
        return false;
    }
    if (!WriteReadOk(*versionQuery, kVersionReplyLength, false, ConfigPort))
        return false;
    const ConfigPrinterModel* model = FindConfigPrinterModel(ConfigPrinterName);
    if (!model) {
        show("Unknown Printer Model");
        return false;
    }
    if (FirmwareVersion(portRecord(ConfigPort).RecvText) < model->minimumVersion) {
        show("Function not supported on this version of the firmware.");
        show(std::string("Requires version") + model->minimumVersion + " or greater");
        return false;
    }
    // Chosen only once the firmware passed: a later press skips the checks.
    ConfigDefFile = programFile(model->definitionFile);
    return true;
}

// Switches an XON line to DTR and starts the fetch script, which keeps what it was started
// with until its call back. When no call back is to come, the flow control is put back at once.
void ConfigReadOut::startFetch() {
    Job job = openingJob();
    job.qzFile.clear();
    std::optional<Job>& earlier = fetches_.at(static_cast<size_t>(job.port));
    // A fetch that ended without its call back yet left the port on DTR: this one takes it over.
    if (earlier && earlier->FlowSwitched) {
        job.FlowSwitched = true;
        earlier.reset();
    } else if (contains(platform::upperAscii(job.portLine), "XON")) {
        job.FlowSwitched = true;
        if (!ToggleFlowCtrlOk(job.portLine, job.port)) {
            show("Unable to set flow control to DTR");
            return;
        }
    }
    try {
        startFetchScript(job);
    } catch (...) {
        putFlowBack(job);
        throw;
    }
    if (portWork(job.port).ConfigReadPending)
        fetches_.at(static_cast<size_t>(job.port)) = std::move(job);
    else
        putFlowBack(job);
}

void ConfigReadOut::startFetchScript(const Job& job) {
    const FetchScript script = ReadFetchScript(job.defFile);
    if (!script.named) {
        show("Error in NVR configuration file");
        return;
    }
    show("Delay of 5-10 seconds to input printer configuration");
    if (!script.path) {
        show("Invalid File Name");
        return;
    }
    if (!isRegularFile(*script.path)) {
        show("Invalid file specification in the ini file");
        return;
    }
    ScriptRecord& record = portRecord(job.port);
    record.CancelMark = false;
    record.TimedOutMark = false;
    if (!ProcessTextFile(job.port, *script.path))
        show("Error getting printer configuration");
}

// Puts an XON line back after its fetch; false, with the reason shown, when that fails.
bool ConfigReadOut::putFlowBack(Job& job) {
    if (!job.FlowSwitched)
        return true;
    job.FlowSwitched = false;
    if (ToggleFlowCtrlOk(job.portLine, job.port))
        return true;
    show("Unable to set flow control to XON");
    return false;
}

// A fetch the operator cancelled, or whose reply stopped at its receive time-out, left no image
// of this printer: it is not interpreted.
bool ConfigReadOut::fetchCameShort(int port) {
    const ScriptRecord& record = portRecord(port);
    if (record.CancelMark)
        show("Configuration fetch cancelled: nothing read out");
    else if (record.TimedOutMark)
        show("Configuration fetch timed out: nothing read out");
    return record.CancelMark || record.TimedOutMark;
}

void ConfigReadOut::ProcessConfigFile(int port, bool /*stop*/) {
    std::optional<Job> fetch;
    if (isPortNumber(port))
        fetch.swap(fetches_[static_cast<size_t>(port)]);
    if (!fetch)
        interpret(openingJob());
    else if (putFlowBack(*fetch) && !fetchCameShort(port))
        interpret(*fetch);
}

// Normalises the job's image and runs its definition lines over it. Nothing when every line ran
// over the image; else the message shown for what stopped it.
std::optional<std::string> ConfigReadOut::interpret(const Job& job) {
    OpenFileSet files;
    try {
        const std::string imageFile = job.qzFile.empty() ? programFile(kReceivedImage) : job.qzFile;
        if (!CheckPath(job.defFile))
            return failure("Invalid file specification - " + job.defFile);
        const std::string normalisedFile = FullPath + kNormalisedImage;
        portWork(job.port).PortStopFlag = false;
        window().ClearStatus();
        if (!sameFile(imageFile, normalisedFile)) {
            if (auto failed = writeNormalisedImage(imageFile, normalisedFile))
                return failed;
        }

        int saveFileNum = 0;
        if (window().SaveTicked()) {
            if (!OpenFile(job.saveFile, kTextAppend))
                return failure(FileErrText);
            saveFileNum = files.keep(FileNum);
        }
        if (!OpenFile(normalisedFile, kBinaryRead))
            return failure(FileErrText);
        const int imageNum = files.keep(FileNum);
        std::string image = wholeFile(imageNum);
        CloseFile(imageNum);
        if (image.empty())
            return failure("Configuration image " + imageFile + " is empty: nothing read out");
        return runDefinitionLines(job, saveFileNum, std::move(image));
    } catch (...) {
        return failure(trappedLine("frmConfigIn, ProcessConfigFile Error: ", ": "));
    }
}

std::optional<std::string> ConfigReadOut::writeNormalisedImage(const std::string& imageFile,
                                                               const std::string& normalisedFile) {
    OpenFileSet files;
    if (!OpenFile(imageFile, kBinaryRead))
        return failure(FileErrText);
    const int in = files.keep(FileNum);
    const std::string received = wholeFile(in);
    if (!OpenFile(normalisedFile, kBinaryWrite))
        return failure(FileErrText);
    const int out = files.keep(FileNum);
    fileTable().write(out, NormaliseConfigImage(received));
    return std::nullopt;
}

std::optional<std::string> ConfigReadOut::runDefinitionLines(const Job& job, int saveFileNum, std::string image) {
    const platform::ProfileIni ini(platform::Paths::toHost(job.defFile));
    const std::string numLines = ini.getString("NVRAM", "NumLines", "NONE");
    if (valueMissing(numLines))
        return failure("Configuration File Error");
    ConfigDefinitions definitions([this]() -> ConfigReadOutWindow& { return window(); },
                                  job.port, saveFileNum, std::move(image));
    const DefinitionLines lines(ini);
    const int32_t count = literalNumber(numLines);
    const RaisedWhileAlive listing(listing_);
    int64_t lastYield = platform::clock().nowMs();
    for (int64_t n = 1; n <= count; ++n) {
        const std::string line = lines.line(n);
        if (valueMissing(line))
            return failure("Error in print configuration file");
        definitions.ProcessConfigEntry(line);
        if (platform::clock().nowMs() - lastYield >= kLinesBetweenYieldsMs) {
            platform::dispatcher().pump();
            lastYield = platform::clock().nowMs();
        }
    }
    return std::nullopt;
}

void InstallConfigReadOut(ConfigReadOut& readOut) {
    engineProcedures().ProcessConfigFile = [&readOut](int port, bool stop) {
        readOut.ProcessConfigFile(port, stop);
    };
}
