#include "dltool/response_box.h"

#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"

namespace {
// How much of ResponseText the box shows, when it shows the start of it.
size_t shownSize = 0;
bool shownIsStart = true;
} // namespace

void ClearResponseBox() {
    ResponseText.clear();
    shownSize = 0;
    shownIsStart = true;
    if (MainForm)
        MainForm->SetTxtResponse("");
}

void ClearResponseText() {
    ResponseText.clear();
    shownIsStart = false;
}

void ShowResponseBox() {
    if (MainForm) {
        if (shownIsStart && shownSize <= ResponseText.size())
            MainForm->AppendTxtResponse(ResponseText.substr(shownSize));
        else
            MainForm->SetTxtResponse(ResponseText);
    }
    shownSize = ResponseText.size();
    shownIsStart = true;
}
