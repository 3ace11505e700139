/*
 * Shortens display texts, cleans and splits file names, and masks the digits that differ between
 * the frames of a series. Searches run over bytes, because the characters looked for are ASCII and
 * cannot occur inside a multi-byte UTF-8 character; lengths and reported positions are converted
 * to characters. The date functions share one scanner, DateStampOffset, and MaskNameCounters masks
 * the counter before it hands the name on to MaskDateStamps.
 */
#include "base/FileNameHelpers.h"

#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ov {

namespace {
constexpr std::array<char, 9> kForbiddenChars = {'<', '>', '|', '"', '\\', '/', ':', '*', '?'};

bool IsForbidden(char c)
{
    return std::find(kForbiddenChars.begin(), kForbiddenChars.end(), c) != kForbiddenChars.end();
}

bool IsBlankOrControl(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters at the ends of a name would be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsSeparator(char c)
{
    return c == '_' || c == '-';
}

// Removes the first of Endings that the name ends with, if any.
void RemoveOneEnding(std::string& name, std::initializer_list<std::string_view> endings)
{
    for (std::string_view ending : endings) {
        if (name.ends_with(ending)) {
            name.resize(name.size() - ending.size());
            return;
        }
    }
}

// Byte offset of the first date stamp's last six digits, npos when there is
// none. Stamps are pure ASCII and every byte of a multi-byte character breaks
// a digit run, so the scan can run over bytes.
size_t DateStampOffset(std::string_view name)
{
    // 0 outside a candidate group, 1 right after a separator, then 1 plus the digits read; 7 and 9
    // thus mean six and eight digits. Digits with no separator before them leave it at 0.
    int32_t n = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Must come before the separator test, since "-" and "_" can end one group and start the
        // next. In M42_20240105_001.fit the group ends at i = 12, which gives offset 6, past the
        // century.
        if ((n == 7 || n == 9) && (c == '-' || c == '.' || c == '_')) return i - 6;
        if (IsSeparator(c)) {
            n = 1;
        } else if (IsDigitChar(static_cast<unsigned char>(c))) {
            if (n > 0) ++n;
        } else {
            n = 0;
        }
    }
    return std::string_view::npos;
}

int32_t CharPosition(std::string_view text, size_t offset)
{
    return static_cast<int32_t>(Utf8Length(text.substr(0, offset))) + 1;
}
} // namespace

std::string ShortenMiddle(std::string_view text, int32_t maxLen)
{
    const size_t length = Utf8Length(text);
    // A negative maxLen has to be caught before the cast, which would turn it into a huge limit.
    if (maxLen >= 0 && length <= static_cast<size_t>(maxLen)) return std::string(text);
    // For a maxLen below 4 this is 0 and the result is just "...". A maxLen of 10 gives k = 4,
    // hence 11 characters.
    const size_t k = static_cast<size_t>(std::max(maxLen / 2 - 1, 0));
    std::string result(text.substr(0, Utf8Offset(text, k)));
    result += "...";
    result += text.substr(Utf8Offset(text, length - k));
    return result;
}

bool IsValidFileName(std::string_view name)
{
    // Looks at characters only: a name with blanks at its ends or a trailing "." passes, though
    // MakeValidFileName would change it.
    return !name.empty() && std::none_of(name.begin(), name.end(), IsForbidden);
}

std::string MakeValidFileName(std::string_view name)
{
    while (!name.empty() && IsBlankOrControl(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsBlankOrControl(name.back()))
        name.remove_suffix(1);
    std::string result(name);
    if (result.empty()) return result;
    // Only one dot goes, and blanks are not trimmed again after it. The name "." comes back empty.
    if (result.back() == '.') result.pop_back();
    std::replace_if(result.begin(), result.end(), IsForbidden, '_');
    return result;
}

void StripFitsExt(std::string& name)
{
    // Three separate passes, each removing at most one ending, so M42.fits.fit loses both of its
    // endings.
    RemoveOneEnding(name, {".fz", ".FZ"});
    RemoveOneEnding(name, {".fit", ".fts", ".FIT"});
    RemoveOneEnding(name, {".fits"});
}

std::string LowerCaseFileExt(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a folder. A name that starts with its only dot, such
    // as ".fits", is all extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
    return LowerCaseAscii(fileName.substr(dot));
}

// The result is a view into path and is valid only as long as the text behind it; a path ending in
// "/" gives an empty name.
std::string_view ExtractFileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtractFilePath(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string result(hasExt ? path.substr(0, dot) : path);
    result += ext;
    return result;
}

int32_t FindDateStampInName(std::string_view name)
{
    const size_t offset = DateStampOffset(name);
    return offset == std::string_view::npos ? -1 : CharPosition(name, offset);
}

std::string MaskDateStamps(std::string_view name)
{
    std::string result(name);
    for (int pass = 0; pass < 2; ++pass) {
        // The stamp masked in the first pass no longer holds digits, so the
        // second search finds the next one.
        const size_t offset = DateStampOffset(result);
        // A stamp this close to the start would leave next to nothing to tell names apart:
        // "_240105_x.fit" has its stamp at position 2 and stays unmasked.
        if (offset == std::string::npos || CharPosition(result, offset) < 3) break;
        result.replace(offset, 6, 6, '|');
    }
    return result;
}

std::string MaskNameCounters(std::string_view name)
{
    std::string result(name);
    // Walks back over the text after the last digit, then masks that run of digits whatever its
    // length. A name without digits passes both loops unchanged.
    size_t i = result.size();
    while (i > 0 && !IsDigitChar(static_cast<unsigned char>(result[i - 1])))
        --i;
    while (i > 0 && IsDigitChar(static_cast<unsigned char>(result[i - 1])))
        result[--i] = '|';
    // Masking dates first would make an earlier number the last run: M42_240105.fit would lose its
    // 42 as well. In this order it becomes M42_||||||.fit.
    return MaskDateStamps(result);
}

} // namespace ov
