#include "engine_state/port_state.h"
#include "portmgr/port_manager.h"
#include "portmgr/ui/serial_settings_dialog.h"
#include "usb/usb_port.h"
