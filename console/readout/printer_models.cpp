/*
 * Finds a model by exact name in a fixed table of six. The pointer it returns refers to static
 * storage, so it stays valid for the program's lifetime.
 */
#include "console/readout/printer_models.h"

#include <array>

namespace {

constexpr std::array<ConfigPrinterModel, 6> kModels{{
    {"M410", "4.40", "M41NVR.ini"},
    {"M420", "1.00", "M42NVR.ini"},
    {"M430", "1.22", "M43NVR.ini"},
    {"P440", "1.00", "P44NVR.ini"},
    {"M450", "3.38", "M45NVR.ini"},
    {"M460", "1.00", "M46NVR.ini"},
}};

} // namespace

const ConfigPrinterModel* FindConfigPrinterModel(const std::string& name) {
    for (const ConfigPrinterModel& model : kModels)
        if (name == model.name)
            return &model;
    return nullptr;
}
