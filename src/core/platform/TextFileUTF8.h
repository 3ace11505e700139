#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::platform {

// The lines of the text file Name in UTF-8. A leading byte-order mark names
// the encoding (UTF-8, or UTF-16 in either byte order) and is skipped; without
// one the text is UTF-8, and a byte that is not part of a well-formed sequence
// is taken as Latin-1. Lines end at CR, LF or CR LF (a line break at the very
// end adds no empty line). Nothing when the file cannot be read, or when its
// mark names UTF-32 (in either byte order), which no reader takes.
std::optional<std::vector<std::string>> LoadStringListUTF8(const std::string& name);

// The encoding a text file's leading byte-order mark names: UTF-8 with a
// mark or without one, UTF-16 in either byte order, or UTF-32 (in either
// byte order), which no reader takes.
enum class TTextEncoding
{
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32,
};

// The encoding of a text that begins with Head (its first four bytes are
// enough).
TTextEncoding TextEncodingOf(std::string_view head);

// The bytes of a text file in UTF-8, decoded as LoadStringListUTF8 decodes a
// file's; nothing when their mark names UTF-32.
std::optional<std::string> DecodeTextBytes(std::string_view bytes);

// Text (UTF-8) as bytes of Encoding, without a mark: what goes on at the end
// of a file in that encoding. UTF-8 and UTF-32 take the text as it is.
std::string EncodeTextBytes(std::string_view text, TTextEncoding encoding);

// The lines of Text, split as LoadStringListUTF8 splits a file's.
std::vector<std::string> SplitLines(std::string_view text);

// Writes the byte-order mark (unless WithBom is false: the files the program
// writes in its "ANSI code page" are UTF-8 without one) and every line followed
// by CR LF, the last one included. The text goes to a temporary file beside
// Name that then replaces it, so a failed write leaves the old file as it was.
// False on failure.
bool SaveStringListUTF8(const std::string& name, const std::vector<std::string>& list, bool withBom = true);

} // namespace ov::platform
