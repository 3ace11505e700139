#include "ui/PreconditionBoxes.h"

#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"

namespace ov {

void NeedOneImage(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("One image is required for this operation"));
}

void NeedTwoImages(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("Two images are required for this operation"));
}

void NeedThreeImages(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("Three images are required for this operation"));
}

void NeedCalibration(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("The image is not calibrated"));
}

void NeedStars(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("Please select one or more stars") + " ");
}

void NeedSelection(const std::string& caption)
{
    vcl::ShowInfoBox(caption, Translate("A selection is required for this operation"));
}

} // namespace ov
