/*
 * Implements the descriptor waits and the plain queue. Other threads post under the mutex and
 * notify the condition variable. The main thread drains the queue in pump; in waitFor it
 * alternates pumping, checking the condition and short sleeps. A ReadinessThread, made on the
 * first whenReady, posts the work that ends a descriptor wait's sleep.
 */
#include "platform/dispatcher.h"

#include <poll.h>

#include <algorithm>

#include "platform/readiness_thread.h"

namespace platform {

bool descriptorReady(int fd, short events) {
    pollfd look{fd, events, 0};
    return ::poll(&look, 1, 0) > 0;
}

bool Dispatcher::waitForDescriptor(int fd, short events, int64_t ms) {
    // The descriptor's readiness ends the wait's sleep at once.
    std::unique_ptr<ReadinessWatch> watch;
    // The watch's work only resets the watch. Because it runs as posted work, it wakes the
    // sleeping wait. If the descriptor is still not ready at the next check, a new watch is made.
    return waitFor(ms, [&] {
        if (descriptorReady(fd, events))
            return true;
        if (!watch)
            watch = whenReady(fd, events, [&watch] { watch.reset(); });
        return false;
    });
}

QueueDispatcher::QueueDispatcher(Clock& clock) : clock_(clock) {}

QueueDispatcher::~QueueDispatcher() = default;

std::unique_ptr<ReadinessWatch> QueueDispatcher::whenReady(int fd, short events, std::function<void()> work) {
    if (!readiness_)
        readiness_ = std::make_unique<ReadinessThread>(*this);
    return readiness_->watch(fd, events, std::move(work));
}

void QueueDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

bool QueueDispatcher::runOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    work();
    return true;
}

void QueueDispatcher::pump() {
    // Only the work that was queued when the pump began: work that posts more work cannot hold
    // the caller here for ever.
    size_t pending;
    {
        std::lock_guard lock(mutex_);
        pending = queue_.size();
    }
    // runOne ends the loop early when a nested pump has already emptied the queue.
    while (pending-- > 0 && runOne()) {
    }
}

bool QueueDispatcher::waitFor(int64_t ms, const std::function<bool()>& done) {
    const int64_t deadline = clock_.nowMs() + std::max<int64_t>(ms, 0);
    for (;;) {
        pump();
        if (done && done())
            return true;
        if (clock_.nowMs() >= deadline)
            return false;
        std::unique_lock lock(mutex_);
        // Sleeps only while nothing is queued, and for at most kRecheckMs at a time, so a
        // condition that changes without a post is still seen. With ms 0 it runs one pump and one
        // check, then returns.
        if (queue_.empty())
            clock_.waitUntil(lock, posted_, std::min(deadline, clock_.nowMs() + kRecheckMs));
    }
}

namespace {
Dispatcher* current = nullptr;
} // namespace

Dispatcher& dispatcher() {
    if (!current) {
        static QueueDispatcher fallback(clock());  // the steady clock: nothing is installed yet
        return fallback;
    }
    return *current;
}

void setDispatcher(Dispatcher* replacement) { current = replacement; }

} // namespace platform
