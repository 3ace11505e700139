#include "app/HelpTopics.h"

#include "base/options/TOVOptions.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

std::string HelpFolder()
{
    return GlobalOptions.ProgramFolder + "Help/";
}

} // namespace

std::string HelpContextAddress(int32_t context)
{
    return HelpFolder() + std::to_string(context) + ".html";
}

bool ShowHelpContext(int32_t context)
{
    return vcl::UiServices().OpenUrl(HelpContextAddress(context));
}

bool ShowHelpContents()
{
    return vcl::UiServices().OpenUrl(HelpFolder() + "index.html");
}

bool ShowHelpIndex()
{
    return vcl::UiServices().OpenUrl(HelpFolder() + "keywords.html");
}

bool HelpHandler(uint16_t command, int64_t data, const std::function<int32_t()>& contextUnderMouse)
{
    if (data == HelpDataIndex) {
        ShowHelpIndex();
        return true;
    }
    if (command != HelpCommandContext) return false;
    int64_t context = data;
    if (context == 0 && contextUnderMouse) context = contextUnderMouse();
    if (context <= 0 || context > INT32_MAX)
        ShowHelpContents();
    else
        ShowHelpContext(static_cast<int32_t>(context));
    return true;
}

} // namespace ov
