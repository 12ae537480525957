/*
 * Appends read-out lines to the configuration window's list, with wrapping, scrolling and
 * trimming.
 */
#include "console/readout/config_list_writer.h"

#include "script/trapped_line.h"

void DisplayConfigLine(ConfigReadOutWindow& window, const std::string& text) {
    try {
        size_t at = 0;
        // A 120-character text adds pieces at 0 and 54; the loop then stops with 12 characters
        // left, which the last add takes.
        for (; text.size() - at > kConfigPieceLength; at += kConfigPieceLength)
            window.AddStatusItem(text.substr(at, kConfigPieceLength));
        window.AddStatusItem(text.empty() ? std::string("  ") : text.substr(at));
        window.SelectStatusItem(window.StatusItemCount() - 1);
        window.SelectStatusItem(-1);
        while (window.StatusItemCount() >= kConfigListLimit)
            window.RemoveStatusItem(0);
    } catch (...) {
        window.ShowMessageBox(trappedLine("Display Error ", ": "));
    }
}
