#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/FitsFiles.h"
#include "imagefiles/ImaFiles.h"

#include <optional>

namespace ov {

void LoadFITS(const std::string& fileName, int32_t frameIndex, vcl::TBitmap*, TAImage& image)
{
    std::optional<TBWImage::TMinMax> range;
    FitsLoadImage(image, fileName, frameIndex, GlobalOptions.Files.AllowUnsignedFITS, &range);
    if ((image.LoadStatus & kStatusLoaded) == 0) return;
    // Row 0 is the bottom row everywhere in the program. The solution read
    // from the header describes the rows as stored, so it turns with them.
    if (GlobalOptions.Files.RowOrderFITS && image.Header.IsTopDown()) image.FlipVertical(true, false);
    // The range taken while the planes were read spares the dispatcher its
    // pass over the whole image.
    if (range) {
        image.Minimum = range->Min;
        image.Maximum = range->Max;
        image.AddLoadStatus(kStatusRangeTaken);
    }
}

} // namespace ov
