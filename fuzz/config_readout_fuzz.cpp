// Fuzz target for the configuration read-out's front end. The input's first byte picks the model,
// its next two give the length of the stored image (little-endian, below 1024), then come the
// image and, after it, the whole definition file. The image is interpreted through the definition
// file as a stored image is; its first bytes also stand for the printer's identity and version
// replies. The normalised image must follow the layout table, the status list must keep within
// its bounds, and the fetch script, when named, must complete to a path.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/readout/config_readout.h"
#include "console/readout/fetch_script.h"
#include "console/readout/image_layout.h"
#include "console/readout/printer_replies.h"
#include "console/readout/readout_state.h"
#include "fuzz/checking_readout_window.h"
#include "fuzz/fuzz_support.h"
#include "script/received_data.h"

namespace {

constexpr size_t kIdentityLength = 17;
constexpr size_t kVersionLength = 6;
const char* const kModels[] = {"", "M410", "M420", "M430", "P440", "M450", "M460", "m410"};

const InputFolder& folder() {
    static const InputFolder files("config_readout_fuzz");
    return files;
}

// The normalised length of a received image: the data blocks and a trailing header of 27 or 28
// bytes, or the whole image when its length is none of the known ones.
size_t normalisedLength(size_t received) {
    switch (received) {
    case 261: return 256;
    case 522: return 512;
    case 285: return 283;
    case 546: return 539;
    case 286: return 284;
    case 547: return 540;
    default: return received;
    }
}

void checkReplies(const std::string& image, const std::string& model) {
    const std::string identity = displayForm(image.substr(0, kIdentityLength), false);
    check(IdentityNamesModel(identity, model) || !model.empty());
    check(IdentityNamesModel(identity + model, model));
    const std::string version = FirmwareVersion(
        displayForm(image.substr(std::min(image.size(), kIdentityLength), kVersionLength), false));
    check(version.size() <= 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string model = kModels[static_cast<uint8_t>(input[0]) % std::size(kModels)];
    const size_t imageLength = (static_cast<uint8_t>(input[1]) | static_cast<uint8_t>(input[2]) << 8) % 1024;
    const std::string image = input.substr(3, imageLength);
    const std::string definitions = input.substr(std::min(input.size(), 3 + imageLength));

    checkReplies(image, model);

    folder().write("image.dat", image);
    folder().write("def.ini", definitions);
    std::remove(folder().file("tmpNVRAM.dat").c_str());
    ConfigPort = 1;
    ConfigDefFile = folder().file("def.ini");
    ConfigQzFile = folder().file("image.dat");
    ConfigPrinterName = model;

    CheckingWindow window;
    ConfigReadOut readOut([&]() -> ConfigReadOutWindow& { return window; });
    readOut.ProcessConfigFile(ConfigPort, true);
    check(window.StatusItemCount() <= 999);
    const std::string normalised = readBytes(folder().file("tmpNVRAM.dat"));
    check(normalised.size() == normalisedLength(image.size()));
    check(normalised == NormaliseConfigImage(image));

    const FetchScript script = ReadFetchScript(ConfigDefFile);
    check(!script.path || (script.named && !script.path->empty()));
    return 0;
}
