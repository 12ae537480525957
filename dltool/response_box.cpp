#include "dltool/response_box.h"

#include "dltool/dl_globals.h"
#include "dltool/dl_windows.h"

void ClearResponseBox() {
    ResponseText.clear();
    ShowResponseBox();
}

void ShowResponseBox() {
    if (MainForm)
        MainForm->SetTxtResponse(ResponseText);
}
