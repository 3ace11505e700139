#include "app/HelpTopics.h"

#include "base/options/TOVOptions.h"
#include "vcl/UiServices.h"

namespace ov {

std::string HelpContextAddress(int32_t context)
{
    return GlobalOptions.ProgramFolder + "Help/" + std::to_string(context) + ".html";
}

bool ShowHelpContext(int32_t context)
{
    return vcl::UiServices().OpenUrl(HelpContextAddress(context));
}

} // namespace ov
