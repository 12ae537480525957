#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/dispatcher.h"
#include "platform/qt/qt_dispatcher.h"

// A descriptor's readiness runs its watch's work on the main thread, with the windowless queue (a
// thread of its own waits) and with the window system's event loop (the loop itself waits).
namespace {

int64_t threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

struct OnQueue {
    platform::QueueDispatcher dispatcher{platform::clock()};
};

struct OnEventLoop {
    platform::QtDispatcher dispatcher;
};

template <class Kind>
class ReadinessWatch : public ::testing::Test {
protected:
    ReadinessWatch() {
        platform::setDispatcher(&kind.dispatcher);
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    }
    ~ReadinessWatch() override {
        ::close(ends[0]);
        ::close(ends[1]);
        platform::setDispatcher(nullptr);
    }

    platform::Dispatcher& dispatcher() { return kind.dispatcher; }
    void peerWritesLater(std::string bytes, int ms = 30) {
        writer = std::thread([this, bytes, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            (void)!::write(ends[1], bytes.data(), bytes.size());
        });
    }
    std::string takeWaiting() {
        char buffer[64];
        const ssize_t n = ::recv(ends[0], buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    void joinWriter() {
        if (writer.joinable())
            writer.join();
    }

    Kind kind;
    int ends[2] = {-1, -1};
    std::thread writer;
};

using Kinds = ::testing::Types<OnQueue, OnEventLoop>;
TYPED_TEST_SUITE(ReadinessWatch, Kinds);

TYPED_TEST(ReadinessWatch, WorkRunsOnceOnTheMainThreadWhenBytesCome) {
    const auto mainThread = std::this_thread::get_id();
    int runs = 0;
    bool onMain = false;
    const auto watch = this->dispatcher().whenReady(this->ends[0], POLLIN, [&] {
        ++runs;
        onMain = std::this_thread::get_id() == mainThread;
    });
    this->peerWritesLater("x");
    EXPECT_TRUE(this->dispatcher().waitFor(5000, [&] { return runs > 0; }));
    this->joinWriter();
    // The bytes are left in the descriptor: it stays ready, and still the work ran once.
    this->dispatcher().waitFor(100, nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onMain);
}

TYPED_TEST(ReadinessWatch, ADroppedWatchNeverRunsItsWork) {
    int runs = 0;
    auto watch = this->dispatcher().whenReady(this->ends[0], POLLIN, [&] { ++runs; });
    watch.reset();
    (void)!::write(this->ends[1], "x", 1);
    this->dispatcher().waitFor(150, nullptr);
    EXPECT_EQ(runs, 0);
}

TYPED_TEST(ReadinessWatch, AReaderThatWaitsAgainFromItsWorkGetsEveryArrivalInOrder) {
    // Each piece of the reply is taken by the work that waits for it. That work waits for the
    // next piece before it returns and then sleeps in a wait of its own, in which the next piece
    // comes and is taken.
    const std::string pieces[] = {"ab", "cd", "ef"};
    size_t next = 0;
    std::string taken;
    std::unique_ptr<platform::ReadinessWatch> watch;
    std::function<void()> take = [&] {
        taken += this->takeWaiting();
        watch = this->dispatcher().whenReady(this->ends[0], POLLIN, take);
        if (next < std::size(pieces)) {
            this->joinWriter();
            this->peerWritesLater(pieces[next++], 5);
        }
        this->dispatcher().waitFor(300, [&] { return taken.size() == 2 * next; });
    };
    watch = this->dispatcher().whenReady(this->ends[0], POLLIN, take);
    const int64_t cpuStart = threadCpuMs();
    this->peerWritesLater(pieces[next++]);
    EXPECT_TRUE(this->dispatcher().waitFor(5000, [&] { return taken.size() == 6; })) << taken;
    this->joinWriter();
    EXPECT_EQ(taken, "abcdef");
    EXPECT_LT(threadCpuMs() - cpuStart, 150) << "a waiting watch kept the thread busy";
    watch.reset();
}

TYPED_TEST(ReadinessWatch, AHangUpCountsAsReady) {
    bool ran = false;
    const auto watch = this->dispatcher().whenReady(this->ends[0], POLLIN, [&] { ran = true; });
    ::shutdown(this->ends[1], SHUT_RDWR);
    EXPECT_TRUE(this->dispatcher().waitFor(5000, [&] { return ran; }));
}

} // namespace
