#pragma once

// The response box txtResponse. Its text is kept here, in ResponseText: the receive handler
// appends to it byte by byte, "[GET", the data mode and the utility words read it here, and the
// main window is handed the text once per received block, so a long reply costs time in
// proportion to its length.

// Empties ResponseText and the box.
void ClearResponseBox();

// Empties ResponseText; the box follows at the next ShowResponseBox.
void ClearResponseText();

// Shows ResponseText in the box: the box is given what was added since it was last shown, or
// the whole text after ClearResponseText.
void ShowResponseBox();
