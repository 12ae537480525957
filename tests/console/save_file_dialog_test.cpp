/*
 * Checks the save-file dialog. The fixture points PELCOR_HOME at a temporary folder and builds the
 * dialog around the fixture's ConfigSaveFile, into which it writes the chosen name. Its askReplace
 * is replaced by a lambda, so no message box opens. Most tests set the typed name, call
 * btnExit_Click directly and then read ConfigSaveFile, result(), the questions asked and the
 * console lines. The last test goes through AskConfigSaveFile and acts on the modal dialog once
 * its event loop is running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "console/file_lists.h"
#include "console/save_file_dialog.h"
#include "platform/paths.h"
#include "script/engine_pass.h"
#include "tests/console/qt_printing.h"
#include "tests/support/fake_status_list.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using testsupport::CapturedConsole;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// The dialog in a program folder of its own; the replace question is answered from a list.
class SaveFileDialogTest : public ::testing::Test {
protected:
    // The program name is set before the dialog is built, so that the dialog sees this program
    // folder from the start.
    SaveFileDialogTest() : home_("PELCOR_HOME", home.path()) {
        platform::Paths::setProgramName("pelcor");
        dialog = std::make_unique<frmFileName>(ConfigSaveFile);
        // Each question is recorded, and the front answer is used up first; once the list is empty
        // every further question gets Cancel, so a test that gives no answers can't replace a
        // file.
        dialog->askReplace = [this](const QString& question) {
            questions.push_back(question);
            if (answers.empty())
                return QMessageBox::Cancel;
            const QMessageBox::StandardButton answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }

    // This has to come before home_, because home_'s initializer reads home.path() and members are
    // built in the order they are declared.
    TempFolder home;
    ScopedEnv home_;
    CapturedConsole console;
    std::string ConfigSaveFile = "earlier.txt";
    std::unique_ptr<frmFileName> dialog;
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<QString> questions;
};

} // namespace

TEST_F(SaveFileDialogTest, ExitCompletesTheTypedName) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("File Selection"));
    struct Case {
        std::string typed;
        std::string saved;
    };
    // A bare name goes into the program folder. A name without an extension gets ".txt", and one
    // that already has an extension keeps it. An absolute path keeps its folder, including a
    // backslash path, which stays as typed.
    const Case cases[] = {
        {"report", home.file("report.txt")},
        {"report.log", home.file("report.log")},
        {home.path() + "/out/list.log", home.path() + "/out/list.log"},
        {home.path() + "/out/list", home.path() + "/out/list.txt"},
        {"C:\\out\\list", "C:\\out\\list.txt"},
        // A point in a folder name is no extension of the file.
        {home.path() + "/v1.2/list", home.path() + "/v1.2/list.txt"},
    };
    for (const Case& c : cases) {
        // The result is reset before each press, so an Accepted result can only come from this
        // press.
        dialog->setResult(QDialog::Rejected);
        dialog->txtFileName->setText(QString::fromStdString(c.typed));
        dialog->btnExit_Click();
        EXPECT_EQ(ConfigSaveFile, c.saved) << c.typed;
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.typed;
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(console.list.items.empty());
}

TEST_F(SaveFileDialogTest, AFolderChosenInTheListsBecomesATextFile) {
    const std::string reports = home.file("reports");
    home.write("reports/old.txt", "old");
    home.write("reports/LOUD.TXT", "x");
    home.write("reports/image.bmp", "x");

    // Only the two .txt files are listed, with any case of the extension; image.bmp is left out.
    dialog->DirSelect->setPath(QString::fromStdString(reports));
    EXPECT_EQ(dialog->txtFileName->text(), QString::fromStdString(reports));
    EXPECT_EQ(dialog->filSelect->count(), 2);
    EXPECT_EQ(dialog->filSelect->item(0)->text(), QStringLiteral("LOUD.TXT"));
    EXPECT_EQ(dialog->filSelect->item(1)->text(), QStringLiteral("old.txt"));

    dialog->btnExit_Click();
    EXPECT_EQ(ConfigSaveFile, reports + ".txt");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    dialog->filSelect->setCurrentRow(1);
    dialog->filSelect_Click();
    EXPECT_EQ(dialog->txtFileName->text(), QString::fromStdString(reports + "/old.txt"));
}

TEST_F(SaveFileDialogTest, AnExistingFileIsReplacedOnlyOnYes) {
    const std::string old = home.write("report.txt", "old lines\r\n");
    dialog->txtFileName->setText(QStringLiteral("report"));
    // The answers are taken in order: No, then Cancel, then Yes.
    answers = {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes};

    for (int press = 1; press <= 2; ++press) {
        dialog->btnExit_Click();
        EXPECT_EQ(questions.size(), static_cast<size_t>(press));
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(TempFolder::read(old), "old lines\r\n");
        // The name is taken before the question, so it holds even when the file is kept.
        EXPECT_EQ(ConfigSaveFile, old);
    }
    // Only the third press, answered Yes, removes the old file and accepts the dialog.
    dialog->btnExit_Click();
    EXPECT_EQ(questions.back(), QStringLiteral("Replace existing file?"));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SaveFileDialogTest, ANameThatNamesAFolderIsRefusedAndTheFolderKept) {
    home.write("kept.d/inside.txt", "x");
    dialog->txtFileName->setText(QString::fromStdString(home.file("kept.d")));
    dialog->setResult(QDialog::Rejected);
    dialog->btnExit_Click();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(std::filesystem::exists(home.file("kept.d/inside.txt")));
    EXPECT_EQ(ConfigSaveFile, "earlier.txt");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // The message may reach the console in several pieces, so they are joined before the check.
    std::string shown;
    for (const std::string& piece : console.list.items)
        shown += piece;
    EXPECT_EQ(shown, "Invalid File Name - " + home.file("kept.d") + " is a folder");
}

TEST(SaveFileDialog, ClosedByItsCloseBoxKeepsTheEarlierName) {
    TempFolder home;
    const ScopedEnv env("PELCOR_HOME", home.path());
    platform::Paths::setProgramName("pelcor");
    struct Case {
        bool exit;
        bool accepted;
        std::string saved;
    };
    const Case cases[] = {{false, false, "earlier.txt"}, {true, true, home.file("out.txt")}};
    for (const Case& c : cases) {
        std::string ConfigSaveFile = "earlier.txt";
        bool heldWhileOpen = false;
        // The zero-delay timer fires inside the modal loop of AskConfigSaveFile, once the dialog
        // is the active modal widget. An ASSERT there leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<frmFileName*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            heldWhileOpen = !EngineFree();
            dialog->txtFileName->setText(QStringLiteral("out"));
            if (c.exit)
                dialog->btnExit->click();
            else
                dialog->close();
        });
        EXPECT_EQ(AskConfigSaveFile(ConfigSaveFile), c.accepted);
        EXPECT_EQ(ConfigSaveFile, c.saved);
        // The engine is held while the dialog is open and is free again afterwards, whichever way
        // the dialog was closed.
        EXPECT_TRUE(heldWhileOpen);
        EXPECT_TRUE(EngineFree());
    }
}
