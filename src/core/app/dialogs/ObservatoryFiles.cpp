/*
 * Saves one observatory record to a text file of its own, reads it back, and copies its noise
 * figures to the star options. Writing and reading go through the same field routines of the
 * options file, so both sides agree on the keys.
 */
#include "app/dialogs/ObservatoryFiles.h"

#include "base/options/OptionsIni.h"
#include "base/options/TObservatoryOptions.h"
#include "base/options/TStarOptions.h"
#include "platform/TextFileUTF8.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace ov {

bool SaveObservatoryFile(const std::string& path, const TObservatoryOptions& record)
{
    std::vector<std::string> lines;
    IniWriteObjectFields(lines, record, 0);
    // The "=" is part of each prefix, so only these two exact keys go; "MPCReport=" alone would
    // not match the MPCReportAdes line.
    std::erase_if(lines, [](const std::string& line) {
        return line.starts_with("MPCReport=") || line.starts_with("MPCReportAdes=");
    });
    return platform::SaveStringListUTF8(path, lines);
}

void ReadObservatoryFile(const std::string& path, TObservatoryOptions& record)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    if (!lines) throw EOrvetica("Cannot open file \"" + path + "\"");
    IniReadObjectFields(*lines, record, 0);
}

void CopySignalNoiseToStars(const TObservatoryOptions& record, TStarOptions& stars)
{
    stars.SNGain = record.SNGain;
    stars.SNReadout = record.SNReadout;
    stars.SNDarkCurrent = record.SNDarkCurrent;
}

} // namespace ov
