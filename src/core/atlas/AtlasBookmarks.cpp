#include "atlas/AtlasBookmarks.h"

#include "atlas/TAChart.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <array>
#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr std::string_view kBookmarkSeparator = "||";
// The numbers of a bookmark are read from at most this many characters.
constexpr size_t kBookmarkNumbersLength = 999;
// Below this magnitude the general format turns to exponent notation, which
// the number reader would split into two numbers (mantissa and exponent):
// such values are written as 0, well under a second of arc away.
constexpr double kBookmarkSmallest = 0.00001;

std::array<std::string*, kBookmarkSlots> BookmarkSlots()
{
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    return {&atlas.BookMark1, &atlas.BookMark2, &atlas.BookMark3,
            &atlas.BookMark4, &atlas.BookMark5, &atlas.BookMark6};
}

double BookmarkNumber(double value)
{
    return std::fabs(value) < kBookmarkSmallest ? 0.0 : value;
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
    return vcl::Format("%s||%g %g %g %g",
                       {name, keepPosition ? BookmarkNumber(ra) : -1.0, BookmarkNumber(dec),
                        keepField ? BookmarkNumber(field) : -1.0, keepDate ? BookmarkNumber(jd) : -1.0});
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
    if (ParseNumbers(numbers, values, false, false) < 4) return {};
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
