/*
 * Loads and saves text files as lists of UTF-8 lines. Loading reads all bytes, lets the byte-order
 * mark choose the decoder and splits the result at its line breaks; any failure on the way gives
 * nullopt, which differs from the empty list of an empty file. Saving joins the lines and writes
 * them through a TReplacingFile. EncodeTextBytes is the way back from UTF-8 to UTF-16 bytes.
 */
#include "platform/TextFileUTF8.h"

#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "platform/ReplacingFile.h"

#include "vcl/Utf8.h"

#include <cerrno>
#include <new>
#include <string_view>
#include <unistd.h>

namespace ov::platform {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";
// The length is given because these marks contain NULs: measured as a C string, the little-endian
// one would shrink to UTF-16's mark and the big-endian one to nothing, which every text starts
// with.
constexpr std::string_view kBomUtf32LE{"\xFF\xFE\0\0", 4};
constexpr std::string_view kBomUtf32BE{"\0\0\xFE\xFF", 4};

bool ReadAll(int fd, std::string& out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            // A signal interrupted the read before any byte arrived; the same read is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

// UTF-32's little-endian mark begins like UTF-16's, so it is tested first.
TTextEncoding TextEncodingOf(std::string_view head)
{
    if (head.starts_with(kBomUtf32LE) || head.starts_with(kBomUtf32BE)) return TTextEncoding::Utf32;
    if (head.starts_with(kBomUtf16LE)) return TTextEncoding::Utf16LE;
    if (head.starts_with(kBomUtf16BE)) return TTextEncoding::Utf16BE;
    return TTextEncoding::Utf8;
}

// UTF-32 is refused: its marks name an encoding no reader of the program
// takes (read as UTF-16 or as bytes, every character would come with NULs).
std::optional<std::string> DecodeTextBytes(std::string_view bytes)
{
    switch (TextEncodingOf(bytes)) {
    case TTextEncoding::Utf32:
        return std::nullopt;
    case TTextEncoding::Utf16LE:
        return Utf8FromUtf16(bytes.substr(kBomUtf16LE.size()), false);
    case TTextEncoding::Utf16BE:
        return Utf8FromUtf16(bytes.substr(kBomUtf16BE.size()), true);
    case TTextEncoding::Utf8:
        break;
    }
    // Removed so that the mark does not become part of the first line.
    if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
    return Utf8FromUtf8OrLatin1(bytes);
}

// Writes no byte-order mark, and returns the text unchanged for any encoding but the two UTF-16
// ones. "A" becomes 41 00 in little-endian and 00 41 in big-endian order.
std::string EncodeTextBytes(std::string_view text, TTextEncoding encoding)
{
    if (encoding != TTextEncoding::Utf16LE && encoding != TTextEncoding::Utf16BE) return std::string(text);
    const bool bigEndian = encoding == TTextEncoding::Utf16BE;
    std::string bytes;
    // Enough for valid UTF-8, where a character of one to three bytes makes one unit and one of
    // four bytes makes two.
    bytes.reserve(2 * text.size());
    ForEachUtf16Unit(text, [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    });
    return bytes;
}

// Accepts CR, LF and CRLF, even mixed: "a\r\nb\n\nc" gives "a", "b", "" and "c".
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the LF of a CRLF pair, which would otherwise add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Only text after the last break makes a further line, so "a\n" gives one line and an empty
    // text none.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::optional<std::vector<std::string>> LoadStringListUTF8(const std::string& name)
{
    TFd fd(OpenRegularFileForReading(name));
    if (fd.Get() < 0) return std::nullopt;
    try {
        std::string text;
        if (!ReadAll(fd.Get(), text)) return std::nullopt;
        const std::optional<std::string> decoded = DecodeTextBytes(text);
        if (!decoded) return std::nullopt;
        return SplitLines(*decoded);
    } catch (const std::bad_alloc&) {
        // A file too large for memory is reported like an unreadable one instead of throwing.
        return std::nullopt;
    }
}

bool SaveStringListUTF8(const std::string& name, const std::vector<std::string>& list, bool withBom)
{
    std::string text(withBom ? kBom : std::string_view());
    for (const std::string& line : list) {
        text += line;
        // The last line gets its break too, so an empty last line survives loading again. A line
        // that itself contains a break comes back as several.
        text += "\r\n";
    }

    TReplacingFile file(name);
    // Stops at the first failure, so Commit is reached only after the whole text was written.
    return file.Open() && file.Write(text) && file.Commit(true);
}

} // namespace ov::platform
