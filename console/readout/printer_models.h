#pragma once
#include <string>

// A printer model whose configuration can be read out: the firmware it needs at least and its
// definition file in the program folder.
struct ConfigPrinterModel {
    const char* name;
    const char* minimumVersion;
    const char* definitionFile;
};

// The model of exactly that name (case counts); nullptr for any other.
const ConfigPrinterModel* FindConfigPrinterModel(const std::string& name);
