#include "ui/ReplaceQuestion.h"

#include "base/FileNameHelpers.h"
#include "platform/FileServices.h"
#include "ui/Translate.h"
#include "vcl/UiServices.h"

namespace ov {

bool MayReplace(const std::string& chosen, const std::string& written)
{
    if (written == chosen || !platform::FileExists(written)) return true;
    const std::string text = std::string(ExtractFileName(written)) + " " + Translate("already exists.") +
                             "\n" + Translate("Do you want to replace it?");
    return vcl::UiServices().MessageBox(Translate("Confirm"), text, vcl::MB_YESNO | vcl::MB_ICONWARNING) ==
           vcl::IDYES;
}

} // namespace ov
