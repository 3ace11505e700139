/*
 * Holds the file patterns and the conversion switches used for raw camera files. The row list
 * generates the members and the table behind Fields(), and the object itself opens or converts
 * nothing.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section DslrOptions of the options file, one row per field in key order.
#define OV_DSLR_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(std::string, FileExtensions, "*.crw;*.cr2;*.cr3;*.nef;*.orf;*.dng;*.arw;*.rw2;*.raf")              \
    FIELD(bool, DCColorSynthesis, false)                                                                     \
    FIELD(bool, Binning2x2, false)                                                                           \
    FIELD(bool, HQInterpolation, false)                                                                      \
    FIELD(bool, CameraWB, true)                                                                              \
    FIELD(bool, SoftwareWB, false)

// Raw files of digital cameras.
class TDslrOptions
{
public:
    static constexpr std::string_view ClassName = "TDslrOptions";
    // FileExtensions is one string of nine patterns joined by semicolons, with none at the end, so
    // a further pattern is added as ";*.ext". CameraWB and SoftwareWB are independent members:
    // setting one does not clear the other.
    OV_DSLR_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TDslrOptions>> Fields();
};

} // namespace ov
