#include "app/HelpTopics.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/FileServices.h"
#include "vcl/UiServices.h"

#include <utility>

namespace ov {

namespace {

constexpr const char* ContentsPage = "index.html";

std::function<bool(const std::string&)>& HelpTopicsViewer()
{
    static std::function<bool(const std::string&)> viewer;
    return viewer;
}

bool HelpTopicsShow(const std::string& path)
{
    return HelpTopicsViewer() ? HelpTopicsViewer()(path) : vcl::UiServices().OpenUrl(path);
}

// Opens Page of the help folder. A page that is not there gives way to the
// table of contents; with no contents either, the "ERROR" box names the
// missing page, so a help request is never met by nothing.
bool OpenHelpPage(const std::string& page)
{
    const std::string path = HelpFolder() + page;
    if (platform::FileExists(path)) return HelpTopicsShow(path);
    if (const std::string contents = HelpFolder() + ContentsPage; platform::FileExists(contents))
        return HelpTopicsShow(contents);
    ShowCannotFindFile("ERROR", path);
    return false;
}

} // namespace

std::string HelpFolder()
{
    return GlobalOptions.ProgramFolder + "Help/";
}

void SetHelpViewer(std::function<bool(const std::string& path)> viewer)
{
    HelpTopicsViewer() = std::move(viewer);
}

std::string HelpContextAddress(int32_t context)
{
    return HelpFolder() + std::to_string(context) + ".html";
}

bool ShowHelpContext(int32_t context)
{
    return OpenHelpPage(std::to_string(context) + ".html");
}

bool ShowHelpContents()
{
    return OpenHelpPage(ContentsPage);
}

bool ShowHelpIndex()
{
    return OpenHelpPage("keywords.html");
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
