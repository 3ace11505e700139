#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TObject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The texts and colours behind the program's owner-drawn lists (file lists
// of the image browser, the macro-apply and the preprocessing windows, FITS
// header lists, key-value lists), computed without any window.

// A session separator entry: shorter than 11 characters and beginning
// "_._o_._" (the rest is the session's number).
bool IsListSeparator(std::string_view text);
// The title of a separator entry: what follows the mark.
std::string_view ListSeparatorTitle(std::string_view text);

// The drawing options an owner-draw handler passes to the list painters.
enum TListDrawOption : uint32_t
{
    ldStrong = 1,             // stronger selection tint (key-value and file lists)
    ldFileNames = 2,          // items are paths: file name only, shortened; separators drawn
    ldCentre = 4,             // text centred vertically
    ldFrame = 8,              // the selected item framed
    ldGreen = 16,             // green selection tint
    ldGreyBracketValues = 32, // values written in angle brackets are grey
    ldProgress = 64           // items up to the current one drawn as done
};
using TListDrawOptions = uint32_t;

// The object attached to each entry of an image-browser file list; the
// window that fills the list owns it.
struct TFileItem : vcl::TObject
{
    double Time = 0;  // modification time, days since 1899-12-30
    int64_t Size = 0; // bytes
    bool Marked = false;
};

// A size in kilobytes as the file lists show it: below 1000 "n k ", above
// 9999 whole megabytes "n M ", between them megabytes with one decimal cut
// (not rounded) off: 1999 -> "1.9 M ".
std::string FormatFileSizeK(int64_t kilobytes);

// The 1-based position of the first "/" outside single quotes; 0 when there
// is none.
int32_t FindUnquotedSlash(std::string_view text);

// One FITS header card cut into the three parts a header list shows.
struct THeaderCardParts
{
    std::string Keyword;
    std::string Value;
    std::string Comment; // with its "/"; empty when the card has none
};
// p = the 1-based position of "=", else of the first blank when that is 8 or
// 9. With 8 <= p <= 10 the keyword is the card before p and the rest after p
// is split at an unquoted "/" into value and comment (not in COMMENT and
// HISTORY cards); a rest holding "{ANNOTATE" is all comment. Any other card
// is all keyword. Every part is trimmed.
THeaderCardParts SplitHeaderCard(std::string_view card);

// A key-value list entry "key|value" cut at the first "|": the value is at
// most 99 characters and ends with a blank. Without a "|", or with "|"
// first, the key is the whole text and a blank, the value "???".
struct TKeyValueParts
{
    std::string Key;
    std::string Value;
};
TKeyValueParts SplitKeyValueItem(std::string_view text);
// The value is written in angle brackets ("<none>"): drawn grey with
// ldGreyBracketValues.
bool IsBracketValue(std::string_view value);
// The grey of such values.
inline constexpr vcl::TColor kBracketValueColor = 0x747474;

// The date and size column of a file list whose size and date column starts
// at ColumnX in a list ListWidth wide: with room, the date with seconds and
// the size; with less room, minutes and the size; with little room, month,
// day and time. Item is null for an entry without a record (four blanks).
std::string FileListColumnText(const TFileItem* item, int32_t columnX, int32_t listWidth);

// The background of a file-list entry (resolved colours): the window colour,
// or for a selected or focused entry its tint (a stronger one when focused or
// with Strong, half blended into the window for an unfocused marked entry),
// lifted on a dark window; a marked entry is shifted towards yellow.
vcl::TColor FileListItemColor(bool selected, bool focused, bool marked, bool strong);

} // namespace ov
