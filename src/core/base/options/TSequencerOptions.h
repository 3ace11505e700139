/*
 * Declares the stored settings of the sequencer, its target list and the guiding program as one
 * row list of type, name and default. The class expands the rows into members, and the source file
 * passes the same rows to the macro that supplies Fields(), so members and table cannot drift
 * apart. The class holds plain values and checks no ranges or combinations; that is left to the
 * code that uses them.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section SequencerOptions of the options file, one row per field in key order.
#define OV_SEQUENCER_OPTIONS_FIELDS(FIELD)                                                                   \
    FIELD(bool, ShowFocuser, true)                                                                           \
    FIELD(bool, ShowScript, true)                                                                            \
    FIELD(bool, OnlyEvery, false)                                                                            \
    FIELD(bool, TargetAutoCenter, false)                                                                     \
    FIELD(bool, TargetSkipBelow, false)                                                                      \
    FIELD(bool, TargetQueueAscending, false)                                                                 \
    FIELD(bool, GuideSkipOnFail, true)                                                                       \
    FIELD(int32_t, OnlyEveryMinutes, 15)                                                                     \
    FIELD(int32_t, ExecuteIndex, 2)                                                                          \
    FIELD(int32_t, ScriptIndex, 0)                                                                           \
    FIELD(int32_t, TargetSkipAltitude, 10)                                                                   \
    FIELD(int32_t, TargetAutoguideIndex, 0)                                                                  \
    FIELD(std::string, FileName1, "")                                                                        \
    FIELD(std::string, FileName2, "")                                                                        \
    FIELD(std::string, FileName3, "")                                                                        \
    FIELD(double, GuidePHDPixel, 0.8)                                                                        \
    FIELD(double, GuidePHDTime, 5.0)                                                                         \
    FIELD(double, GuidePHDTimeOut, 60.0)

// The sequencer and the target list, and the settling of the external guiding program.
class TSequencerOptions
{
public:
    // Static and constexpr, so it can be read without an object and is not one of the stored rows.
    static constexpr std::string_view ClassName = "TSequencerOptions";
    // A switch and its number are separate members: OnlyEvery starts off while OnlyEveryMinutes
    // already holds 15, and TargetSkipBelow starts off beside a TargetSkipAltitude of 10. Turning
    // a switch off therefore leaves its number as it was.
    OV_SEQUENCER_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TSequencerOptions>> Fields();
};

} // namespace ov
