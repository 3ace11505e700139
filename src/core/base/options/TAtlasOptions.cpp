/*
 * Builds the field table of the atlas settings, copies their display part from one object to
 * another and picks the name of the comet file. The two methods work on the same members that the
 * table reads and writes, so values loaded from the options file count in them without a further
 * step.
 */
#include "base/options/TAtlasOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TAtlasOptions, OV_ATLAS_OPTIONS_FIELDS)

void TAtlasOptions::AssignDisplay(TAtlasOptions& other) const
{
    // The members are copied one by one so that the rest of other, such as its last position,
    // searches and folders, stays as it is. Of the Show fields only ShowVST and ShowBayerLabel
    // belong to the display part. A new row in the list is not copied until it gets a line here.
    other.ShowVST = ShowVST;
    other.ShowBayerLabel = ShowBayerLabel;
    other.StarsColor = StarsColor;
    other.StarsSaturation = StarsSaturation;
    other.StarsHalo = StarsHalo;
    other.ImagesColor = ImagesColor;
    other.ImagesOpacity = ImagesOpacity;
    other.ImagesBlinkColor = ImagesBlinkColor;
    other.ImagesBlinkOpacity = ImagesBlinkOpacity;
    other.ImagesBlinkTime = ImagesBlinkTime;
    other.ImagesColorOnColor = ImagesColorOnColor;
    other.FormatHMS = FormatHMS;
    other.FontName = FontName;
    other.FontSize = FontSize;
    other.FontBold = FontBold;
    other.FontItalic = FontItalic;
    other.FontOutline = FontOutline;
}

std::string TAtlasOptions::CometFileName() const
{
    // This is the bare name: MPCOrbDir is not put before it, and whether the file exists is not
    // checked.
    return MPCSoft00Cmt ? "Soft00Cmt.txt" : "CometEls.txt";
}

} // namespace ov
