/*
 * Does nothing while MainForm is null. Empty text still adds one item of two blanks, and any
 * exception sets Abort and shows the trapped error in a message box.
 */
#include "dltool/display.h"

#include <cstdio>

#include "console_line/console_line_writer.h"
#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"
#include "dltool/trapped_error.h"

namespace {
constexpr size_t kPieceLength = 55;
constexpr int kMostItems = 99;
} // namespace

void Display(const std::string& text) {
    if (!MainForm)
        return;
    try {
        StatusList& list = MainForm->lstUtilityStatus();
        if (text.empty()) {
            list.AddItem("  ");
        } else {
            // Text of 120 characters becomes items of 55, 55 and 10.
            for (size_t p = 0; p < text.size(); p += kPieceLength)
                list.AddItem(text.substr(p, kPieceLength));
        }
        // Brings the newest item into view and leaves nothing selected.
        list.SetListIndex(list.ListCount() - 1);
        list.SetListIndex(-1);
        // Trimming from index 0 removes the oldest items until 99 remain.
        while (list.ListCount() > kMostItems)
            list.RemoveItem(0);
        list.Refresh();
    } catch (...) {
        Abort = true;
        MainForm->MsgBox(trappedErrorLine("Display Error ", ": "));
    }
}
