#include "form1.h"

#include "win32.h"

// The command line is not read, and nothing is stored: the window is all.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    zappomat::Form1 form;
    form.Show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
