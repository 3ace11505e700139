#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// File names and display texts. Names are UTF-8; positions are character
// (code point) positions counted from 1.

// Text when it has at most MaxLen characters; else, with k = MaxLen / 2 - 1,
// its first k characters, "..." and its last k characters (2k + 3 characters,
// one more than MaxLen when MaxLen is even).
std::string ShortenMiddle(std::string_view text, int32_t maxLen);

// Not empty and free of the characters < > | " \ / : * ?
bool IsValidFileName(std::string_view name);

// Name without blanks and control characters at both ends; when something is
// left, one trailing "." goes and each forbidden character becomes "_".
std::string MakeValidFileName(std::string_view name);

// Removes the FITS endings: first ".fz" or ".FZ", then ".fit", ".fts" or
// ".FIT", then ".fits" (M42.fits.fz becomes M42). Other spellings stay.
void StripFitsExt(std::string& name);

// The extension of the file name, lower-cased (ASCII letters): the text from
// the last "." on, dot included, when that dot lies in the name's last part
// ("/data/M42.FITS" gives ".fits"); empty without one ("/data.d/M42").
std::string LowerCaseFileExt(std::string_view fileName);

// The file name of a path: the text after its last "/" (all of it without one).
std::string_view ExtractFileName(std::string_view path);
// The folder of a path with its trailing "/": the text up to and including
// its last "/" (empty without one).
std::string_view ExtractFilePath(std::string_view path);
// Path with the extension of its file name (from the name's last ".")
// replaced by Ext, which brings its own "."; added when there is none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// A date stamp is a group of 6 or 8 digits after "_" or "-" and before "-",
// "." or "_". Returns the position of its last six digits (a century is not
// part of it), -1 when the name has none: M42_20240105_001.fit gives 7.
int32_t FindDateStampInName(std::string_view name);

// Name with up to two date stamps replaced by "||||||"; a stamp at position 1
// or 2 ends the masking.
std::string MaskDateStamps(std::string_view name);

// Name with its last run of digits (the frame counter) and its date stamps
// replaced by "|", so that the frames of one series share one masked name:
// M42_20240105_001.fit gives M42_20||||||_|||.fit.
std::string MaskNameCounters(std::string_view name);

} // namespace ov
