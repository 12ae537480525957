/*
 * In-memory USB backend: FakeUsb, every backend its factory makes and every pipe those open share
 * one mutex-guarded State, so a test scripts interfaces, failures and reads and then inspects the
 * calls. Pipe reads block on a shared condition variable until a scripted read is queued or that
 * pipe is cancelled, then consume the front entry, optionally advancing a fake clock. Accessors
 * return copies taken under the lock.
 */
#include "tests/support/fake_usb_backend.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win_error.h"
#include "tests/support/fake_clock.h"

namespace testsupport {

// Shared through shared_ptr, so it lives as long as FakeUsb or any backend or pipe still holds it.
struct FakeUsb::State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> paths;
    int listFailure = 0;
    std::map<std::string, int> openFailures;
    // Zero means writes succeed; any other value is the error every pipe's write sets.
    int writeFailure = 0;
    std::deque<Read> reads;
    FakeClock* clock = nullptr;

    std::vector<platform::UsbInterfaceClass> classesAsked;
    std::vector<std::string> pipesOpened;
    // Raised by each pipe's constructor and lowered by its destructor, so it counts pipes not yet
    // destroyed.
    int pipesAlive = 0;
    std::vector<std::string> writes;
    std::vector<int> readSizes;
    int cancels = 0;
};

namespace {

class FakePipe : public platform::UsbPipe {
public:
    explicit FakePipe(std::shared_ptr<FakeUsb::State> state) : state_(std::move(state)) {
        std::lock_guard lock(state_->mutex);
        ++state_->pipesAlive;
    }
    ~FakePipe() override {
        std::lock_guard lock(state_->mutex);
        --state_->pipesAlive;
    }

    int read(char* buffer, int size) override {
        std::unique_lock lock(state_->mutex);
        // Recorded before waiting, so a read still blocked already shows up in readSizes.
        state_->readSizes.push_back(size);
        // The condition variable is shared by all pipes, so cancelling one wakes every waiting
        // read; the others re-check and sleep again.
        state_->changed.wait(lock, [&] { return cancelled_ || !state_->reads.empty(); });
        // A cancelled pipe stays cancelled: this and every later read on it fail with the aborted
        // code.
        if (cancelled_) {
            platform::setLastError(platform::kErrorOperationAborted);
            return -1;
        }
        FakeUsb::Read& next = state_->reads.front();
        if (next.takesMs > 0 && state_->clock)
            state_->clock->advance(next.takesMs);
        // Zeroed so an entry handed out over several reads charges its time to the clock only
        // once.
        next.takesMs = 0;
        if (next.error != 0) {
            platform::setLastError(next.error);
            state_->reads.pop_front();
            return -1;
        }
        // Example: bytes abcdef with size 4 returns abcd and leaves ef at the front for the next
        // read, which returns 2 and pops it; an entry with no bytes and no error returns 0.
        const size_t count = std::min(next.bytes.size(), static_cast<size_t>(size));
        next.bytes.copy(buffer, count);
        next.bytes.erase(0, count);
        if (next.bytes.empty())
            state_->reads.pop_front();
        return static_cast<int>(count);
    }

    bool write(const std::string& bytes) override {
        std::lock_guard lock(state_->mutex);
        if (state_->writeFailure != 0) {
            platform::setLastError(state_->writeFailure);
            return false;
        }
        state_->writes.push_back(bytes);
        return true;
    }

    void cancel() override {
        {
            std::lock_guard lock(state_->mutex);
            cancelled_ = true;
            ++state_->cancels;
        }
        // Notified after the lock is released, so woken readers need not wait for it.
        state_->changed.notify_all();
    }

private:
    std::shared_ptr<FakeUsb::State> state_;
    bool cancelled_ = false; // guarded by the state's mutex
};

class FakeBackend : public platform::UsbBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeUsb::State> state) : state_(std::move(state)) {}

    platform::UsbInterfaceList interfaces() override {
        std::lock_guard lock(state_->mutex);
        return platform::UsbInterfaceList(state_->paths, state_->listFailure);
    }

    std::unique_ptr<platform::UsbPipe> openPipe(const std::string& pipeName) override {
        {
            std::lock_guard lock(state_->mutex);
            // Recorded even when the open then fails.
            state_->pipesOpened.push_back(pipeName);
            const auto failure = state_->openFailures.find(pipeName);
            if (failure != state_->openFailures.end()) {
                platform::setLastError(failure->second);
                return nullptr;
            }
        }
        // Made outside the lock because the pipe's constructor takes the same non-recursive mutex.
        return std::make_unique<FakePipe>(state_);
    }

private:
    std::shared_ptr<FakeUsb::State> state_;
};

} // namespace

FakeUsb::FakeUsb() : state_(std::make_shared<State>()) {}

void FakeUsb::addInterface(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->paths.push_back(path);
}

void FakeUsb::failList(int code) {
    std::lock_guard lock(state_->mutex);
    state_->listFailure = code;
}

void FakeUsb::failOpen(const std::string& pipeName, int code) {
    std::lock_guard lock(state_->mutex);
    state_->openFailures[pipeName] = code;
}

void FakeUsb::failWrites(int code) {
    std::lock_guard lock(state_->mutex);
    state_->writeFailure = code;
}

void FakeUsb::queueRead(Read read) {
    {
        std::lock_guard lock(state_->mutex);
        state_->reads.push_back(std::move(read));
    }
    // Wakes blocked reads so they can take the new entry.
    state_->changed.notify_all();
}

void FakeUsb::useClock(FakeClock* clock) {
    std::lock_guard lock(state_->mutex);
    // With no clock, takesMs is ignored.
    state_->clock = clock;
}

platform::UsbBackendFactory FakeUsb::factory() {
    // Captures its own shared_ptr copy, so backends made later share the state even after this
    // FakeUsb is gone.
    return [state = state_](platform::UsbInterfaceClass interfaceClass) {
        {
            std::lock_guard lock(state->mutex);
            state->classesAsked.push_back(interfaceClass);
        }
        return std::make_unique<FakeBackend>(state);
    };
}

std::vector<platform::UsbInterfaceClass> FakeUsb::classesAsked() const {
    std::lock_guard lock(state_->mutex);
    return state_->classesAsked;
}

std::vector<std::string> FakeUsb::pipesOpened() const {
    std::lock_guard lock(state_->mutex);
    return state_->pipesOpened;
}

int FakeUsb::pipesAlive() const {
    std::lock_guard lock(state_->mutex);
    return state_->pipesAlive;
}

std::vector<std::string> FakeUsb::writes() const {
    std::lock_guard lock(state_->mutex);
    return state_->writes;
}

std::vector<int> FakeUsb::readSizes() const {
    std::lock_guard lock(state_->mutex);
    return state_->readSizes;
}

size_t FakeUsb::readsQueued() const {
    std::lock_guard lock(state_->mutex);
    return state_->reads.size();
}

int FakeUsb::cancels() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancels;
}

} // namespace testsupport
