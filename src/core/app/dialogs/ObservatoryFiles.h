#pragma once

#include <string>

namespace ov {

class TObservatoryOptions;
class TStarOptions;

// Observatory files: an options-style text with the one section
// ObservatoryOptions, one Name=value line per field as in the options file.

// The file filter of the open and save dialogs of observatory files.
inline constexpr const char* kObservatoryFileFilter = "Observatory files, *.txt|*.txt|All files, *.*|*.*";

// Writes Record to Path without the two report header templates, so that
// loading a site never replaces the user's report headers. The text goes
// through a temporary file that then replaces Path; false when it could not
// be written (an older file then keeps its text).
bool SaveObservatoryFile(const std::string& path, const TObservatoryOptions& record);

// Reads the fields Path holds into Record; unknown keys and bad values are
// skipped. A file that cannot be read raises EOrvetica and leaves Record as
// it was.
void ReadObservatoryFile(const std::string& path, TObservatoryOptions& record);

// The record's gain, readout noise and dark current into the star options.
void CopySignalNoiseToStars(const TObservatoryOptions& record, TStarOptions& stars);

} // namespace ov
