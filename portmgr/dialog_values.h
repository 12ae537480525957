#pragma once
#include <string>

// Values the TCP setting dialog hands to the setup window: the address typed in it. The port
// manager puts the open TCP client's address back here when it refuses an address change.
extern std::string DlgIpAddr;
