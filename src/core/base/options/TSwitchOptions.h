#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Sections SwitchOptions and SwitchOptions2 of the options file, one row per field in key order.
#define OV_SWITCH_OPTIONS_FIELDS(FIELD)                                                                      \
    FIELD(std::string, AscomName, "")                                                                        \
    FIELD(int32_t, Protocol, 0)                                                                              \
    FIELD(int32_t, ActiveCount, 8)                                                                           \
    FIELD(int32_t, WindowX, 0)                                                                               \
    FIELD(int32_t, WindowY, 0)                                                                               \
    FIELD(double, ReadEvery, 2.0)                                                                            \
    FIELD(bool, ReadActive, false)                                                                           \
    FIELD(bool, AscomChooser, true)                                                                          \
    FIELD(bool, MultiState, false)                                                                           \
    FIELD(std::string, Name0, "NoName0")                                                                     \
    FIELD(std::string, Name1, "NoName1")                                                                     \
    FIELD(std::string, Name2, "NoName2")                                                                     \
    FIELD(std::string, Name3, "NoName3")                                                                     \
    FIELD(std::string, Name4, "NoName4")                                                                     \
    FIELD(std::string, Name5, "NoName5")                                                                     \
    FIELD(std::string, Name6, "NoName6")                                                                     \
    FIELD(std::string, Name7, "NoName7")                                                                     \
    FIELD(std::string, Name8, "NoName8")                                                                     \
    FIELD(std::string, Name9, "NoName9")                                                                     \
    FIELD(std::string, Name10, "NoName10")                                                                   \
    FIELD(std::string, Name11, "NoName11")                                                                   \
    FIELD(std::string, Name12, "NoName12")                                                                   \
    FIELD(std::string, Name13, "NoName13")                                                                   \
    FIELD(std::string, Name14, "NoName14")                                                                   \
    FIELD(std::string, Name15, "NoName15")                                                                   \
    FIELD(std::string, Thresholds, "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0")

// A switch box: driver, polling, and the names and thresholds of its sixteen switches.
class TSwitchOptions
{
public:
    static constexpr std::string_view ClassName = "TSwitchOptions";
    OV_SWITCH_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TSwitchOptions>> Fields();

    // The name of switch 0 to 15; empty for any other number.
    std::string GetName(int32_t index) const;
    // Names switch 0 to 15; any other number changes nothing.
    void SetName(int32_t index, const std::string& name);

    // With at least 16 entries in Values, reads up to 16 numbers of
    // Thresholds into the first 16 (the rest as 0; the later ones are left
    // alone); a shorter array is set to zeros.
    void GetThresholds(std::span<double> values) const;
    // With at least 16 entries, Thresholds becomes the first 16 values as
    // "0.0 1.5 …" (one decimal, single blanks); a shorter array changes nothing.
    void SetThresholds(std::span<const double> values);
};

} // namespace ov
