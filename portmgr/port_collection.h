#pragma once
#include <array>
#include <memory>
#include <string>

#include "ports/port_interface.h"

// The port objects, one per port line: the object of line i sits at position i and is found
// under its device key as well. Positions run from 1 to 6 (the ports the engine serves); a line
// whose object could not be made leaves its position empty, so the objects of the later lines
// keep their places. Keys compare without regard to case.
//
// Lookups hand out shared ownership: a caller keeps the object alive for the call it makes, and
// looks it up again after anything that yields (a remove meanwhile is then seen as a missing
// item, not as a dangling object).
class PortObjectTable {
public:
    static constexpr int kPositions = 6; // the ports the engine serves

    // Places `port` at `position` under `key`. Raises run-time error 457 when the key is taken,
    // 9 when the position is outside 1..6 or already holds an object, 91 for no object.
    void add(const std::string& key, std::shared_ptr<PortInterface> port, int position);

    // Takes the object with `key` out; its position becomes empty. Raises run-time error 5 when
    // no object has that key.
    void remove(const std::string& key);

    // The object at `position`; run-time error 9 when the position is outside 1..6 or empty.
    std::shared_ptr<PortInterface> item(int position) const;
    // The object with `key`; run-time error 5 when there is none.
    std::shared_ptr<PortInterface> item(const std::string& key) const;

    bool contains(const std::string& key) const;
    // The key of the object at `position`; "" when the position is empty or outside 1..6.
    std::string keyAt(int position) const;
    int count() const;
    void clear();

private:
    struct Entry {
        std::string key;
        std::shared_ptr<PortInterface> port;
    };
    // Index into entries_ of the object with `key`; -1 when there is none.
    int find(const std::string& key) const;

    std::array<Entry, kPositions> entries_;
};

extern PortObjectTable PortCollection;
