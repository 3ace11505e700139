#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

class TAChart;

// The star atlas's six bookmarks of views, kept as texts in the atlas
// options (BookMark1 .. BookMark6) in the order of use: slot 1 holds the one
// added or chosen last; an empty text is an empty slot. A bookmark text is
// the name, "||" and four numbers in the general format (15 significant
// digits, exponents below 0.00001, vcl::FloatToStr): RA, Dec, field (degrees) and the universal Julian date,
// each of RA, field and date -1 when the bookmark does not keep it.
//
//   AddBookmark(chart, "M42", true, true, false);  // "M42||83.82 -5.39 2.5 -1"
//   double ra = 0, dec = 0, field = 0, jd = 0;
//   const std::string name = ParseBookmark(GetBookmark(1), ra, dec, field, jd);

inline constexpr int32_t kBookmarkSlots = 6;

// The text of slot N (1..6); empty for any other N.
std::string GetBookmark(int32_t n);
// Stores Text in slot N (1..6); any other N does nothing.
void SetBookmark(int32_t n, const std::string& text);

// The stored text of a bookmark; RA, Field and JD become -1 when they are not
// kept, Dec is always written.
std::string FormatBookmark(std::string_view name, double ra, double dec, double field, double jd,
                           bool keepPosition, bool keepField, bool keepDate);
// Moves the slots down by one (slot 6's text is lost, an empty slot moves
// like any other) and puts the chart's view into slot 1.
void AddBookmark(const TAChart& chart, std::string_view name, bool keepPosition, bool keepField,
                 bool keepDate);
// The name before the first "||" (found at the second character or later)
// when four numbers follow it, exponents read ("4E-6"), and they make a
// view: RA 0..360 or -1, Dec -90..90, field 0.05..60 or -1, a date up to the
// year 9999 or -1. The four outputs then take them. Otherwise the name is
// empty and the outputs keep what the caller put in.
std::string ParseBookmark(std::string_view text, double& ra, double& dec, double& field, double& jd);
// Slot N becomes slot 1; the slots above it move down by one, those below
// stay.
void PromoteBookmark(int32_t n);

// The menu item of a stored text: its name, enabled, or " -", disabled, for
// an empty or nameless text.
struct TBookmarkMenuItem
{
    std::string Caption;
    bool Enabled = false;
};
TBookmarkMenuItem BookmarkMenuItem(std::string_view text);

// What choosing a bookmark does to the view beyond the chart itself.
struct TBookmarkViewActions
{
    // The time-step handler at the chart's own date: the ephemerides for
    // it, the query again, the date into the options.
    std::function<void()> DateChanged;
    std::function<void()> Recentre;
};

// The bookmark of slot N was chosen (Ctrl: asked for deletion). Restores the
// kept centre, field and date, then makes it slot 1. True when the slots may
// have changed, so the menu is refreshed.
bool ChooseBookmark(int32_t n, bool ctrl, TAChart& chart, const TBookmarkViewActions& view);

} // namespace ov
