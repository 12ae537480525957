#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

#include <algorithm>
#include <chrono>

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

QtDispatcher::QtDispatcher(Clock& clock) : clock_(clock), receiver_(std::make_unique<Receiver>(*this)) {}

QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        if (drainPosted_)
            return;
        drainPosted_ = true;
    }
    // Thread-safe: Qt queues the event for the receiver's thread and wakes its event loop.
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
    if (ran) {
        // Every sleeping wait looks at its condition again.
        for (QEventLoop* sleeper : sleepers_)
            sleeper->quit();
        if (listener_)
            listener_();
    }
    return ran;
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

bool QtDispatcher::waitForDescriptor(int fd, short events, int64_t ms) {
    QSocketNotifier notifier(fd, (events & POLLOUT) != 0 ? QSocketNotifier::Write : QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [this, &notifier] {
        // Once is enough: the wait looks at the descriptor itself, and a descriptor that stays
        // ready would otherwise keep every nested wait awake.
        notifier.setEnabled(false);
        for (QEventLoop* sleeper : sleepers_)
            sleeper->quit();
    });
    return waitFor(ms, [fd, events] { return descriptorReady(fd, events); });
}

void QtDispatcher::setWorkListener(std::function<void()> listener) { listener_ = std::move(listener); }

} // namespace platform
