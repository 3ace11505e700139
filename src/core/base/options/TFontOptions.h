#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section FontOptions of the options file, one row per field in key order.
#define OV_FONT_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(std::string, ScriptNameLight, "")                                                                  \
    FIELD(std::string, ScriptNameDark, "")                                                                   \
    FIELD(bool, ScriptBoldLight, false)                                                                      \
    FIELD(bool, ScriptBoldDark, false)                                                                       \
    FIELD(double, ScriptSizeDelta, 0.5)                                                                      \
    FIELD(double, BatchSizeDelta, 0.0)                                                                       \
    FIELD(double, HeaderSizeDelta, 0.0)

// Fonts of the script editor and of text windows.
class TFontOptions
{
public:
    static constexpr std::string_view ClassName = "TFontOptions";
    OV_FONT_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFontOptions>> Fields();
};

} // namespace ov
