/*
 * Declares the stored preprocessing settings through one row list that gives each field's type,
 * name and default. The class expands the list into its data members, and the source file hands
 * the same list to the macro that supplies Fields(), so a row added or removed here changes both
 * together.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section PreprocessingOptions of the options file, one row per field in key order.
#define OV_PREPROCESSING_OPTIONS_FIELDS(FIELD)                                                               \
    FIELD(int32_t, LastFilter, 0)                                                                            \
    FIELD(int32_t, ThreeMode, 0)                                                                             \
    FIELD(int32_t, LayoutModeNormal, 1)                                                                      \
    FIELD(int32_t, LayoutModePreview, 1)                                                                     \
    FIELD(int32_t, DefectMapMode, 0)                                                                         \
    FIELD(bool, FractionalAlign, true)                                                                       \
    FIELD(bool, BiggerPreview, false)                                                                        \
    FIELD(std::string, DefectMap, "")

// The preprocessing window.
class TPreprocessingOptions
{
public:
    // A separate literal that does not follow a renaming of the class.
    static constexpr std::string_view ClassName = "TPreprocessingOptions";
    // Expands to public members, so other code can read and write them directly.
    OV_PREPROCESSING_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TPreprocessingOptions>> Fields();
};

} // namespace ov
