/*
 * Keeps the port objects in a six-slot array of key and shared-pointer pairs. An empty pointer
 * marks a free slot, and its key is cleared whenever the pointer is, so a free slot always has an
 * empty key. Lookup by key is a linear, case-blind scan of the occupied slots only. Every refusal
 * is raised as a run-time error instead of a return code; the port manager catches these and turns
 * them into a false result.
 */
#include "portmgr/port_collection.h"

#include "platform/runtime_error.h"
#include "platform/text_util.h"

// The one table that the port manager fills and the setup editor consults through keyAt.
PortObjectTable PortCollection;

namespace {
bool validPosition(int position) { return position >= 1 && position <= PortObjectTable::kPositions; }
} // namespace

int PortObjectTable::find(const std::string& key) const {
    for (int index = 0; index < kPositions; ++index) {
        const auto& entry = entries_[static_cast<size_t>(index)];
        // The pointer is tested first, so a free slot never matches, even for an empty key.
        if (entry.port && platform::equalsIgnoringCase(entry.key, key))
            return index;
    }
    return -1;
}

void PortObjectTable::add(const std::string& key, std::shared_ptr<PortInterface> port, int position) {
    if (!port)
        throw platform::RuntimeError(platform::kObjectVariableNotSet);
    // The key is checked before the position, so a taken key reports the key error even when the
    // position is also bad.
    if (find(key) >= 0)
        throw platform::RuntimeError(platform::kKeyAlreadyAssociated);
    if (!validPosition(position) || entries_[static_cast<size_t>(position - 1)].port)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    entries_[static_cast<size_t>(position - 1)] = Entry{key, std::move(port)};
}

void PortObjectTable::remove(const std::string& key) {
    const int index = find(key);
    if (index < 0)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    auto& entry = entries_[static_cast<size_t>(index)];
    // Moved out first: the object's destructor may yield, and a lookup meanwhile must already
    // find the position empty.
    const auto released = std::move(entry.port);
    entry.key.clear();
}

std::shared_ptr<PortInterface> PortObjectTable::item(int position) const {
    if (!validPosition(position) || !entries_[static_cast<size_t>(position - 1)].port)
        throw platform::RuntimeError(platform::kSubscriptOutOfRange);
    return entries_[static_cast<size_t>(position - 1)].port;
}

std::shared_ptr<PortInterface> PortObjectTable::item(const std::string& key) const {
    const int index = find(key);
    if (index < 0)
        throw platform::RuntimeError(platform::kInvalidProcedureCall);
    return entries_[static_cast<size_t>(index)].port;
}

bool PortObjectTable::contains(const std::string& key) const { return find(key) >= 0; }

std::string PortObjectTable::keyAt(int position) const {
    // No occupancy test is needed here: a free slot's key is empty, so "" answers both an empty
    // slot and a position outside 1..6.
    return validPosition(position) ? entries_[static_cast<size_t>(position - 1)].key : std::string{};
}

int PortObjectTable::count() const {
    int n = 0;
    // Counts occupied slots, not the highest one in use: objects at positions 1 and 3 give 2.
    for (const auto& entry : entries_)
        n += entry.port ? 1 : 0;
    return n;
}

void PortObjectTable::clear() {
    for (auto& entry : entries_) {
        // Each object is moved out before its key is cleared, as in remove.
        const auto released = std::move(entry.port);
        entry.key.clear();
    }
}
