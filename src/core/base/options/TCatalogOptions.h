/*
 * Describes a star catalogue layer as one list of rows, with type, name and starting value in
 * each. The class body expands the list into data members, and the source file passes the same
 * list to OV_DEFINE_OPTIONS_FIELDS for the table behind Fields(). A field that is renamed or
 * retyped in its row therefore changes in both places at once. The members are public and nothing
 * here compares MinMag with MaxMag, so code that assigns them keeps the range in order.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Sections CatalogOptions1 and CatalogOptions2 of the options file, one row per field in key order.
#define OV_CATALOG_OPTIONS_FIELDS(FIELD)                                                                     \
    FIELD(int32_t, FormatID, 0)                                                                              \
    FIELD(std::string, FileDir, "")                                                                          \
    FIELD(std::string, CatDir1, "")                                                                          \
    FIELD(std::string, CatDir2, "")                                                                          \
    FIELD(std::string, CatDir3, "")                                                                          \
    FIELD(std::string, CatDir4, "")                                                                          \
    FIELD(std::string, CatDir5, "")                                                                          \
    FIELD(std::string, CatDir6, "")                                                                          \
    FIELD(double, MinMag, 0.0)                                                                               \
    FIELD(double, MaxMag, 22.0)                                                                              \
    FIELD(double, ProperMotionEpoch, 2025.0)                                                                 \
    FIELD(double, SwitchFOV, 3.0)                                                                            \
    FIELD(int32_t, BandCode, 0)                                                                              \
    FIELD(bool, ShowNonStars, false)

// One star catalogue layer of the atlas. TOVOptions gives its two layers their own format and magnitude
// limits after construction.
class TCatalogOptions
{
public:
    // Views a string literal, so it stays valid for the whole run.
    static constexpr std::string_view ClassName = "TCatalogOptions";
    // The MaxMag row becomes a double member starting at 22.0. CatDir1 to CatDir6 are six separate
    // strings, not an array, so a loop over them needs member pointers or the field table.
    OV_CATALOG_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TCatalogOptions>> Fields();
};

} // namespace ov
