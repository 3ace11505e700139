#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section CameraImageOptions of the options file, one row per field in key order.
#define OV_CAMERA_IMAGE_OPTIONS_FIELDS(FIELD)                                                                \
    FIELD(int32_t, VMode, 0)                                                                                 \
    FIELD(int32_t, VMin, 200)                                                                                \
    FIELD(int32_t, VMax, 2000)                                                                               \
    FIELD(int32_t, VExp, -5)                                                                                 \
    FIELD(int32_t, ZoomLevel, 100)                                                                           \
    FIELD(int32_t, VPalette, 0)                                                                              \
    FIELD(int32_t, FocusVMode, 0)                                                                            \
    FIELD(int32_t, FocusVMin, 100)                                                                           \
    FIELD(int32_t, FocusVMax, 5000)                                                                          \
    FIELD(int32_t, FocusVExp, -5)                                                                            \
    FIELD(int32_t, FocusVPalette, 0)                                                                         \
    FIELD(int32_t, ShowSaturateV1, 55000)                                                                    \
    FIELD(int32_t, ShowSaturateV2, 65000)                                                                    \
    FIELD(int32_t, CutLeft, 0)                                                                               \
    FIELD(int32_t, CutRight, 0)                                                                              \
    FIELD(int32_t, CutDown, 0)                                                                               \
    FIELD(int32_t, CutUp, 0)                                                                                 \
    FIELD(int32_t, BinningIndex, 0)                                                                          \
    FIELD(bool, ShowSaturate, false)                                                                         \
    FIELD(bool, FlipHor, false)                                                                              \
    FIELD(bool, FlipVer, false)                                                                              \
    FIELD(bool, Rotate180, false)                                                                            \
    FIELD(bool, Rotate90, false)                                                                             \
    FIELD(bool, Binning2x2, false)                                                                           \
    FIELD(bool, Binning3x3, false)                                                                           \
    FIELD(bool, Demosaic, false)                                                                             \
    FIELD(bool, CutBorders, false)                                                                           \
    FIELD(bool, Autozoom, true)                                                                              \
    FIELD(bool, BinningSet, false)                                                                           \
    FIELD(bool, BinningAverage, false)

// How camera frames are shown and transformed: display stretch, saturation marks, border cuts, flips and
// software binning.
class TCameraImageOptions
{
public:
    static constexpr std::string_view ClassName = "TCameraImageOptions";
    OV_CAMERA_IMAGE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TCameraImageOptions>> Fields();

    // Frames end up mirrored left to right (FlipHor) or top to bottom
    // (FlipVer); a rotation by 180 degrees mirrors both ways once more.
    bool MirrorX() const;
    bool MirrorY() const;
    // CutBorders is on and some border is cut.
    bool HasBorderCut() const;
    // The software binning factor, BinningIndex + 1. Settings of older runs
    // kept binning in Binning2x2 and Binning3x3: the first call converts them
    // into BinningIndex once (3x3 wins over 2x2) and sets BinningSet.
    int32_t BinningFactor();
};

} // namespace ov
