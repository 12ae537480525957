#include "ports/serial_reader.h"

#include <sys/ioctl.h>

#include "console/engine_driver.h"
#include "console_line/console_line_writer.h"
#include "platform/clock.h"
#include "script/engine_pass.h"
