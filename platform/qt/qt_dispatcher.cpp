#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform {

namespace {
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

// Lives on the main thread and drains the queue when the posted event reaches it.
class QtDispatcher::Receiver : public QObject {
public:
    explicit Receiver(QtDispatcher& owner) : owner_(owner) {}

    bool event(QEvent* e) override {
        if (e->type() != kDrainEvent)
            return QObject::event(e);
        owner_.drain();
        return true;
    }

private:
    QtDispatcher& owner_;
};

QtDispatcher::QtDispatcher(Clock& clock)
    : clock_(clock), receiver_(std::make_unique<Receiver>(*this)), drainSoon_(std::make_unique<QTimer>()) {
    drainSoon_->setSingleShot(true);
    QObject::connect(drainSoon_.get(), &QTimer::timeout, [this] { drain(); });
}

QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        if (drainPosted_)
            return;
        drainPosted_ = true;
    }
    // Work posted on the main thread itself needs no wake-up: the event loop is not asleep, and
    // takes it on its next turn. From another thread, Qt queues the event for the receiver's
    // thread and wakes its event loop.
    if (QThread::currentThread() == receiver_->thread())
        drainSoon_->start(0);
    else
        QCoreApplication::postEvent(receiver_.get(), new QEvent(kDrainEvent));
}

bool QtDispatcher::drain() {
    // Only the work that was queued when the drain began: work that posts more work cannot hold
    // the caller here for ever (the new work comes with an event of its own).
    size_t pending;
    {
        std::lock_guard lock(mutex_);
        drainPosted_ = false;
        pending = queue_.size();
    }
    bool ran = false;
    while (pending-- > 0) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        ran = true;
    }
    if (ran)
        workRan();
    return ran;
}

void QtDispatcher::workRan() {
    // Every sleeping wait looks at its condition again.
    for (QEventLoop* sleeper : sleepers_)
        sleeper->quit();
    if (listener_)
        listener_();
}

void QtDispatcher::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    drain();
}

bool QtDispatcher::waitFor(int64_t ms, const std::function<bool()>& done) {
    const int64_t deadline = clock_.nowMs() + std::max<int64_t>(ms, 0);
    for (;;) {
        pump();
        if (done && done())
            return true;
        const int64_t now = clock_.nowMs();
        if (now >= deadline)
            return false;
        // A condition may change without a post (a device thread finishing an operation, a
        // window event): it is looked at again after a short sleep.
        const int64_t slice = done ? std::min(deadline - now, QueueDispatcher::kRecheckMs) : deadline - now;

        QEventLoop sleeper;
        QTimer alarm;
        alarm.setSingleShot(true);
        alarm.setTimerType(Qt::PreciseTimer);
        QObject::connect(&alarm, &QTimer::timeout, &sleeper, &QEventLoop::quit);
        alarm.start(std::chrono::milliseconds(slice));
        sleepers_.push_back(&sleeper);
        sleeper.exec();
        sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &sleeper));
    }
}

// The socket notifier of one descriptor, lent to one readiness watch at a time and kept for the
// next: a reader that waits for every reply does not make and unmake a notifier each time.
struct QtDispatcher::ReadinessSlot {
    ReadinessSlot(int fd, QSocketNotifier::Type type) : notifier(fd, type) { notifier.setEnabled(false); }

    QSocketNotifier notifier;
    std::function<void()> work; // the current watch's; empty once it ran or the watch was dropped
    bool lent = false;
    bool taking = false; // its work runs: the notifier is left as it is until the work is over
};

namespace {

class SlotWatch : public ReadinessWatch {
public:
    explicit SlotWatch(QtDispatcher::ReadinessSlot& slot) : slot_(slot) {}
    ~SlotWatch() override {
        slot_.work = nullptr;
        slot_.lent = false;
        if (!slot_.taking)
            slot_.notifier.setEnabled(false);
    }

private:
    QtDispatcher::ReadinessSlot& slot_;
};

} // namespace

std::unique_ptr<ReadinessWatch> QtDispatcher::whenReady(int fd, short events, std::function<void()> work) {
    const QSocketNotifier::Type type = (events & POLLOUT) != 0 ? QSocketNotifier::Write : QSocketNotifier::Read;
    const auto free = std::find_if(slots_.begin(), slots_.end(), [fd, type](const auto& slot) {
        return !slot->lent && slot->notifier.socket() == fd && slot->notifier.type() == type;
    });
    ReadinessSlot* slot = free != slots_.end() ? free->get() : nullptr;
    if (!slot) {
        slot = slots_.emplace_back(std::make_unique<ReadinessSlot>(fd, type)).get();
        QObject::connect(&slot->notifier, &QSocketNotifier::activated, [this, slot] { takeReadiness(*slot); });
    }
    slot->lent = true;
    slot->work = std::move(work);
    slot->notifier.setEnabled(true);
    return std::make_unique<SlotWatch>(*slot);
}

void QtDispatcher::descriptorClosing(int fd) {
    for (const auto& slot : slots_) {
        if (slot->notifier.socket() != fd)
            continue;
        slot->work = nullptr;
        slot->notifier.setEnabled(false);
    }
}

void QtDispatcher::takeReadiness(ReadinessSlot& slot) {
    // Taken out first: the work may drop its watch, or lend the slot to a watch of its own.
    const std::function<void()> work = std::exchange(slot.work, nullptr);
    if (!work) {
        // Nothing waits for the descriptor (it stays ready until some work takes its bytes).
        slot.notifier.setEnabled(false);
        return;
    }
    // The notifier stays on while the work and what follows it run, so that waiting for the
    // descriptor again (the next reply) costs the event loop no change; the outermost work sets
    // it after.
    const bool outermost = !slot.taking;
    slot.taking = true;
    work();
    workRan(); // the engine's look may wait for the descriptor again, too
    slot.taking = !outermost;
    if (outermost)
        slot.notifier.setEnabled(static_cast<bool>(slot.work));
}

void QtDispatcher::setWorkListener(std::function<void()> listener) { listener_ = std::move(listener); }

} // namespace platform
