// The three commands of the menu bar.
#include "app/main_window.h"

#include "app/kankaku_dlg.h"
#include "res/resource.h"
#include "shared/texts.h"

// Sends WM_CLOSE so that leaving takes the same path as the close box: the window procedure
// destroys the window, and its destruction posts the quit message that ends the message loop.
static void LeaveProgram(HWND window) {
    SendMessageA(window, WM_CLOSE, 0, 0);
}

static void ShowVersionBox(HWND window) {
    MessageBoxA(window, kTextVersion, kTitleVersion, MB_OK);
}

// Modal: returns only after KankakuDlgProc calls EndDialog, and that procedure changes
// g_intervalSeconds only when OK is pressed with an accepted entry.
static void OpenIntervalDialog(HWND window) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    DialogBoxParamA(instance, "KANKAKU_OPTDLG", window, KankakuDlgProc, 0);
}

// Menu identifiers other than these three are ignored.
void OnCommand(HWND window, int id) {
    switch (id) {
        case IDM_EXIT: LeaveProgram(window); break;
        case IDM_VERSION: ShowVersionBox(window); break;
        case IDM_KANKAKU: OpenIntervalDialog(window); break;
    }
}
