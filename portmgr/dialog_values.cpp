/*
 * Defines the shared dialog values, all empty and DlgOk false at program start.
 */
#include "portmgr/dialog_values.h"

std::string DlgBaud;
std::string DlgFlow;
std::string DlgIpAddr;
std::string DlgIpPort;
bool DlgOk = false;

void resetDialogValues() {
    DlgBaud.clear();
    DlgFlow.clear();
    DlgIpAddr.clear();
    DlgIpPort.clear();
    DlgOk = false;
}
