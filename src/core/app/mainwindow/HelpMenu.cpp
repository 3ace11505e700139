#include "app/mainwindow/HelpMenu.h"

#include "app/startup/SplashSteps.h"
#include "base/options/TOVOptions.h"
#include "platform/FileServices.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <string>

namespace ov {

void OpenPdfManual()
{
    const std::string file = GlobalOptions.ProgramFolder + HelpFilePdf;
    const std::string title = Translate("PDF manual");
    if (!platform::FileExists(file)) {
        vcl::ShowErrorBox(title, "PDF manual not found");
        return;
    }
    // The file goes to the desktop's opener as a document, never to a shell.
    if (!vcl::UiServices().OpenUrl(file)) vcl::ShowErrorBox(title, "PDF reader not found");
}

void OpenWebSite(bool mirror)
{
    vcl::UiServices().OpenUrl(std::string(mirror ? kProductWebSiteMirror : kProductWebSite));
}

} // namespace ov
