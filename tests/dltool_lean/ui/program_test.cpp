#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>

#include "console_line/run_exit.h"
#include "program/instance_lock.h"
#include "tests/support/temp_folder.h"

namespace {

// Generous: it only catches a program that does not end.
constexpr int kRunMs = 20000;

// The kelvor program itself, run offscreen with its program folder, settings store and lock
// folder in temporary folders and no USB printer to be found.
class KelvorProgram : public ::testing::Test {
protected:
    KelvorProgram() {
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + home.file("no-printer-*") + "\r\nUSBVID=FFFE\r\n");
        home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\n");
    }

    // Runs the program to its end; its exit code, or -1 when it crashed or did not end.
    int run() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVOR_HOME"), QString::fromStdString(home.path()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(settings.path()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KELVOR_PROGRAM), {});
        if (!process.waitForFinished(kRunMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::string records() const { return testsupport::TempFolder::read(home.file("DLStatus.txt")); }

    testsupport::TempFolder home;
    testsupport::TempFolder settings;
    testsupport::TempFolder runtime;
};

TEST_F(KelvorProgram, AnAutomaticStartWithoutAFileRecordsItAndEnds) {
    EXPECT_EQ(run(), 2); // the command file could not be opened
    EXPECT_NE(records().find("File:                Invalid or missing File\r\n"), std::string::npos) << records();
}

TEST_F(KelvorProgram, AnAutomaticRunWithoutAPrinterEndsAsAMissingPort) {
    home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\nFILE, main.txt\r\n");
    home.write("main.txt", "[HEX] 1B 40\r\n");
    EXPECT_EQ(run(), 3);
    EXPECT_NE(records().find("Download Fail"), std::string::npos) << records();
}

// Each program keeps its own lock: a running download tool does not stop the lean one.
TEST_F(KelvorProgram, ASecondInstanceEndsWithoutDoingAnything) {
    const InstanceLock other(runtime.file("tarvik.lock"));
    ASSERT_FALSE(other.otherInstanceRuns());
    EXPECT_EQ(run(), 2); // it ran: without a file to run
    EXPECT_TRUE(std::filesystem::exists(home.file("DLStatus.txt")));
    std::filesystem::remove(home.file("DLStatus.txt"));

    const InstanceLock running(runtime.file("kelvor.lock"));
    ASSERT_FALSE(running.otherInstanceRuns());
    // Its automatic run is a job it does not do: it fails it.
    EXPECT_EQ(run(), static_cast<int>(RunExit::AlreadyRunning));
    EXPECT_FALSE(std::filesystem::exists(home.file("DLStatus.txt")));
}

} // namespace
