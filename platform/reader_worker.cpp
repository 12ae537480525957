#include "platform/reader_worker.h"

#include <stdexcept>

namespace platform {

namespace {

// Work for the main thread that runs only while `liveness` is still at `generation`. The check
// runs on the main thread, the only thread that moves the generation on.
template <class Liveness>
std::function<void()> onlyWhileCurrent(std::shared_ptr<Liveness> liveness, uint64_t generation,
                                       std::function<void()> work) {
    return [liveness = std::move(liveness), generation, work = std::move(work)] {
        if (liveness->generation == generation)
            work();
    };
}

} // namespace

ReaderWorker::ReaderWorker(std::function<void()> wake) : wake_(std::move(wake)) {}

ReaderWorker::~ReaderWorker() { stop(); }

void ReaderWorker::start() {
    if (stopping_)
        throw std::logic_error("reader worker is stopping");
    if (thread_.joinable())
        return;
    auto queue = std::make_shared<Queue>();
    dispatcher_ = &dispatcher();
    thread_ = std::thread(&ReaderWorker::loop, queue, dispatcher_, liveness_);
    queue_ = std::move(queue);
}

void ReaderWorker::enqueue(Step step) {
    start();
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(Job{std::move(step), liveness_->generation});
    }
    queue_->changed.notify_all();
}

std::function<void()> ReaderWorker::guarded(uint64_t generation, std::function<void()> work) const {
    return onlyWhileCurrent(liveness_, generation, std::move(work));
}

void ReaderWorker::schedule(std::function<void()> work) {
    start();
    dispatcher_->post(guarded(liveness_->generation, std::move(work)));
}

void ReaderWorker::loop(std::shared_ptr<Queue> queue, Dispatcher* dispatcher,
                        std::shared_ptr<Liveness> liveness) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(queue->mutex);
            queue->changed.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
            if (queue->stopping)
                break;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
            queue->busy = true;
        }
        std::function<void()> delivery = job.step();
        if (delivery)
            dispatcher->post(onlyWhileCurrent(liveness, job.generation, std::move(delivery)));
        std::lock_guard lock(queue->mutex);
        queue->busy = false;
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->finished = true;
    }
    dispatcher->wake();
}

void ReaderWorker::stop() {
    // From here on nothing made before the stop reaches the owner, whether it is still on the
    // worker or already in the dispatcher's queue.
    ++liveness_->generation;
    if (!thread_.joinable())
        return;
    const std::shared_ptr<Queue> queue = queue_;
    if (!stopping_) {
        stopping_ = true;
        {
            std::lock_guard lock(queue->mutex);
            queue->stopping = true;
        }
        queue->changed.notify_all();
    }

    const auto finished = [&] {
        std::lock_guard lock(queue->mutex);
        return queue->finished;
    };
    const auto busy = [&] {
        std::lock_guard lock(queue->mutex);
        return queue->busy;
    };
    // Pumping lets a step that waits for main-thread work finish; the repeated wake catches a step
    // that blocked just after the previous one. A stop that the pumping runs waits here as well,
    // so no caller goes on while the worker may still use what the caller is about to release.
    while (!finished()) {
        if (busy() && wake_)
            wake_();
        dispatcher_->waitFor(kWakeRepeatMs, finished);
    }
    if (thread_.joinable() && queue_ == queue) {
        thread_.join();
        queue_.reset();
        stopping_ = false;
    }
}

} // namespace platform
