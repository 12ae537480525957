#pragma once

// The response box txtResponse. Its text is kept here, in ResponseText: the receive handler
// appends to it byte by byte, "[GET", the data mode and the utility words read it here, and the
// main window is handed the text once per received block, so a long reply costs time in
// proportion to its length.

// Empties ResponseText and the box.
void ClearResponseBox();

// Shows ResponseText in the box.
void ShowResponseBox();
