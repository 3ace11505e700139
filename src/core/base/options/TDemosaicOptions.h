/*
 * Keeps the choices for turning a colour sensor's raw frame into a balanced colour image. The row
 * list is the single source for the member declarations and for the table behind Fields(). The
 * object does no image work itself: it carries numbers and switches that other code reads. As the
 * class declares no copy operations of its own, a copy takes over all the fields and can then be
 * changed without touching the first object.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section DemosaicOptions of the options file, one row per field in key order.
#define OV_DEMOSAIC_OPTIONS_FIELDS(FIELD)                                                                    \
    FIELD(int32_t, BayerCode, 3)                                                                             \
    FIELD(double, UserMulR, 1.0)                                                                             \
    FIELD(double, UserMulG, 1.0)                                                                             \
    FIELD(double, UserMulB, 1.0)                                                                             \
    FIELD(double, UserBiasR, 0.0)                                                                            \
    FIELD(double, UserBiasG, 0.0)                                                                            \
    FIELD(double, UserBiasB, 0.0)                                                                            \
    FIELD(double, Saturation, 20.0)                                                                          \
    FIELD(double, HotPixels, 0.0)                                                                            \
    FIELD(int32_t, DemosaicAlgorithm, 0)                                                                     \
    FIELD(int32_t, WBAlgorithm, 0)                                                                           \
    FIELD(int32_t, BiasAlgorithm, 0)                                                                         \
    FIELD(int32_t, TrOffX, 0)                                                                                \
    FIELD(int32_t, TrOffY, 0)                                                                                \
    FIELD(int32_t, TrEnable, 0)                                                                              \
    FIELD(bool, PostBalance, false)                                                                          \
    FIELD(bool, PostCurves, false)                                                                           \
    FIELD(bool, PostFringes, false)

// Colour sensors: the filter pattern, white balance and bias, and what follows demosaicing. Demosaic set-up
// files hold one such section of their own.
class TDemosaicOptions
{
public:
    // Names the class as text, separately from the section name in the options file, which has no
    // leading T.
    static constexpr std::string_view ClassName = "TDemosaicOptions";
    // The multipliers start at 1.0 and the biases at 0.0, values that leave a sample unchanged
    // when it is multiplied and offset: 500 * 1.0 + 0.0 is still 500. TrEnable is an int32_t,
    // unlike the three bool Post switches, so its row type also decides the type of its table
    // entry.
    OV_DEMOSAIC_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TDemosaicOptions>> Fields();
};

} // namespace ov
