// Reads and presses a program's windows as a screen reader on Windows
// does, through the window texts of its child windows:
//   reader texts TITLE          the texts of the child windows of the
//                               visible top-level window titled TITLE, one
//                               a line, UTF-8, with \, tab, CR and LF escaped
//   reader press TITLE BUTTON   clicks the button BUTTON of that window
//                               ('&' ignored) as a click on it would
// Exit status 0 if the window (and button) was found, 1 if not, 2 on a
// bad command line.
#include "lineescape.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The enumerations hand their caller's pointer back as an integer.
template <class Pointer> Pointer PointerFrom(LPARAM parameter)
{
    return reinterpret_cast<Pointer>(parameter); // NOLINT(performance-no-int-to-ptr)
}

std::wstring Text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Window titles compare exactly: FindWindowW ignores case, and the
// program's window and its messages differ only in it.
HWND TopLevel(const std::wstring &title)
{
    struct Search {
        const std::wstring *title;
        HWND found = nullptr;
    } search{&title};
    EnumWindows(
        [](HWND window, LPARAM l) -> BOOL {
            auto *s = PointerFrom<Search *>(l);
            if (IsWindowVisible(window) == FALSE || Text(window) != *s->title)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM l) -> BOOL {
            PointerFrom<std::vector<HWND> *>(l)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string Utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring WithoutMnemonic(std::wstring text)
{
    std::erase(text, L'&');
    return text;
}

int Texts(HWND window)
{
    for (const HWND child : Children(window)) {
        const std::string line = bench::Escaped(Utf8(Text(child))) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}

// What the button does when clicked: it tells its dialog by WM_COMMAND.
int Press(HWND window, const std::wstring &button)
{
    for (const HWND child : Children(window))
        if (WithoutMnemonic(Text(child)) == button) {
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED),
                         reinterpret_cast<LPARAM>(child));
            return 0;
        }
    return 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (!(command == L"texts" && argc == 3) && !(command == L"press" && argc == 4))
        return 2;
    const HWND window = TopLevel(argv[2]);
    if (!window)
        return 1;
    return command == L"texts" ? Texts(window) : Press(window, argv[3]);
}
