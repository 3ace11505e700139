#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section SoundOptions of the options file, one row per field in key order.
#define OV_SOUND_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(int32_t, ModeEOE, 0)                                                                               \
    FIELD(int32_t, ModeEOS, 0)                                                                               \
    FIELD(int32_t, ModeTA, 0)                                                                                \
    FIELD(int32_t, ModeLGS, 0)                                                                               \
    FIELD(std::string, WavEOE, "")                                                                           \
    FIELD(std::string, WavEOS, "")                                                                           \
    FIELD(std::string, WavTA, "")                                                                            \
    FIELD(std::string, WavLGS, "")

// A sound for each of four events: 0 none, 1 to 4 system sounds, 5 the event's WAV file.
class TSoundOptions
{
public:
    static constexpr std::string_view ClassName = "TSoundOptions";
    OV_SOUND_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TSoundOptions>> Fields();

    // Plays a sound of Kind: 1 to 4 the system's sounds, 5 the file WavFile
    // when it is named and exists (in the background); any other kind, or a
    // missing file, plays nothing and reports nothing.
    static void PlayKind(int32_t kind, const std::string& wavFile);
    // Plays the sound set for Event: 0 end of exposure (ModeEOE, WavEOE), 1
    // end of sequence, 2 end of a slew, 3 guide star lost; other events play
    // nothing.
    void PlayEvent(int32_t event) const;
};

} // namespace ov
