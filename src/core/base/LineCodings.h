#pragma once

#include <string>
#include <string_view>

namespace ov {

// Two codings that keep any text inside one line of a settings or data file.

// Line feed -> "|", carriage return -> "`"; to make room, a "`" of the text
// becomes "'" and a "|" becomes "/". Lossy by design: the decoding cannot
// tell those apostrophes and slashes from the text's own. Settings files,
// the processing history and templates store multi-line texts this way.
std::string EncodeLineBreaks(std::string_view text);

// "`" -> carriage return, "|" -> line feed; nothing else changes.
std::string DecodeLineBreaks(std::string_view text);

// Each character as UTF-16 would hold it: printable ASCII 32..126 except
// "%" unchanged; codes of 256 and above as "%u" and four upper-case hex
// digits (a character beyond U+FFFF as its two surrogates, "%uD83D%uDE00");
// everything else (controls, "%", 127..255) as "%" and two hex digits.
std::string EscapeText(std::string_view text);

// The inverse of EscapeText; a surrogate pair of "%u" groups is joined back
// into one character, a lone surrogate becomes U+FFFD. A group whose digits
// are not hexadecimal, or that the text cuts short, gives "?".
std::string UnescapeText(std::string_view text);

} // namespace ov
