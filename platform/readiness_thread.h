#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatcher.h"

namespace platform {

// Waits for the readiness of descriptors on a thread of its own and hands each one's work to a
// dispatcher as posted work: the readiness watches of a dispatcher that has no event loop to wait
// in. The destructor stops and joins the thread.
class ReadinessThread {
public:
    // Throws std::system_error when the thread or its wake-up descriptor cannot be made.
    explicit ReadinessThread(Dispatcher& to);
    ~ReadinessThread();
    ReadinessThread(const ReadinessThread&) = delete;
    ReadinessThread& operator=(const ReadinessThread&) = delete;

    // As Dispatcher::whenReady().
    std::unique_ptr<ReadinessWatch> watch(int fd, short events, std::function<void()> work);

private:
    class Watch;
    struct Entry {
        int fd = -1;
        short events = 0;
        std::function<void()> work; // guarded: does nothing once its watch is dropped
    };

    void loop();
    void forget(uint64_t id);
    void signal(); // the thread looks at its list again

    Dispatcher& to_;
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::map<uint64_t, Entry> entries_;
    uint64_t lastId_ = 0;
    std::vector<uint64_t> polling_; // the watches the running poll looks at
    uint64_t round_ = 0;            // polls ended so far
    std::condition_variable roundEnded_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
