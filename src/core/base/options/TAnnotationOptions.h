/*
 * Holds the settings for annotations made from the atlas, as plain public members that the options
 * file can load and store. The rows of the list macro become the members here and the field table
 * in the .cpp, and the ini templates walk that table without knowing the class. A setting is
 * therefore added or removed by editing one row, while code that uses it reads the member
 * directly.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section AnnotationOptions of the options file, one row per field in key order.
#define OV_ANNOTATION_OPTIONS_FIELDS(FIELD)                                                                  \
    FIELD(int32_t, AtlFigureKind, 0)                                                                         \
    FIELD(int32_t, AtlFigureWidth, 2)                                                                        \
    FIELD(int32_t, AtlFigureTransparency, 0)                                                                 \
    FIELD(int32_t, AtlFigureColor, 14211256)                                                                 \
    FIELD(int32_t, AtlDeepSkyColor, 15257784)                                                                \
    FIELD(int32_t, AtlCometColor, 13684991)                                                                  \
    FIELD(int32_t, AtlAsteroidColor, 10540256)                                                               \
    FIELD(std::string, AtlTextName, "")                                                                      \
    FIELD(int32_t, AtlTextSize, 11)                                                                          \
    FIELD(int32_t, AtlTextStyle, 0)                                                                          \
    FIELD(int32_t, AtlTextPos, 0)                                                                            \
    FIELD(int32_t, AtlTextColor, 14211256)                                                                   \
    FIELD(int32_t, AtlSizePix, 30)                                                                           \
    FIELD(double, AtlSizeMag, 0.0)                                                                           \
    FIELD(bool, AtlDeletePrevious, true)                                                                     \
    FIELD(bool, AtlAsteroids, true)                                                                          \
    FIELD(bool, AtlComets, true)                                                                             \
    FIELD(bool, AtlDeepSky, true)                                                                            \
    FIELD(bool, AtlIndividualColorText, false)                                                               \
    FIELD(bool, AtlIndividualColorFigure, false)

// Annotations made from the atlas: figures, colours and texts.
class TAnnotationOptions
{
public:
    // Gives the section line "[AnnotationOptions]". A changed name would no longer match the
    // section in files already written, and reading would then leave all members at their defaults
    // without a report.
    static constexpr std::string_view ClassName = "TAnnotationOptions";
    // Colours are plain int32_t members, so they stand in the file as decimal numbers, such as
    // "AtlFigureColor=14211256". A line "AtlTextName=" sets an empty text, whereas a missing line
    // leaves the member as it was. For a number, text that does not convert, such as
    // "AtlSizePix=3x", also leaves the member alone, here at 30 in a new object.
    OV_ANNOTATION_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TAnnotationOptions>> Fields();
};

} // namespace ov
