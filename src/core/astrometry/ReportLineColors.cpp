/*
 * Picks text and background colours for each character of a line in two kinds of text window.
 * ReportLineColors starts with every entry at kKeepColor and passes the line to the rules of its
 * kind, which overwrite only the entries they mark. The rules take their colours from a palette
 * built beforehand for the light or the dark skin, so they need not ask about the skin themselves.
 */
#include "astrometry/ReportLineColors.h"

#include "astrometry/IFormText.h"
#include "base/Colors.h"

#include <array>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kShadeWeight = 180;
constexpr TColor kDarkShadeLift = 0x202020;
constexpr TColor kDarkTextLift = 0x101010;

// The 1-based character ranges of an 80-column observation line that are
// shaded: designation, date, right ascension, declination, magnitude and
// band, observatory code.
constexpr std::array<std::pair<size_t, size_t>, 6> kObservationFields = {
    {{1, 12}, {16, 31}, {33, 43}, {45, 55}, {66, 71}, {78, 80}}};
// Column 15 lies between the shaded designation (1 to 12) and date (16 to 31), so the note gets
// only a text colour.
constexpr size_t kNotePosition = 15;

// The character at 1-based Position is a blank.
bool BlankAt(const std::string& line, size_t position)
{
    return line[position - 1] == ' ';
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// An 80-column observation unless the blanks fall where free text has them.
bool LooksLikeObservation(const std::string& line)
{
    // Each test applies only to a line long enough to hold its columns, so a line of six
    // characters or fewer passes them all.
    const size_t n = line.size();
    if (n > 6 && BlankAt(line, 2) && BlankAt(line, 7)) return false;
    if (n > 8 && BlankAt(line, 4) && BlankAt(line, 9)) return false;
    if (n > 43 && (!BlankAt(line, 32) || !BlankAt(line, 44))) return false;
    return true;
}

void ShadeRange(std::vector<TLineCharColor>& colors, size_t first, size_t last, TColor shade)
{
    // The second bound cuts a field off at the end of a short line: on 50 characters the range 45
    // to 55 shades 45 to 50.
    for (size_t p = first; p <= last && p <= colors.size(); ++p)
        colors[p - 1].Back = shade;
}

void GreyBars(const std::string& line, std::vector<TLineCharColor>& colors, TColor grey)
{
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '|') colors[i].Fore = grey;
}

void ReportColors(const std::string& line, std::vector<TLineCharColor>& colors, const TReportPalette& palette)
{
    if (line.size() < 4) return;
    // The first matching rule wins, so the order matters: a "# " header containing bars is shaded
    // whole with its bars grey and does not reach the plain bar rule.
    if (IsCapital(line[0]) && IsCapital(line[1]) && IsCapital(line[2]) && line[3] == ' ') {
        ShadeRange(colors, 1, 3, palette.Shade);
    } else if (line.starts_with("# ") || line.starts_with("provID") || line.starts_with("permID")) {
        ShadeRange(colors, 1, line.size(), palette.Shade);
        GreyBars(line, colors, palette.Grey);
    } else if (line.starts_with("! ")) {
        for (TLineCharColor& c : colors)
            c.Fore = palette.Blue;
    } else if (line.find('|', 1) != std::string::npos) {
        // The search starts at the second character, so a bar in the first column alone does not
        // select this rule.
        GreyBars(line, colors, palette.Grey);
    } else if (LooksLikeObservation(line)) {
        for (const auto& [first, last] : kObservationFields)
            ShadeRange(colors, first, last, palette.Shade);
        if (line.size() >= kNotePosition) colors[kNotePosition - 1].Fore = palette.Blue;
    }
}

void DatabaseColors(const std::string& line, std::vector<TLineCharColor>& colors,
                    const TReportPalette& palette)
{
    // Offset 8 is the ninth character. On a shorter line the searches from there find nothing, so
    // no length check is needed.
    constexpr size_t kFromNinth = 8;
    if (line.empty()) return;
    if (line[0] == ';') {
        for (TLineCharColor& c : colors)
            c.Fore = palette.Brown;
        return;
    }
    if (line[0] == '#' && line.find("stars database", kFromNinth) != std::string::npos) {
        for (TLineCharColor& c : colors)
            c.Fore = palette.Red;
        return;
    }
    // A "#" line that is not the title also gets here. Everything from the quote to the end of the
    // line is coloured, the quote included.
    const size_t quote = line.find('"', kFromNinth);
    if (quote == std::string::npos) return;
    for (size_t i = quote; i < line.size(); ++i)
        colors[i].Fore = palette.Purple;
}

} // namespace

TReportPalette ReportPalette(bool dark, TColor windowColor)
{
    TReportPalette palette;
    palette.Shade = ColorBlend(PaleCyanColor(), windowColor, kShadeWeight);
    palette.Blue = BlueTextColor();
    palette.Grey = GrayTextColor();
    palette.Red = RedTextColor();
    palette.Brown = dark ? TColor(0x7098A8) : TColor(0x0080C0);
    palette.Purple = dark ? TColor(0xC091FF) : TColor(0x9000E0);
    if (dark) {
        palette.Shade = ColorAdd(palette.Shade, kDarkShadeLift);
        palette.Blue = ColorAdd(palette.Blue, kDarkTextLift);
    }
    return palette;
}

TReportPalette CurrentReportPalette()
{
    return ReportPalette(IsDarkSkin(), vcl::SysColor(vcl::clWindow));
}

std::vector<TLineCharColor> ReportLineColors(TTextKind kind, const std::string& line,
                                             const TReportPalette& palette)
{
    std::vector<TLineCharColor> colors(line.size());
    if (kind == TTextKind::MpcReport) ReportColors(line, colors, palette);
    if (kind == TTextKind::PhotometryDatabase) DatabaseColors(line, colors, palette);
    return colors;
}

} // namespace ov
