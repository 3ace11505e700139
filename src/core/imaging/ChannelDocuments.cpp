/*
 * Builds mono documents from the colour planes of an open document. A blank document of the same
 * size first receives the image's information, history and a suffixed name, then its main plane is
 * filled with a copied channel, a half sum of two channels or the luminance. Green is the image's
 * main plane, so it is read from there while red and blue come through their accessors.
 */
#include "imaging/ChannelDocuments.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/uAstroDoc.h"

#include <string>

namespace ov {

namespace {

// A mono document of the document's size with its image's information and
// history, named with Suffix and ".fit" in place of the extension; null when
// its image cannot be had.
std::unique_ptr<TAstroDocument> NewChannelDocument(const TAstroDocument& document, const char* suffix)
{
    const TAImage& image = *document.Image;
    std::unique_ptr<TAstroDocument> result =
        TAstroDocument::CreateBlank(image.Width(), image.Height(), false, false);
    if (!result) return nullptr;
    image.CopyInfoTo(*result->Image, true, true, false);
    image.CopyHistoryTo(*result->Image);
    result->SetFilePath(std::string(ExtractFilePath(document.FilePath)) +
                        document.FileNameWithExt(std::string(suffix) + ".fit"));
    return result;
}

// Dest = 0.5 A + 0.5 B.
void HalfSum(TBWImage& dest, const TBWImage& a, const TBWImage& b)
{
    // The mix works on dest in place, so dest has to hold A before B is mixed in.
    a.CopyDataTo(dest);
    dest.MixImage(b, 0.5, 0.5);
}

} // namespace

int32_t SplitChannels(const TAstroDocument& document, std::array<std::unique_ptr<TAstroDocument>, 3>& out,
                      bool cmy)
{
    static constexpr const char* kRgbSuffixes[3] = {"_R", "_G", "_B"};
    static constexpr const char* kCmySuffixes[3] = {"_M", "_Y", "_C"};
    // Built aside so that out receives its documents only once all three exist; on failure those
    // made here free themselves and out is emptied.
    std::array<std::unique_ptr<TAstroDocument>, 3> made;
    for (size_t i = 0; i < 3; ++i) {
        made[i] = NewChannelDocument(document, cmy ? kCmySuffixes[i] : kRgbSuffixes[i]);
        if (!made[i]) {
            for (auto& d : out)
                d.reset();
            return 0;
        }
    }
    const TAImage& image = *document.Image;
    const TBWImage& red = image.RedPlane();
    const TBWImage& blue = image.BluePlane();
    if (cmy) {
        HalfSum(*made[0]->Image->Main, red, blue);
        HalfSum(*made[1]->Image->Main, *image.Main, red);
        HalfSum(*made[2]->Image->Main, blue, *image.Main);
        // Half sums bring in new fractions, as 100 and 51 giving 75.5; the plain copies in the
        // other branch do not.
        for (auto& d : made)
            d->Image->RoundValues();
    } else {
        red.CopyDataTo(*made[0]->Image->Main);
        image.Main->CopyDataTo(*made[1]->Image->Main);
        blue.CopyDataTo(*made[2]->Image->Main);
    }
    out = std::move(made);
    return 1;
}

int32_t ExtractChannel(const TAstroDocument& document, std::unique_ptr<TAstroDocument>& out, int32_t channel)
{
    static constexpr const char* kSuffixes[4] = {"_L", "_R", "_G", "_B"};
    // A channel outside 1 .. 3 becomes 0, which keeps the suffix index in range and leads to the
    // luminance case.
    const int32_t kind = channel >= 1 && channel <= 3 ? channel : 0;
    out = NewChannelDocument(document, kSuffixes[kind]);
    if (!out) return 0;
    const TAImage& image = *document.Image;
    TBWImage& dest = *out->Image->Main;
    switch (kind) {
    case 1:
        image.RedPlane().CopyDataTo(dest);
        break;
    case 2:
        image.Main->CopyDataTo(dest);
        break;
    case 3:
        image.BluePlane().CopyDataTo(dest);
        break;
    default: {
        const TBWImage& main = *image.Main;
        const TBWImage& red = image.RedPlane();
        const TBWImage& blue = image.BluePlane();
        // One index runs through all four planes, which works because dest was created with the
        // image's width and height.
        for (int32_t i = 0; i < dest.Count; ++i)
            dest.Data[i] = static_cast<float>(TAImage::GrayOf(main.Data[i], red.Data[i], blue.Data[i]));
        break;
    }
    }
    out->Image->RoundValues();
    return 1;
}

} // namespace ov
