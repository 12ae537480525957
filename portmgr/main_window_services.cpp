/*
 * Holds the one installed window-services pointer; setting it replaces any previous one.
 */
#include "portmgr/main_window_services.h"

namespace {
MainWindowServices* installed = nullptr;
} // namespace

MainWindowServices* mainWindowServices() { return installed; }

void setMainWindowServices(MainWindowServices* services) { installed = services; }
