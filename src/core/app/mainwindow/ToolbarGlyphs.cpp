/*
 * Holds the names of the toolbar glyphs in strip order, where a name's place in the table is its
 * cell number. Both functions read the one table, so the list handed out and the index looked up
 * agree. Inserting, removing or moving a name shifts the cells of others, and the strips have to
 * be drawn again to match.
 */
#include "app/mainwindow/ToolbarGlyphs.h"

#include <algorithm>

namespace ov {

namespace {

// clang-format off
constexpr std::string_view kToolbarGlyphs[] = {
    "Open1",
    "Browse1",
    "PreProcess1",
    "Save16bit1",
    "SaveView1",
    "OptimizeJPEG1",
    "Closeall1",
    "Undo1",
    "Duplicate1",
    "Copy1",
    "PasteAsNew1",
    "Histogram1",
    "Localzoom1",
    "Statistics1",
    "History1",
    "Header1",
    "Stars1",
    "BlinkWindow1",
    "Blink2",
    "Blink3",
    "ZoomPlus",
    "ZoomMinus",
    "FitToWindow1",
    "FitToImage1",
    "Fullscreen1",
    "Toolb6",
    "CameraControl9",
    "Starchartshow1",
    "Guide1",
    "Add1",
    "Subtract1",
    "Divide1",
    "Distance1",
    "Average1",
    "AddOffset1",
    "Multiply2",
    "Formula1",
    "DDP1",
    "HistogramStretch1",
    "LocalHisto1",
    "Highpass1",
    "Lowpass1",
    "Unsharpmask1",
    "Convolution1",
    "Deconvolution1",
    "RemGraAdapt1",
    "HotPixels1",
    "Denoise1",
    "FlipVertical1",
    "FlipHorizontal1",
    "LeftRot1",
    "RightRot1",
    "Resize1",
    "BinPixel2",
    "Crop1",
    "Align1",
    "Coregister1",
    "Mosaic1",
    "DefineMacro1",
    "ApMacro1",
    "Macro11",
    "Macro21",
    "Macro31",
    "Macro41",
    "DefineScript1",
    "ApScript1",
    "FindStars1",
    "Deletestars1",
    "FindCenterPlate1",
    "FindCenterPlate2",
    "Astrometry1",
    "Photometry1",
    "ZoomMode1",
    "ProfileFree1",
    "MaskCreate1",
    "AnnCreate1",
    "AnnHideAll1",
    "DemosaicRGB1",
    "Trichromy1",
    "Balancecolor1",
    "ColorCurves1",
    "Saturation1",
};
// clang-format on

} // namespace

// The span views a static table, so it stays valid to the end.
std::span<const std::string_view> ToolbarGlyphNames()
{
    return kToolbarGlyphs;
}

// Compares whole names with regard to case and stops at the first match: "Undo1" gives 7, "undo1"
// gives -1.
int32_t ToolbarGlyphIndex(std::string_view name)
{
    const auto found = std::find(std::begin(kToolbarGlyphs), std::end(kToolbarGlyphs), name);
    return found == std::end(kToolbarGlyphs) ? -1 : static_cast<int32_t>(found - std::begin(kToolbarGlyphs));
}

} // namespace ov
