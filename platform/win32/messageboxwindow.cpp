#include "messageboxwindow.h"

#include "texts.h"
#include "utf16.h"

namespace zappomat {

void MessageBoxWindow::ShowModalMessage(const std::string &utf8)
{
    open = true;
    MessageBoxW(owner, Wide(utf8).c_str(), Wide(MessageTitle).c_str(), MB_OK);
    open = false;
}

} // namespace zappomat
