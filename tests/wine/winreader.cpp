// Reads the desktop as a screen reader on Windows does: the visible
// top-level windows with their class, title, client area and DPI, and
// their child windows with their text. It answers one request a line on
// stdin with one JSON line on stdout, so that a test polls without
// starting a process per look:
//   list                     the windows
//   syscommand HWND CODE     posts WM_SYSCOMMAND, as the caption's buttons do
//   size HWND WIDTH HEIGHT   sets the outer size, as a drag of the frame ends
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Json(const std::wstring &text)
{
    std::string out = "\"";
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f && c != L'"' && c != L'\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::wstring Text(HWND hwnd)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND hwnd)
{
    wchar_t name[256];
    return {name, static_cast<std::size_t>(GetClassNameW(hwnd, name, 256))};
}

std::string Rect(const RECT &r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + ","
           + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "]";
}

// The client area in screen coordinates.
RECT ClientOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

std::string Describe(HWND hwnd)
{
    return "\"hwnd\":" + std::to_string(reinterpret_cast<std::uintptr_t>(hwnd))
           + ",\"class\":" + Json(ClassName(hwnd)) + ",\"text\":" + Json(Text(hwnd))
           + ",\"visible\":" + (IsWindowVisible(hwnd) ? "true" : "false")
           + ",\"enabled\":" + (IsWindowEnabled(hwnd) ? "true" : "false")
           + ",\"client\":" + Rect(ClientOnScreen(hwnd));
}

// EnumWindows hands its caller's pointer over as an integer.
std::vector<std::string> &ListFrom(LPARAM out)
{
    return *reinterpret_cast<std::vector<std::string> *>(out); // NOLINT(performance-no-int-to-ptr)
}

BOOL CALLBACK AddChild(HWND hwnd, LPARAM out)
{
    auto &children = ListFrom(out);
    children.push_back("{" + Describe(hwnd) + "}");
    return TRUE;
}

BOOL CALLBACK AddTopLevel(HWND hwnd, LPARAM out)
{
    if (!IsWindowVisible(hwnd)) {
        return TRUE;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    std::vector<std::string> children;
    EnumChildWindows(hwnd, AddChild, reinterpret_cast<LPARAM>(&children));
    std::string list;
    for (const auto &child : children) {
        list += (list.empty() ? "" : ",") + child;
    }
    auto &windows = ListFrom(out);
    windows.push_back("{" + Describe(hwnd) + ",\"pid\":" + std::to_string(pid) + ",\"outer\":"
                      + Rect(outer) + ",\"dpi\":" + std::to_string(GetDpiForWindow(hwnd))
                      + ",\"iconic\":" + (IsIconic(hwnd) ? "true" : "false") + ",\"children\":["
                      + list + "]}");
    return TRUE;
}

std::string List()
{
    std::vector<std::string> windows;
    EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&windows));
    std::string list;
    for (const auto &window : windows) {
        list += (list.empty() ? "" : ",") + window;
    }
    return "[" + list + "]";
}

// A window as the list names it.
HWND Handle(unsigned long long value)
{
    const auto address = static_cast<std::uintptr_t>(value);
    return reinterpret_cast<HWND>(address); // NOLINT(performance-no-int-to-ptr)
}

std::string Answer(const char *line)
{
    unsigned long long hwnd = 0;
    unsigned code = 0;
    int width = 0;
    int height = 0;
    if (std::string(line) == "list") {
        return List();
    }
    if (std::sscanf(line, "syscommand %llu %x", &hwnd, &code) == 2) {
        return PostMessageW(Handle(hwnd), WM_SYSCOMMAND, code, 0) ? "true" : "false";
    }
    if (std::sscanf(line, "size %llu %d %d", &hwnd, &width, &height) == 3) {
        return SetWindowPos(Handle(hwnd), nullptr, 0, 0, width, height,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? "true"
                   : "false";
    }
    return "null";
}

} // namespace

int main()
{
    // In physical pixels at every scale, as the X server's are.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        std::printf("%s\n", Answer(line).c_str());
        std::fflush(stdout);
    }
    return 0;
}
