/*
 * Builds port objects by kind through a replaceable maker kept in a function-local static. When no
 * maker is installed, it falls back to the concrete serial, parallel, USB and TCP classes.
 */
#include "portmgr/port_factory.h"

#include "ports/parallel_port.h"
#include "ports/serial_port.h"
#include "ports/tcp_port.h"
#include "usb/usb_port.h"

namespace {

std::shared_ptr<PortInterface> makePortClass(PortKind kind) {
    switch (kind) {
    case PortKind::Com:
        return std::make_shared<clsRS232>();
    case PortKind::Lpt:
        return std::make_shared<clsLPT>();
    case PortKind::Usb:
        return std::make_shared<clsUSB>();
    case PortKind::Tcp:
    case PortKind::Server:
        return std::make_shared<clsTCP>();
    case PortKind::Unknown:
        break;
    }
    // An unknown kind yields null, which PortCollection.add refuses with the object-not-set error.
    return nullptr;
}

PortMaker& installedMaker() {
    static PortMaker maker;
    return maker;
}

} // namespace

std::shared_ptr<PortInterface> makePort(PortKind kind) {
    const PortMaker& maker = installedMaker();
    // An empty std::function tests false, which is how clearing the maker brings back the built-in
    // classes.
    return maker ? maker(kind) : makePortClass(kind);
}

void setPortMaker(PortMaker maker) { installedMaker() = std::move(maker); }
