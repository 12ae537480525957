#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/dispatcher.h"

class QEventLoop;
class QObject;
class QTimer;

namespace platform {

// The main thread's queue on Qt's event loop, for the programs with windows.
//
// post() may be called from any thread: the work is kept in a queue of its own and Qt is asked,
// with one posted event, to run it on the main thread (work posted on the main thread waits for
// the loop's next turn instead, with no wake-up). pump() lets Qt handle every pending window
// event and runs the work queued so far. waitFor() sleeps in a nested event loop between checks
// of its condition, so windows stay live and the thread uses no CPU while nothing happens; a post
// ends the sleep at once.
//
// Needs a QCoreApplication (or QApplication) and must be made on the main thread.
class QtDispatcher : public Dispatcher {
public:
    explicit QtDispatcher(Clock& clock = platform::clock());
    ~QtDispatcher() override;
    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;

    void post(std::function<void()> work) override;
    void pump() override;
    bool waitFor(int64_t ms, const std::function<bool()>& done) override;
    // Qt's event loop waits for the descriptor with the window events: no thread is woken.
    std::unique_ptr<ReadinessWatch> whenReady(int fd, short events, std::function<void()> work) override;
    // The descriptor's notifiers are switched off at once: Qt's event loop would otherwise go on
    // polling a closed descriptor until the work that dropped its watch has run to its end.
    void descriptorClosing(int fd) override;

    // Called on the main thread each time posted work has run (a reader's result, a device
    // thread's wake-up, a wake()): lets the engine driver know that something may have moved.
    void setWorkListener(std::function<void()> listener);

    struct ReadinessSlot;

private:
    class Receiver;

    // Runs the work that was queued when it began; true when there was any.
    bool drain();
    // A readiness watch's descriptor is ready: its work runs now, as posted work would.
    void takeReadiness(ReadinessSlot& slot);
    // Lets the waits and the listener know that work has run.
    void workRan();

    Clock& clock_;
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<QTimer> drainSoon_; // drains the work posted on the main thread
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool drainPosted_ = false; // an event that will drain the queue is on its way
    std::function<void()> listener_;
    std::vector<QEventLoop*> sleepers_; // the waits sleeping now, innermost last
    std::vector<std::unique_ptr<ReadinessSlot>> slots_;
};

} // namespace platform
