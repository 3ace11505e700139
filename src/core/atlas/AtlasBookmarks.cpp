#include "atlas/AtlasBookmarks.h"

#include "atlas/TAChart.h"
#include "base/StrictNumber.h"
#include "base/options/TOVOptions.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace ov {

namespace {

constexpr std::string_view kBookmarkSeparator = "||";
// The numbers of a bookmark are read from at most this many characters.
constexpr size_t kBookmarkNumbersLength = 999;
// The value a bookmark writes for a part of the view it does not keep.
constexpr double kNotKept = -1.0;
constexpr double kMinBookmarkField = 0.05;
constexpr double kMaxBookmarkField = 60.0;
// The universal Julian date of the last day of the year 9999.
constexpr double kLatestDate = 5373484.5;

std::array<std::string*, kBookmarkSlots> BookmarkSlots()
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    return {&atlas.BookMark1, &atlas.BookMark2, &atlas.BookMark3,
            &atlas.BookMark4, &atlas.BookMark5, &atlas.BookMark6};
}

bool IsBookmarkNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',';
}

// An "E" that continues the number before it: a digit or point before it,
// a digit (after an optional sign) behind it.
bool IsExponentMark(std::string_view text, size_t i)
{
    if (i == 0 || (text[i] != 'e' && text[i] != 'E')) return false;
    const char before = text[i - 1];
    if (!((before >= '0' && before <= '9') || before == '.' || before == ',')) return false;
    size_t next = i + 1;
    if (next < text.size() && (text[next] == '+' || text[next] == '-')) ++next;
    return next < text.size() && text[next] >= '0' && text[next] <= '9';
}

// Up to Values.size() numbers of Text, read as the general format writes
// them ("83.82", "-1", "4E-6"); "," counts as the decimal point and any
// other character separates. A piece that is not one finite number is
// skipped. Returns how many were read.
size_t ReadBookmarkNumbers(std::string_view text, std::span<double> values)
{
    size_t count = 0;
    size_t i = 0;
    while (i < text.size() && count < values.size()) {
        if (!IsBookmarkNumberChar(text[i])) {
            ++i;
            continue;
        }
        std::string token;
        while (i < text.size() && (IsBookmarkNumberChar(text[i]) || IsExponentMark(text, i))) {
            token += text[i] == ',' ? '.' : text[i];
            ++i;
        }
        if (const std::optional<double> value = StrictNumber(token, true)) values[count++] = *value;
    }
    return count;
}

bool InRangeOrNotKept(double value, double low, double high)
{
    return value == kNotKept || (value >= low && value <= high);
}

// The numbers a chart can show: RA 0..360 degrees (or not kept), Dec
// -90..90, field 0.05..60 degrees (or not kept), a date up to the year 9999
// (or not kept).
bool IsBookmarkView(double ra, double dec, double field, double jd)
{
    return InRangeOrNotKept(ra, 0.0, 360.0) && dec >= -90.0 && dec <= 90.0 &&
           InRangeOrNotKept(field, kMinBookmarkField, kMaxBookmarkField) &&
           InRangeOrNotKept(jd, 0.0, kLatestDate);
}

} // namespace

std::string GetBookmark(int32_t n)
{
    if (n < 1 || n > kBookmarkSlots) return {};
    return *BookmarkSlots()[n - 1];
}

void SetBookmark(int32_t n, const std::string& text)
{
    if (n < 1 || n > kBookmarkSlots) return;
    *BookmarkSlots()[n - 1] = text;
}

std::string FormatBookmark(std::string_view name, double ra, double dec, double field, double jd,
                           bool keepPosition, bool keepField, bool keepDate)
{
    // The general format of 15 digits, which the reader takes back whole,
    // exponents included.
    return std::string(name) + std::string(kBookmarkSeparator) +
           vcl::FloatToStr(keepPosition ? ra : kNotKept) + " " + vcl::FloatToStr(dec) + " " +
           vcl::FloatToStr(keepField ? field : kNotKept) + " " + vcl::FloatToStr(keepDate ? jd : kNotKept);
}

void AddBookmark(const TAChart& chart, std::string_view name, bool keepPosition, bool keepField,
                 bool keepDate)
{
    for (int32_t n = kBookmarkSlots; n > 1; --n)
        SetBookmark(n, GetBookmark(n - 1));
    double ra = 0.0;
    double dec = 0.0;
    chart.GetCentre(ra, dec);
    SetBookmark(
        1, FormatBookmark(name, ra, dec, chart.Field, chart.GetDate(), keepPosition, keepField, keepDate));
}

std::string ParseBookmark(std::string_view text, double& ra, double& dec, double& field, double& jd)
{
    const size_t p = text.find(kBookmarkSeparator);
    if (p == std::string_view::npos || p == 0) return {};
    std::array<double, 4> values{};
    const std::string_view numbers = text.substr(p + kBookmarkSeparator.size(), kBookmarkNumbersLength);
    if (ReadBookmarkNumbers(numbers, values) < values.size()) return {};
    if (!IsBookmarkView(values[0], values[1], values[2], values[3])) return {};
    ra = values[0];
    dec = values[1];
    field = values[2];
    jd = values[3];
    return std::string(text.substr(0, p));
}

void PromoteBookmark(int32_t n)
{
    if (n < 1 || n > kBookmarkSlots) return;
    std::vector<std::string> list;
    for (int32_t i = 1; i <= kBookmarkSlots; ++i)
        list.push_back(GetBookmark(i));
    const std::string chosen = list[n - 1];
    list.erase(list.begin() + (n - 1));
    list.insert(list.begin(), chosen);
    for (int32_t i = 1; i <= kBookmarkSlots; ++i)
        SetBookmark(i, list[i - 1]);
}

TBookmarkMenuItem BookmarkMenuItem(std::string_view text)
{
    const size_t p = text.find(kBookmarkSeparator);
    if (p == std::string_view::npos || p == 0) return {" -", false};
    return {std::string(text.substr(0, p)), true};
}

bool ChooseBookmark(int32_t n, bool ctrl, TAChart& chart, const TBookmarkViewActions& view)
{
    const std::string text = GetBookmark(n);
    if (text.empty()) return false;
    double ra = 0.0;
    double dec = 0.0;
    double field = 0.0;
    double jd = 0.0;
    const std::string name = ParseBookmark(text, ra, dec, field, jd);
    if (ctrl) {
        const std::string question = Translate("Delete") + " \"" + name + "\"?";
        if (vcl::AskOkCancel(Translate("Bookmarks"), question) == vcl::IDOK) SetBookmark(n, {});
        return true;
    }
    if (name.empty()) return false;
    if (ra >= 0.0) chart.SetCentre(ra, dec);
    if (field > 0.0) chart.SetField(field);
    if (jd > 0.0) {
        chart.SetDate(jd);
        // In the alt-azimuth mode the first call fixed the view's azimuth
        // and altitude for the old date; this one centres the bookmarked
        // position at the new date.
        if (ra >= 0.0) chart.SetCentre(ra, dec);
        if (view.DateChanged) view.DateChanged();
    } else if (view.Recentre) {
        view.Recentre();
    }
    PromoteBookmark(n);
    return true;
}

} // namespace ov
