#include "portmgr/dialog_values.h"

std::string DlgIpAddr;
