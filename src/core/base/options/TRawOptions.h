/*
 * Declares the settings for reading raw files as one row list of type, name and default. The class
 * turns the rows into members and the source file turns them into the table behind Fields(), which
 * keeps the two in step. A new object has Enabled off and already holds a complete set of values:
 * 640 by 480, DimHeader 0, EndianPC and UnsignedValues on.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section RawOptions of the options file, one row per field in key order.
#define OV_RAW_OPTIONS_FIELDS(FIELD)                                                                         \
    FIELD(std::string, FileExt, "*.raw")                                                                     \
    FIELD(int32_t, ImageKind, 0)                                                                             \
    FIELD(int32_t, BitsKind, 1)                                                                              \
    FIELD(int32_t, DimX, 640)                                                                                \
    FIELD(int32_t, DimY, 480)                                                                                \
    FIELD(int32_t, DimHeader, 0)                                                                             \
    FIELD(bool, Enabled, false)                                                                              \
    FIELD(bool, EndianPC, true)                                                                              \
    FIELD(bool, UnsignedValues, true)                                                                        \
    FIELD(bool, Priority, false)                                                                             \
    FIELD(bool, YFlipped, false)

// The custom reader of headerless raw files.
class TRawOptions
{
public:
    static constexpr std::string_view ClassName = "TRawOptions";
    // The rows become members in list order, which is also their order of construction; moving a
    // row changes the object's layout as well as the key order.
    OV_RAW_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TRawOptions>> Fields();
};

} // namespace ov
