/*
 * Keeps the star settings as one macro list of type, name and default. The list is expanded twice:
 * in the class body with OV_OPTIONS_MEMBER, and in the .cpp through OV_DEFINE_OPTIONS_FIELDS.
 * Members and field table therefore come from the same rows, and a setting is added, removed or
 * given a new default in a single place. The class adds no logic of its own; it holds plain public
 * values that code elsewhere reads and writes directly.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section StarOptions of the options file, one row per field in key order.
#define OV_STAR_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(int32_t, D_APE, 6)                                                                                 \
    FIELD(int32_t, R_GAP, 2)                                                                                 \
    FIELD(int32_t, R_BKG, 8)                                                                                 \
    FIELD(double, SNGain, 3.5)                                                                               \
    FIELD(double, SNReadout, 0.0)                                                                            \
    FIELD(double, SNDarkCurrent, 0.0)                                                                        \
    FIELD(double, DetectFWMin, 1.2)                                                                          \
    FIELD(double, DetectFWMax, 15.0)                                                                         \
    FIELD(double, DetectSNMin, 1.5)                                                                          \
    FIELD(double, DetectADUMin, 0.0)                                                                         \
    FIELD(double, DetectADUMax, 1000000000.0)                                                                \
    FIELD(double, DetectPSNRMin, 28.0)                                                                       \
    FIELD(bool, IterativeBkg, true)                                                                          \
    FIELD(bool, DrawRingsOnlyZoomed, true)                                                                   \
    FIELD(bool, DrawR2, false)                                                                               \
    FIELD(bool, DrawR3, true)                                                                                \
    FIELD(bool, StarSNFromObservatory, false)                                                                \
    FIELD(bool, FieldXY, true)                                                                               \
    FIELD(bool, FieldRADecDeg, false)                                                                        \
    FIELD(bool, FieldRADecHms, true)                                                                         \
    FIELD(bool, FieldOC, true)                                                                               \
    FIELD(bool, FieldFWHM, true)                                                                             \
    FIELD(bool, FieldSN, true)                                                                               \
    FIELD(bool, FieldPSNR, true)                                                                             \
    FIELD(bool, FieldBV, true)                                                                               \
    FIELD(bool, FieldName, true)                                                                             \
    FIELD(bool, FindDistributed, true)                                                                       \
    FIELD(int32_t, FindCount, 20)                                                                            \
    FIELD(int32_t, MissingKind, 0)                                                                           \
    FIELD(std::string, Database, "StarDatabase.txt")

// Star detection, photometry apertures and the columns of star lists.
class TStarOptions
{
public:
    // The class name as text, fixed at compile time and shared by all objects. It is written by
    // hand, apart from the field list, so renaming the class means changing this literal too.
    static constexpr std::string_view ClassName = "TStarOptions";
    // Declares one public member per row, in row order, which is also the order of initialisation.
    // The limits are separate values and the class does not compare them: FW and ADU have a lower
    // and an upper one (1.2 to 15.0 and 0 to 1000000000), SN and PSNR a lower one only.
    // FieldRADecDeg and FieldRADecHms are likewise independent flags, so both can be on at once.
    OV_STAR_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TStarOptions>> Fields();
};

} // namespace ov
