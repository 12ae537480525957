// Fuzz target for the download tool's command files: the input is a command file, run as the
// Send button runs it, with every section, nested file, loop, data line and binary-build record
// it holds, against a printer that answers every write with the same bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/command_file_run.h"
#include "portmgr/port_collection.h"
#include "tests/support/fake_port.h"

namespace {

// A printer that sends back what it was sent, so that waits for a reply get one.
class EchoingPrinter : public testsupport::FakePort {
public:
    bool WriteComm(const std::string& sLine) override {
        if (!FakePort::WriteComm(sLine))
            return false;
        arrive(sLine);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CommandFileRun run("tarvik", true);
    // Position 1 of the port collection, where the download tool finds its printer.
    auto printer = std::make_shared<EchoingPrinter>();
    printer->OpenComm("USB, P");
    PortCollection.clear();
    PortCollection.add("USB, P", printer, 1);

    run.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
