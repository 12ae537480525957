#pragma once

// Where the printer panel puts its buttons, in twips from the panel's top. The selected printer's
// button and those before it stack from the top; those after it stack at the bottom of the panel;
// the selected printer's sub-function buttons, each with its label below it, form a column
// right under its button.
struct PrinterPanelMetrics {
    int mainHeight = 0;  // height of a printer button
    int subHeight = 0;   // height of a sub-function button
    int labelHeight = 0; // height of a sub-function label
    int panelHeight = 0; // height of the panel
};

inline constexpr int kPanelTopMargin = 20;
inline constexpr int kPanelBottomMargin = 40;
inline constexpr int kSubFunctionGap = 120;
inline constexpr int kSubLabelGap = 20;

// Printer button `index` of `count` while printer `selected` is selected.
int PrinterButtonTop(int index, int selected, int count, const PrinterPanelMetrics& metrics);

// Sub-function `index` (from 0) of printer `printer`, and its label.
int SubFunctionTop(int printer, int index, const PrinterPanelMetrics& metrics);
int SubFunctionLabelTop(int printer, int index, const PrinterPanelMetrics& metrics);
