/*
 * Moves ComSetting values into a port object's clsDCB settings record. settingsRecordOf raises
 * error 91 when the object has none. putSerialSettings converts the baud text and sets DTR or
 * XON/XOFF handshaking. setParallelRate forces 9600 and applies it to the device.
 */
#include "portmgr/serial_settings.h"

#include "platform/runtime_error.h"
#include "portmgr/ini_values.h"
#include "ports/serial_settings.h"

clsDCB& settingsRecordOf(PortInterface& port) {
    clsDCB* record = port.DCB();
    if (!record)
        throw platform::RuntimeError(platform::kObjectVariableNotSet);
    return *record;
}

bool putSerialSettings(clsDCB& dcb, const ComSetting& setting) {
    const auto baud = textNumber32(setting.Baud);
    // Baud text that does not convert to a 32-bit number raises overflow before anything is
    // written.
    if (!baud)
        throw platform::RuntimeError(platform::kOverflow);
    dcb.BaudRate(*baud);
    if (setting.Flow == "DTR") {
        dcb.fDtrControl(2);
        dcb.fOutX(false);
        dcb.fInX(false);
        return true;
    }
    if (setting.Flow == "XON") {
        dcb.fDtrControl(0);
        dcb.fOutX(true);
        dcb.fInX(true);
        return true;
    }
    // Returns false only after the baud rate has already been written.
    return false;
}

void setParallelRate(PortInterface& port) {
    settingsRecordOf(port).BaudRate(9600);
    port.ConfigureComm();
}
