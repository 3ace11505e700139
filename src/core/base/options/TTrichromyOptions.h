#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section TrichromyOptions of the options file, one row per field in key order.
#define OV_TRICHROMY_OPTIONS_FIELDS(FIELD)                                                                   \
    FIELD(double, UserMulR, 1.0)                                                                             \
    FIELD(double, UserMulG, 1.0)                                                                             \
    FIELD(double, UserMulB, 1.0)                                                                             \
    FIELD(double, UserBiasR, 0.0)                                                                            \
    FIELD(double, UserBiasG, 0.0)                                                                            \
    FIELD(double, UserBiasB, 0.0)

// Channel multipliers and biases of the colour composition dialog.
class TTrichromyOptions
{
public:
    static constexpr std::string_view ClassName = "TTrichromyOptions";
    OV_TRICHROMY_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TTrichromyOptions>> Fields();
};

} // namespace ov
