/*
 * Maps an event number to its own pair of mode and WAV fields, then turns the mode into a beep, a
 * file playback or silence. PlayEvent picks the pair and PlayKind decides, so every mode follows
 * the same rules.
 */
#include "base/options/TSoundOptions.h"

#include "vcl/UiServices.h"

#include <filesystem>
#include <system_error>

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TSoundOptions, OV_SOUND_OPTIONS_FIELDS)

void TSoundOptions::PlayKind(int32_t kind, const std::string& wavFile)
{
    if (kind >= 1 && kind <= 4) {
        vcl::UiServices().Beep();
    } else if (kind == 5 && !wavFile.empty()) {
        // With an error_code, a path that cannot be examined yields false instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(wavFile, ec)) vcl::UiServices().PlaySoundFile(wavFile);
    }
}

void TSoundOptions::PlayEvent(int32_t event) const
{
    switch (event) {
    case 0:
        PlayKind(ModeEOE, WavEOE);
        break;
    case 1:
        PlayKind(ModeEOS, WavEOS);
        break;
    case 2:
        PlayKind(ModeTA, WavTA);
        break;
    case 3:
        PlayKind(ModeLGS, WavLGS);
        break;
    default:
        break;
    }
}

} // namespace ov
