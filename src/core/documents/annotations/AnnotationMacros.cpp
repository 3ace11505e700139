// The macros of annotation texts. A text comes from files and FITS cards, so
// its date patterns go through our own date formatter only, and every
// replacement moves the search on past what it put in: a value that itself
// holds a macro is never expanded again.
#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "documents/annotations/uAnnotate.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <string>

namespace ov {

namespace {

constexpr double kAnnMissingTime = 1000.0;
constexpr const char* kAnnUnknownRA = "?? ?? ??.?";
constexpr const char* kAnnUnknownDec = "?? ?? ??";
constexpr const char* kAnnBadTime = "??:???";

// The quoted pattern right after position Pos: the position of its closing
// quote, npos when there is no opening or closing quote.
size_t QuotedPatternEnd(const std::string& text, size_t pos)
{
    if (pos >= text.size() || text[pos] != '"') return std::string::npos;
    return text.find('"', pos + 1);
}

// Every MACRO"pattern" becomes the Julian date Jd formatted with the
// pattern, or as many "?" as that has characters when the time is missing.
// An occurrence without its closing quote or with an empty pattern ends the
// replacement and it and the later ones stay.
void ExpandTimeMacro(std::string& text, std::string_view macro, double jd)
{
    size_t from = 0;
    for (;;) {
        const size_t pos = text.find(macro, from);
        if (pos == std::string::npos) return;
        const size_t open = pos + macro.size();
        const size_t close = QuotedPatternEnd(text, open);
        if (close == std::string::npos || close == open + 1) return;
        std::string value =
            vcl::FormatDateTime(text.substr(open + 1, close - open - 1), JulianToDateTime(jd));
        if (jd < kAnnMissingTime) value.assign(Utf8Length(value), '?');
        text.replace(pos, close + 1 - pos, value);
        from = pos + value.size();
    }
}

void ReplaceEvery(std::string& text, std::string_view macro, std::string_view value)
{
    for (size_t pos = text.find(macro); pos != std::string::npos; pos = text.find(macro, pos + value.size()))
        text.replace(pos, macro.size(), value);
}

// %TIME"pattern" with the UT formatted, without any test for a missing
// time (the formatter holds any value to its calendar, so it cannot fail); a
// pattern without its closing quote gives "??:???" in place of the macro,
// its opening quote and one character more.
void ExpandTimeOfDay(std::string& text, double ut)
{
    constexpr std::string_view kMacro = "%TIME";
    size_t from = 0;
    for (;;) {
        const size_t pos = text.find(kMacro, from);
        if (pos == std::string::npos) return;
        const size_t open = pos + kMacro.size();
        const size_t close = QuotedPatternEnd(text, open);
        std::string value = kAnnBadTime;
        size_t end = std::min(text.size(), open + 2);
        if (close != std::string::npos) {
            end = close + 1;
            value = vcl::FormatDateTime(text.substr(open + 1, close - open - 1), JulianToDateTime(ut));
        }
        text.replace(pos, end - pos, value);
        from = pos + value.size();
    }
}

} // namespace

std::string ExpandAnnotationMacros(std::string_view text, const TAnnRect& rect, const TAnnParams& params)
{
    std::string out(text);
    if (out.find('%') == std::string::npos) return out;
    ExpandTimeMacro(out, "%UT", params.UT);
    ExpandTimeMacro(out, "%LT", params.LT);
    ReplaceEvery(out, "%FILENAME", params.FileName);

    const TAImage* image = params.Image;
    const bool solved = image != nullptr && image->HasWcs;
    std::string ra = kAnnUnknownRA;
    std::string dec = kAnnUnknownDec;
    if (solved && (out.find("%PRA") != std::string::npos || out.find("%PDEC") != std::string::npos)) {
        double raDeg = 0;
        double decDeg = 0;
        image->PixelToSkyDeg(rect.CenterXF(), rect.CenterYF(), raDeg, decDeg);
        ra = RAToTextS1(raDeg);
        dec = DecToTextS0(decDeg);
    }
    ReplaceEvery(out, "%PRA", ra);
    ReplaceEvery(out, "%PDEC", dec);

    ra = kAnnUnknownRA;
    dec = kAnnUnknownDec;
    double raDeg = 0;
    double decDeg = 0;
    if (solved && (out.find("%CRA") != std::string::npos || out.find("%CDEC") != std::string::npos) &&
        image->CenterCoordinates(false, raDeg, decDeg)) {
        ra = RAToTextS1(raDeg);
        dec = DecToTextS0(decDeg);
    }
    ReplaceEvery(out, "%CRA", ra);
    ReplaceEvery(out, "%CDEC", dec);

    ExpandTimeOfDay(out, params.UT);
    if (image != nullptr) out = image->Header.ExpandPercentMacros(out);
    return out;
}

} // namespace ov
