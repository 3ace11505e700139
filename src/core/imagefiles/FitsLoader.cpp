#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/ImaFiles.h"

namespace ov {

void LoadFITS(const std::string& fileName, int32_t frameIndex, vcl::TBitmap*, TAImage& image)
{
    FitsLoadImage(image, fileName, frameIndex, GlobalOptions.Files.AllowUnsignedFITS);
    // Row 0 is the bottom row everywhere in the program. The solution read
    // from the header describes the rows as stored, so it turns with them.
    if ((image.LoadStatus & kStatusLoaded) != 0 && GlobalOptions.Files.RowOrderFITS &&
        image.Header.IsTopDown())
        image.FlipVertical(true, false);
}

} // namespace ov
