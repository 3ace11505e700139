/*
 * Keeps the survey settings as one macro list, expanded into members here and handed to the field
 * definition macro in the .cpp, so that both follow the same rows.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// The fields of TSurveyOptions in declaration order.
#define OV_SURVEY_OPTIONS_FIELDS(FIELD)                                                                      \
    FIELD(std::string, LastCoords, "21 39 51.4 -22 28 25")                                                   \
    FIELD(double, Field, 16.5)                                                                               \
    FIELD(int32_t, Index, 0)                                                                                 \
    FIELD(int32_t, SizeX, 600)                                                                               \
    FIELD(int32_t, SizeY, 400)                                                                               \
    FIELD(int32_t, Format, 0)

// Sky-survey download. Never stored: every run starts from these values.
class TSurveyOptions
{
public:
    static constexpr std::string_view ClassName = "TSurveyOptions";
    // One public member per row. LastCoords is a single text holding right ascension and
    // declination, so whoever reads it has to parse it; the sizes and indices are plain integers
    // without a range check here.
    OV_SURVEY_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TSurveyOptions>> Fields();
};

} // namespace ov
