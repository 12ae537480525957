#include "platform/readiness_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

// Dropped on the main thread, where the work also runs: `live` needs no lock.
class ReadinessThread::Watch : public ReadinessWatch {
public:
    Watch(ReadinessThread& owner, uint64_t id, std::shared_ptr<bool> live)
        : owner_(owner), id_(id), live_(std::move(live)) {}
    ~Watch() override {
        *live_ = false;
        owner_.forget(id_);
    }

private:
    ReadinessThread& owner_;
    uint64_t id_;
    std::shared_ptr<bool> live_;
};

ReadinessThread::ReadinessThread(Dispatcher& to)
    : to_(to), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "readiness thread");
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (...) {
        ::close(wakeFd_);
        throw;
    }
}

ReadinessThread::~ReadinessThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    signal();
    thread_.join();
    ::close(wakeFd_);
}

std::unique_ptr<ReadinessWatch> ReadinessThread::watch(int fd, short events, std::function<void()> work) {
    auto live = std::make_shared<bool>(true);
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = ++lastId_;
        entries_[id] = Entry{fd, events, [live, work = std::move(work)] {
                                 if (*live)
                                     work();
                             }};
    }
    signal();
    return std::make_unique<Watch>(*this, id, std::move(live));
}

void ReadinessThread::forget(uint64_t id) {
    std::unique_lock lock(mutex_);
    entries_.erase(id);
    // A poll holds on to the descriptors it looks at: one that looks at this watch's is ended
    // before the owner goes on, so that closing the descriptor lets go of the device (and of the
    // lock on it) at once.
    if (std::find(polling_.begin(), polling_.end(), id) == polling_.end())
        return;
    const uint64_t round = round_;
    signal();
    roundEnded_.wait(lock, [&] { return round_ != round; });
}

void ReadinessThread::signal() {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

void ReadinessThread::loop() {
    std::vector<pollfd> looks;
    std::vector<uint64_t> ids;
    for (;;) {
        looks.assign(1, pollfd{wakeFd_, POLLIN, 0});
        ids.clear();
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            for (const auto& [id, entry] : entries_) {
                looks.push_back(pollfd{entry.fd, entry.events, 0});
                ids.push_back(id);
            }
            polling_ = ids;
        }
        const int polled = ::poll(looks.data(), looks.size(), -1);
        const int pollError = errno;
        if (looks[0].revents != 0) {
            uint64_t wakes = 0;
            (void)!::read(wakeFd_, &wakes, sizeof wakes);
        }
        std::lock_guard lock(mutex_);
        ++round_;
        polling_.clear();
        roundEnded_.notify_all();
        if (polled < 0) {
            if (pollError == EINTR)
                continue;
            return; // only a lack of memory or a bad list gets here; watches then wait unanswered
        }
        for (size_t i = 1; i < looks.size(); ++i) {
            // A watch dropped during the poll is gone from the list, and its descriptor may be
            // closed or even reused: what the poll said of it is not looked at.
            const auto entry = entries_.find(ids[i - 1]);
            if (looks[i].revents == 0 || entry == entries_.end())
                continue;
            to_.post(std::move(entry->second.work));
            entries_.erase(entry);
        }
    }
}

} // namespace platform
