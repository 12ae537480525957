#include "portmgr/port_shutdown.h"

#include <memory>
#include <vector>

#include "platform/dispatcher.h"
#include "portmgr/port_collection.h"

namespace {

std::vector<std::shared_ptr<PortInterface>> portObjects() {
    std::vector<std::shared_ptr<PortInterface>> objects;
    for (int position = 1; position <= PortObjectTable::kPositions; ++position)
        if (!PortCollection.keyAt(position).empty())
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
    const std::vector<std::shared_ptr<PortInterface>> objects = portObjects();
    const bool delivered = writesComplete(objects) ||
                           platform::dispatcher().waitFor(boundMs, [&objects] { return writesComplete(objects); });
    for (const auto& object : objects)
        object->CloseComm();
    return delivered;
}
