/*
 * Gathers the display settings of images as one flat, logic-free object: handling of the area
 * outside the image, grids, markers, thumbnails, blinking, and whether an operation works on a
 * duplicate. One row list drives both the members and the field table behind Fields(), so renaming
 * a row renames the member and its table entry together. TOutsideMode, the one enumeration among
 * numbers, flags and strings, comes in through OptionsField.h.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section ImageOptions of the options file, one row per field in key order.
#define OV_IMAGE_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(TOutsideMode, OutSideMode, TOutsideMode::omConstant)                                               \
    FIELD(double, OutSideValue, 0.0)                                                                         \
    FIELD(double, GridX, 2.0)                                                                                \
    FIELD(double, GridY, 2.0)                                                                                \
    FIELD(double, GridEqu, 4.0)                                                                              \
    FIELD(std::string, MarkerFontName, "Arial")                                                              \
    FIELD(int32_t, MarkerFontSize, 9)                                                                        \
    FIELD(int32_t, MarkerColor, 3184688)                                                                     \
    FIELD(int32_t, MarkerSize, 100)                                                                          \
    FIELD(int32_t, MarkerSaveSize, 100)                                                                      \
    FIELD(int32_t, BlinkTime, 300)                                                                           \
    FIELD(int32_t, ThumbSize, 100)                                                                           \
    FIELD(int32_t, ThumbColor, 13158600)                                                                     \
    FIELD(int32_t, StatisticFields, 0)                                                                       \
    FIELD(int32_t, GridColor, 6863464)                                                                       \
    FIELD(int32_t, MarkerSaveOpacity, 100)                                                                   \
    FIELD(int32_t, MarkerSaveFade, 0)                                                                        \
    FIELD(bool, ThumbTopCorner, true)                                                                        \
    FIELD(bool, DuplicateOneOps, false)                                                                      \
    FIELD(bool, DuplicateTwoOps, false)                                                                      \
    FIELD(bool, DuplicateRotation, false)                                                                    \
    FIELD(bool, DuplicateResizeBinning, true)                                                                \
    FIELD(bool, DuplicateCrop, true)                                                                         \
    FIELD(bool, ZoomFitToImage, false)                                                                       \
    FIELD(bool, SameZoomFullScreen, true)                                                                    \
    FIELD(bool, SameZoomBlink, true)                                                                         \
    FIELD(bool, FractionalAlign, true)                                                                       \
    FIELD(bool, BlinkFractionalAlign, false)                                                                 \
    FIELD(bool, BlinkShowFilenames, false)                                                                   \
    FIELD(bool, LarSekBlackBorder, false)                                                                    \
    FIELD(bool, SunMarker, false)                                                                            \
    FIELD(bool, ScaleMarker, false)                                                                          \
    FIELD(bool, GridMarker, false)                                                                           \
    FIELD(bool, GridCoordinates, false)                                                                      \
    FIELD(bool, MarkerBold, false)                                                                           \
    FIELD(bool, MarkerItalic, false)

// Image windows, marks, grids, thumbnails and where results go.
class TImageOptions
{
public:
    // The text equals the class name, and the class comes under the heading ImageOptions in the
    // options file, without the leading T. Keep the two in step when renaming the class.
    static constexpr std::string_view ClassName = "TImageOptions";
    // Several settings come in pairs that look alike but are independent members. MarkerSize and
    // MarkerSaveSize both start at 100, yet changing one doesn't move the other. FractionalAlign
    // starts on while BlinkFractionalAlign starts off, and SameZoomFullScreen and SameZoomBlink
    // are two switches as well. The Duplicate flags are likewise set per kind of operation: resize
    // or binning and crop start on, while one-image operations, two-image operations and rotation
    // start off. Code that adds a new kind of operation needs its own row rather than borrowing
    // one of these.
    OV_IMAGE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TImageOptions>> Fields();
};

} // namespace ov
