/*
 * Computes twip offsets in the printer panel from fixed margins and gaps plus the heights given in
 * the metrics.
 */
#include "console/printer_panel_layout.h"

int PrinterButtonTop(int index, int selected, int count, const PrinterPanelMetrics& metrics) {
    if (index <= selected)
        return kPanelTopMargin + index * metrics.mainHeight;
    // With panelHeight 3000, mainHeight 400 and count 5, the last button (index 4) sits at 3000 -
    // 400 - 40 = 2560, its bottom 40 twips above the panel's.
    return metrics.panelHeight - (count - index) * metrics.mainHeight - kPanelBottomMargin;
}

int SubFunctionTop(int printer, int index, const PrinterPanelMetrics& metrics) {
    const int buttonTop = kPanelTopMargin + printer * metrics.mainHeight;
    return buttonTop + metrics.mainHeight + kSubFunctionGap +
           index * (metrics.subHeight + kSubFunctionGap + metrics.labelHeight);
}

int SubFunctionLabelTop(int printer, int index, const PrinterPanelMetrics& metrics) {
    return SubFunctionTop(printer, index, metrics) + metrics.subHeight + kSubLabelGap;
}
