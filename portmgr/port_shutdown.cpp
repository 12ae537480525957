/*
 * Ends port work by letting the port object of every ON line finish its pending writes, then
 * closing every port object in PortCollection. openPortObjects picks the objects whose PortCfg
 * line is ON, and writesComplete asks each of them whether its last write is done.
 * DeliverWritesAndClosePorts checks once without waiting, then serves the dispatcher until the
 * writes finish or the bound passes. It closes all objects whether or not the writes went out.
 */
#include "portmgr/port_shutdown.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dispatcher.h"
#include "portmgr/port_collection.h"
#include "portmgr/port_line.h"
#include "portmgr/port_table.h"

namespace {

// Takes every occupied position from 1 to kPositions, ON or OFF, so the close also reaches objects
// whose lines are OFF or lie past the table's end.
std::vector<std::shared_ptr<PortInterface>> portObjects() {
    std::vector<std::shared_ptr<PortInterface>> objects;
    for (int position = 1; position <= PortObjectTable::kPositions; ++position)
        if (!PortCollection.keyAt(position).empty())
            objects.push_back(PortCollection.item(position));
    return objects;
}

// The objects of the ports whose lines are ON. A port whose line is OFF was closed, or never
// opened: it has nothing to send.
std::vector<std::shared_ptr<PortInterface>> openPortObjects() {
    std::vector<std::shared_ptr<PortInterface>> objects;
    // Bounded by the smaller of positions and table lines, so PortCfg(position) never goes out of
    // range and an object past the last line is not waited for.
    for (int position = 1; position <= std::min<int>(PortObjectTable::kPositions, PortCfg.size()); ++position)
        if (!PortCollection.keyAt(position).empty() && lineIsOn(PortCfg(position)))
            objects.push_back(PortCollection.item(position));
    return objects;
}

bool writesComplete(const std::vector<std::shared_ptr<PortInterface>>& objects) {
    for (const auto& object : objects)
        if (!object->WriteIsComplete())
            return false;
    return true;
}

} // namespace

bool DeliverWritesAndClosePorts(int64_t boundMs) {
    const std::vector<std::shared_ptr<PortInterface>> sending = openPortObjects();
    // The first check skips the wait when nothing is pending. An empty list counts as complete.
    const bool delivered = writesComplete(sending) ||
                           platform::dispatcher().waitFor(boundMs, [&sending] { return writesComplete(sending); });
    for (const auto& object : portObjects())
        object->CloseComm();
    return delivered;
}
