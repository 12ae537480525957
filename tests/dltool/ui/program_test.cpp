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

// The tarvik program itself, run with its program folder, settings store and lock folder in
// temporary folders and no USB printer to be found.
class Program : public ::testing::Test {
protected:
    Program() {
        home.write("devices.ini", "[Devices]\r\nUSBLP=" + home.file("no-printer-*") + "\r\nUSBVID=FFFE\r\n");
        home.write("cfgDlall.txt", "[STA]\r\nMODE, AUTO\r\n");
    }

    // Runs the program to its end; its exit code, or -1 when it crashed or did not end.
    int run() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVIK_HOME"), QString::fromStdString(home.path()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(settings.path()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARVIK_PROGRAM), {});
        if (!process.waitForFinished(kRunMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::string lockPath() const { return runtime.file("tarvik.lock"); }

    testsupport::TempFolder home;
    testsupport::TempFolder settings;
    testsupport::TempFolder runtime;
};

TEST_F(Program, AnAutomaticStartWithoutAFileRecordsItAndEnds) {
    EXPECT_EQ(run(), 2); // the command file could not be opened
    const std::string record = testsupport::TempFolder::read(home.file("DLStatus.txt"));
    EXPECT_NE(record.find("File:                Invalid or missing File\r\n"), std::string::npos) << record;
}

TEST_F(Program, ASecondInstanceEndsWithoutDoingAnything) {
    const InstanceLock running(lockPath());
    ASSERT_FALSE(running.otherInstanceRuns());
    // Its automatic run is a job it does not do: it fails it.
    EXPECT_EQ(run(), static_cast<int>(RunExit::AlreadyRunning));
    EXPECT_FALSE(std::filesystem::exists(home.file("DLStatus.txt")));
}

} // namespace
