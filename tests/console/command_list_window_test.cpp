/*
 * Exercises the command-list editor window frmConfigMaint against a real file in a temporary
 * folder. It checks that entries load into its list, that a picked entry fills the edit boxes, and
 * that replace, append, insert and delete are written back to the file and the list is reloaded.
 * Load faults and refused edits appear as lines in the status list. The last test opens the editor
 * through ShowCommandListEditor and uses a zero-delay timer, which fires inside the modal loop, to
 * inspect the dialog and close it.
 */
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "console/command_list_window.h"
#include "script/engine_pass.h"
#include "tests/console/qt_printing.h"
#include "tests/support/temp_folder.h"

using testsupport::TempFolder;

namespace {

// Three entries in "description, command, count" form; entry 2 holds the single byte 0xE9 in both
// description and command, so the tests can check it appears as é in the list and is written back
// as that same byte.
const std::string kFile =
    "[Configure]\r\n"
    "NumConfig=3\r\n"
    "CA1=Reset, 1B 40, 0\r\n"
    "CA2=Caf\xe9 sign, \"Caf\xe9\", 0\r\n"
    "CA3=Status, 10 04 01, 1\r\n";

// Collects every row's text in order so a whole list can be compared in one assertion.
QStringList items(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Returns the bottom row, the newest status line, or an empty string when there are no lines, so
// it never indexes an empty list.
QString lastStatus(const frmConfigMaint& window) {
    const QListWidget& list = *window.lstConfigStatus;
    return list.count() ? list.item(list.count() - 1)->text() : QString();
}

// Fills the three edit boxes as a user would before pressing an edit button; the count goes in as
// text, the form the box holds.
void type(frmConfigMaint& window, const QString& description, const QString& command,
          const QString& count) {
    window.txtDescription->setText(description);
    window.txtCommand->setText(command);
    window.txtInCount->setText(count);
}

} // namespace

TEST(CommandListWindow, ShowsTheListAndFillsTheBoxesFromAPickedEntry) {
    TempFolder folder;
    frmConfigMaint window(folder.write("cmds.ini", kFile));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Configuration Commands Maintenance"));
    EXPECT_EQ(items(*window.lstConfigCmds),
              (QStringList{QStringLiteral("Reset"), QStringLiteral("Caf\u00e9 sign"),
                           QStringLiteral("Status")}));
    EXPECT_EQ(window.lstConfigCmds->currentRow(), 0);
    // A current row at load does not fill the boxes; only a later change of row does, as the
    // setCurrentRow(1) below shows without any click.
    EXPECT_TRUE(window.txtDescription->text().isEmpty());
    EXPECT_EQ(window.lstConfigStatus->count(), 0);

    window.lstConfigCmds->setCurrentRow(1);
    EXPECT_EQ(window.txtDescription->text(), QStringLiteral("Caf\u00e9 sign"));
    EXPECT_EQ(window.txtCommand->text(), QStringLiteral("\"Caf\u00e9\""));
    EXPECT_EQ(window.txtInCount->text(), QStringLiteral("0"));

    // Clear empties description and command but puts "0" back in the count box rather than leaving
    // it blank.
    window.btnClear_Click();
    EXPECT_EQ(window.txtDescription->text(), QString());
    EXPECT_EQ(window.txtCommand->text(), QString());
    EXPECT_EQ(window.txtInCount->text(), QStringLiteral("0"));
}

TEST(CommandListWindow, EditsAreWrittenAndTheListLoadedAgain) {
    TempFolder folder;
    const std::string path = folder.write("cmds.ini", kFile);
    frmConfigMaint window(path);

    // Replace the entry with the Latin-1 text: the file gets its bytes back as they were typed.
    window.lstConfigCmds->setCurrentRow(1);
    type(window, QStringLiteral("Caf\u00e9 sign"), QStringLiteral("\"Caf\u00e9!\""),
         QStringLiteral("0"));
    // The search runs on the raw file bytes, so it checks that é went back to the file as the one
    // byte 0xE9.
    window.btnReplace_Click();
    EXPECT_NE(TempFolder::read(path).find("CA2=Caf\xe9 sign, \"Caf\xe9!\", 0\r\n"),
              std::string::npos);
    EXPECT_EQ(lastStatus(window), QStringLiteral("Key successfully replaced"));
    // After every edit the first entry is selected and the boxes keep what was typed.
    EXPECT_EQ(window.lstConfigCmds->currentRow(), 0);
    EXPECT_EQ(window.txtCommand->text(), QStringLiteral("\"Caf\u00e9!\""));

    type(window, QStringLiteral("Cut"), QStringLiteral("1D 56 00"), QStringLiteral("0"));
    // Append adds after the last entry, so the new description ends the list.
    window.btnAppend_Click();
    EXPECT_EQ(items(*window.lstConfigCmds).last(), QStringLiteral("Cut"));
    EXPECT_EQ(lastStatus(window), QStringLiteral("Key successfully appended"));

    window.lstConfigCmds->setCurrentRow(2);
    type(window, QStringLiteral("Feed"), QStringLiteral("1B 64 03"), QStringLiteral("0"));
    // Insert places the new entry before the selected row 2, moving "Status" and "Cut" down one
    // place each.
    window.btnInsert_Click();
    EXPECT_EQ(items(*window.lstConfigCmds),
              (QStringList{QStringLiteral("Reset"), QStringLiteral("Caf\u00e9 sign"),
                           QStringLiteral("Feed"), QStringLiteral("Status"),
                           QStringLiteral("Cut")}));
    EXPECT_EQ(lastStatus(window), QStringLiteral("Key successfully Inserted"));

    window.lstConfigCmds->setCurrentRow(0);
    // Deleting row 0 moves every remaining entry up one row.
    window.btnDelete_Click();
    EXPECT_EQ(items(*window.lstConfigCmds).first(), QStringLiteral("Caf\u00e9 sign"));
    EXPECT_EQ(lastStatus(window), QStringLiteral("Key successfully removed"));

    // A refused edit shows why and leaves list and file as they were.
    const std::string before = TempFolder::read(path);
    // "4G" is not a hex pair, so the command string fails to parse and the append is refused
    // before the file is written.
    type(window, QStringLiteral("Bad"), QStringLiteral("1B 4G"), QStringLiteral("0"));
    window.btnAppend_Click();
    EXPECT_EQ(lastStatus(window), QStringLiteral("Invalid Command String"));
    EXPECT_EQ(TempFolder::read(path), before);
    // Four entries: the original three, plus one append and one insert, minus one delete.
    EXPECT_EQ(window.lstConfigCmds->count(), 4);

    // The status list shows its newest line with nothing selected.
    EXPECT_EQ(window.lstConfigStatus->count(), 5);
    EXPECT_TRUE(window.lstConfigStatus->selectedItems().isEmpty());
}

TEST(CommandListWindow, LoadFaultsShowInTheStatusList) {
    TempFolder folder;
    // NumConfig claims two entries but only CA1 exists; the window keeps the one it could read and
    // reports the file fault.
    frmConfigMaint window(
        folder.write("cmds.ini", "[Configure]\r\nNumConfig=2\r\nCA1=Reset, 1B 40, 0\r\n"));
    EXPECT_EQ(items(*window.lstConfigCmds), QStringList{QStringLiteral("Reset")});
    EXPECT_EQ(lastStatus(window), QStringLiteral("Configuration File Error"));
}

// ShowCommandListEditor does not return until the editor closes, so the checks run from a timer
// inside its modal loop; the ASSERT_NE there only ends the lambda, since gtest fatal assertions
// return from the enclosing function.
TEST(CommandListWindow, OpensModallyAndHoldsTheEngineUntilOk) {
    TempFolder folder;
    const std::string path = folder.write("cmds.ini", kFile);
    bool heldWhileOpen = false;
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* editor = dynamic_cast<frmConfigMaint*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // A held engine while the dialog is open, and a free one once OK has closed it, shows the
        // editor takes and gives back the engine.
        heldWhileOpen = !EngineFree();
        shown = items(*editor->lstConfigCmds);
        editor->btnOK->click();
    });
    ShowCommandListEditor(path);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(EngineFree());
}
