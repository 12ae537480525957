/*
 * Runs the printer-sim program as a child process and talks to it the way a program would, over
 * loopback TCP or through the pty whose path it prints first. SimProcess spawns the child with
 * stdout on a pipe and reads its first line for the port or path; on destruction it kills and
 * reaps any child still running. endWith() and exitStatus() reap earlier and clear the pid, so the
 * destructor does not signal again. The tests check replies by size and bytes and check that a
 * stop signal gives exit code 0; the last test checks that bad options give exit code 2.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/sim/model_printer.h"
#include "tests/support/loopback.h"

namespace {

// The longest wait given to each read from the child.
constexpr int kWaitMs = 3000;

// printer-sim started with `args`, its output on a pipe and its complaints discarded.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        // When the pipe or the spawn fails, pid_ stays -1, so started() is false and the
        // destructor sends no signal.
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe was made with O_CLOEXEC, but dup2 gives the copy on stdout without that flag,
        // so only stdout carries the write end into the program.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        args.insert(args.begin(), PRINTER_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, PRINTER_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~SimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }

    bool started() const { return pid_ > 0; }
    // The first line of the output.
    std::string firstLine() {
        std::string line;
        // Reads until a newline arrives or a read comes back empty, then returns the text before
        // the newline, or all of it.
        while (line.find('\n') == std::string::npos) {
            const std::string more = testsupport::readFor(out_, kWaitMs, 1);
            if (more.empty())
                break;
            line += more;
        }
        return line.substr(0, line.find('\n'));
    }
    std::string moreOutput(size_t atLeast) { return testsupport::readFor(out_, kWaitMs, atLeast); }
    // Sends `signal` and returns the exit status, -1 when it did not exit normally.
    int endWith(int signal) {
        ::kill(pid_, signal);
        return exitStatus();
    }
    // Waits for the end and returns the exit status, -1 when it did not exit normally.
    int exitStatus() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Clearing pid_ keeps the destructor from killing a process that has already been reaped.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(PrinterSimProgram, ServesTheDefaultRulesOverTcpLogsAndEndsOnSignal) {
    SimProcess sim({"--tcp-server", "0", "--log"});
    ASSERT_TRUE(sim.started());
    // "--tcp-server 0" lets the system choose, so the port comes from the first output line.
    const int port = std::stoi(sim.firstLine());
    const int fd = testsupport::connectLoopback(static_cast<uint16_t>(port));
    ASSERT_GE(fd, 0);

    const struct {
        std::string request;
        size_t replySize;
        char firstByte;
    } queries[] = {
        {std::string("\x1D\x49\x40\x27", 4), 17, '\x5F'}, // identity
        {std::string("\x1D\x49\x40\xA3", 4), 10, '\x5F'}, // version
        {std::string("\x10\x04\x01", 3), 1, '\x16'},       // status
        {std::string("\x1D\x04\x01", 3), 1, '\x06'},       // force stop
    };
    for (const auto& q : queries) {
        ASSERT_TRUE(testsupport::writeAll(fd, q.request));
        const std::string reply = testsupport::readFor(fd, kWaitMs, q.replySize);
        ASSERT_EQ(reply.size(), q.replySize);
        EXPECT_EQ(reply[0], q.firstByte);
    }
    ::close(fd);
    // With --log the received request is printed as hex; "1D 49 40 27" is exactly 11 characters.
    EXPECT_NE(sim.moreOutput(11).find("1D 49 40 27"), std::string::npos);
    EXPECT_EQ(sim.endWith(SIGTERM), 0);
}

TEST(PrinterSimProgram, ServesItsOwnRulesOnAPtyAndEndsOnInterrupt) {
    SimProcess sim({"--pty", "--rule", "1d 49 40 27=5F 4D 4F 44 45 4C 00"});
    ASSERT_TRUE(sim.started());
    // The first line is the pty path; opening it plays the part of the program's serial port.
    const int fd = ::open(sim.firstLine().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testsupport::writeAll(fd, std::string("\x1D\x49\x40\x27", 4)));
    EXPECT_EQ(testsupport::readFor(fd, kWaitMs, 7), std::string("_MODEL\0", 7));
    ::close(fd);
    EXPECT_EQ(sim.endWith(SIGINT), 0);
}

TEST(PrinterSimProgram, AModelReportsItselfAndSendsItsConfigurationMemory) {
    SimProcess sim({"--pty", "--model", "M420"});
    ASSERT_TRUE(sim.started());
    const int fd = ::open(sim.firstLine().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Query {
        std::string request;
        std::string reply;
    };
    const Query queries[] = {
        {std::string("\x1D\x49\x40\x27", 4), std::string("_M420 SIMULATOR \0", 17)},
        {std::string("\x1D\x49\x40\xA3", 4), std::string("\x02" "4.50\0", 6)},
        {std::string("\x1B\x4E\x56", 3), sim::configurationImage("M420")},
    };
    for (const Query& q : queries) {
        ASSERT_TRUE(testsupport::writeAll(fd, q.request));
        EXPECT_EQ(testsupport::readFor(fd, kWaitMs, q.reply.size()), q.reply);
    }
    const std::string image = sim::configurationImage("M420");
    ASSERT_EQ(image.size(), 522u);
    // Bytes 3 to 18 follow the 3-byte header: the model name padded with blanks, then the serial
    // number.
    EXPECT_EQ(image.substr(3, 16), "M420    SIM00042");
    ::close(fd);
    EXPECT_EQ(sim.endWith(SIGINT), 0);
}

TEST(PrinterSimProgram, AnswersInPiecesWithGapsBetweenThem) {
    // Pieces of 300 bytes, 1000 ms apart: the 522-byte image comes as 300 bytes, then 222 about a
    // second later.
    SimProcess sim({"--pty", "--model", "M420", "--chunk", "300,1000"});
    ASSERT_TRUE(sim.started());
    const int fd = ::open(sim.firstLine().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string image = sim::configurationImage("M420");
    ASSERT_TRUE(testsupport::writeAll(fd, sim::kConfigurationRequest));
    const std::string first = testsupport::readFor(fd, kWaitMs, 300);
    // The rest is held back for the gap, then comes whole.
    const std::string early = testsupport::readFor(fd, 300, 1);
    // early is still counted, so the combined comparison lines up even if bytes came too soon.
    const std::string rest = testsupport::readFor(fd, kWaitMs, image.size() - 300 - early.size());
    EXPECT_EQ(first, image.substr(0, 300));
    EXPECT_EQ(early, "");
    EXPECT_EQ(first + early + rest, image);
    ::close(fd);
    EXPECT_EQ(sim.endWith(SIGINT), 0);
}

TEST(PrinterSimProgram, RefusesBadOptions) {
    // Each case must end with code 2: no mode, two modes, bad hex, an empty request, a port out of
    // range, a client on port 0, a missing value, an unknown option, a zero chunk size, and a
    // chunk gap that is empty or not a number.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--pty", "--pty"},
        {"--pty", "--rule", "1D=ZZ"},
        {"--pty", "--rule", "=06"},
        {"--tcp-server", "70000"},
        {"--tcp-client", "0"},
        {"--tcp-server"},
        {"--serial"},
        {"--pty", "--chunk", "0"},
        {"--pty", "--chunk", "12,"},
        {"--pty", "--chunk", "12,x"},
        {"--pty", "--chunk"},
    };
    for (const auto& args : cases) {
        SimProcess sim(args);
        ASSERT_TRUE(sim.started());
        EXPECT_EQ(sim.exitStatus(), 2) << testing::PrintToString(args);
    }
    // --help prints the usage to stdout and ends with 0.
    SimProcess help({"--help"});
    EXPECT_NE(help.firstLine().find("usage: printer-sim"), std::string::npos);
    EXPECT_EQ(help.exitStatus(), 0);
}

} // namespace
