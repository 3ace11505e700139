#pragma once

#include "ui/ListHelpers.h"
#include "vcl/Events.h"
#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <QString>

#include <cstdint>

namespace ov {

namespace vcl {
class TCanvas;
class TComboBox;
class TListBox;
} // namespace vcl

// The item painters the owner-draw handlers of the program's lists call.
// Each paints one item into Rect on the list's Canvas (its brush already the
// list's colour); every tint follows the window colour, so the lists look
// right in the light and the dark schemes.
//
//   list.OnDrawItem = [this](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
//       DrawFileListItem(*LBFiles, i, r, s, vcl::clWindowText, ldStrong, ColumnX);
//   };

// The text vertically centred (by the height of "PTpg") 2 pixels from the
// left, the rest of Rect filled with the brush.
void DrawListText(const QString& text, vcl::TCanvas& canvas, const TRect& rect);

// A plain list entry: the selection tint (see TListDrawOption), file names
// shortened in the middle and session separators drawn as a titled line
// with ldFileNames, the focus frame.
void DrawListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                  vcl::TColor textColor, TListDrawOptions options);

// A "key|value" entry: the key from the left, the value from the middle
// ("???" when there is no "|"), grey in angle brackets with
// ldGreyBracketValues.
void DrawKeyValueListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                          vcl::TColor textColor, TListDrawOptions options);

// One 80-character FITS card: keyword, value at the width of "MMMMMMMM "
// and the comment in grey, every other row shaded.
void DrawHeaderListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state);

// An image-browser file entry: the name (shortened to end before ColumnX),
// then from ColumnX its date and size as the room allows (its TFileItem
// record), in the tint of its selection and mark; a line under each entry
// and before the column.
void DrawFileListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                      vcl::TColor textColor, TListDrawOptions options, int32_t columnX);

// A font-list entry: the font's name written in the font itself on the pale
// blue of a selected or focused entry, "?" for an empty name. A face whose
// "dq" stands more than 1.5 rows high is drawn in FallbackFace instead, and
// so, with SymbolFontsInFallback, is a font whose letters would show no
// readable name (symbol, script-fallback and similar faces).
void DrawFontListItem(vcl::TComboBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                      const QString& fallbackFace, bool symbolFontsInFallback);

} // namespace ov
