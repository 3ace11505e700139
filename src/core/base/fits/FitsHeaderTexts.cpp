// Read-only views of the header: observation values, the short summaries the
// windows show, the preview card list and the keyword macros of annotations.

#include "base/fits/TFitsStrings.h"

#include "base/TextParsers.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// A name has to begin with a capital letter, so "50% grey" or "%d" in a text stays as it is.
bool IsMacroStart(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsMacroChar(char c)
{
    return IsMacroStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The comparison is exact and case-sensitive, so the key has to be in upper case already.
bool IsOneOfKeys(std::string_view key, std::initializer_list<std::string_view> keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Degrees (or hours), minutes and seconds; false unless all three are there.
bool ReadThreeNumbers(std::string_view text, double (&v)[3])
{
    return ParseNumbers(text, v, false, false) == 3;
}

// Worth showing: something besides blanks and quotes, at least three
// characters, no note of the original file and no Windows path.
bool IsUserText(std::string_view text)
{
    return text.find_first_not_of(" '\"") != std::string_view::npos &&
           text.find("Original file") == std::string_view::npos && Utf8Length(text) >= 3 &&
           Utf8Copy(text, 2, 2) != ":\\";
}

} // namespace

// --- Values ---

double TFitsStrings::GetExposure(bool& found) const
{
    // EXPTIME wins. EXPOSURE is read just when EXPTIME is missing, and found then reports that
    // second lookup.
    const double t = GetFloat("EXPTIME", found);
    return found ? t : GetFloat("EXPOSURE", found);
}

double TFitsStrings::GetTemperature(bool& found) const
{
    const double t = GetFloat("TEMPERAT", found);
    return found ? t : GetFloat("CCD-TEMP", found);
}

double TFitsStrings::HalfExposureDays() const
{
    bool found = false;
    // 172800 is twice the 86400 seconds of a day, so 300 s gives about 0.001736 days. The found
    // flag is dropped: a caller cannot tell a missing exposure from a real one here.
    return GetExposure(found) / 172800.0;
}

void TFitsStrings::GetDateTimeText(std::string& date, std::string& time) const
{
    bool found = false;
    date = GetString("DATE-OBS", found);
    // An unquoted date starts in column 11, where the string reading would
    // miss its first digit.
    if (found && !IsStringCard("DATE-OBS")) date = GetRawValue("DATE-OBS", found);
    time = GetString("TIME-OBS", found);
    if (!found) time = GetString("UT", found);
}

bool TFitsStrings::GetRaDecText(std::string& ra, std::string& dec) const
{
    bool found = false;
    ra.clear();
    dec.clear();
    // A numeric RA card is passed over; GetRaDecParsed reads it through GetRaDecValues when no
    // pair of texts turns up.
    if (IsStringCard("RA")) {
        ra = GetString("RA", found);
        dec = GetString("DEC", found);
    }
    // If either half is missing, both are read anew, so a right ascension from one pair of keys is
    // not joined to a declination from another.
    if (ra.empty() || dec.empty()) {
        ra = GetString("OBJCTRA", found);
        dec = GetString("OBJCTDEC", found);
    }
    if ((ra.empty() || dec.empty()) && IsStringCard("SCOPEPOS")) {
        const std::string position = GetString("SCOPEPOS", found);
        if (!position.empty()) {
            // SCOPEPOS carries both coordinates in one text: characters 1 to 8 are the right
            // ascension, 11 to 19 the declination.
            ra = Utf8Copy(position, 1, 8);
            dec = Utf8Copy(position, 11, 9);
        }
    }
    return !ra.empty() && !dec.empty();
}

bool TFitsStrings::GetRaDecValues(double& ra, double& dec) const
{
    ra = 0.0;
    dec = 0.0;
    if (!HasKey("RA")) return false;
    bool hasRa = false;
    bool hasDec = false;
    ra = GetFloat("RA", hasRa);
    dec = GetFloat("DEC", hasDec);
    // Two zeros count as a pointing that was not set. ra and dec keep what was read even when the
    // result is false.
    return hasRa && hasDec && !(ra == 0.0 && dec == 0.0);
}

bool TFitsStrings::GetRaDecParsed(double& raDegrees, double& decDegrees) const
{
    // -1 is also a real declination, so callers must go by the return value and not by the
    // numbers.
    raDegrees = -1.0;
    decDegrees = -1.0;
    std::string raText;
    std::string decText;
    if (GetRaDecText(raText, decText)) {
        // Both or neither: a pointing with only one coordinate read would
        // look like a real one.
        double d[3];
        double r[3];
        // Texts that are present but unreadable end the call; the numeric keys are not tried after
        // that.
        if (!ReadThreeNumbers(decText, d) || !ReadThreeNumbers(raText, r)) return false;
        // The sign comes from the text, so that "-00 30 00" stays south.
        decDegrees = std::fabs(d[0]) + d[1] / 60.0 + d[2] / 3600.0;
        if (decText.starts_with('-')) decDegrees = -decDegrees;
        // One hour is 15 degrees: "05 30 00" is 5.5 h and becomes 82.5.
        raDegrees = (r[0] + r[1] / 60.0 + r[2] / 3600.0) * 15.0;
        return true;
    }
    double ra = 0.0;
    double dec = 0.0;
    if (!GetRaDecValues(ra, dec)) return false;
    // Numeric keys are taken as degrees already, without the factor 15 of the text form.
    raDegrees = ra;
    decDegrees = dec;
    return true;
}

// --- Texts ---

std::string TFitsStrings::GetObservationTime() const
{
    std::string date;
    std::string time;
    GetDateTimeText(date, time);
    // An empty time is found in any text, so nothing is added for it, and a time that DATE-OBS
    // already contains is not shown twice.
    if (date.find(time) == std::string::npos) date += ' ' + time;
    const size_t t = date.find('T');
    if (t != std::string::npos) date[t] = ' ';
    return std::string(TrimText(date));
}

std::string TFitsStrings::ExposureText(int32_t blanks) const
{
    bool found = false;
    const double exposure = GetExposure(found);
    if (!found) return {};
    // A negative count would become a huge length as size_t, hence the lower limit of 0. "%4g"
    // fills up on the left: 30 gives "  30s".
    return vcl::Format("%4gs", {exposure}) + std::string(std::max(blanks, 0), ' ');
}

std::string TFitsStrings::TemperatureText(int32_t blanks) const
{
    bool found = false;
    const double temperature = GetTemperature(found);
    if (!found) return {};
    return vcl::Format("%3.1f°", {temperature}) + std::string(std::max(blanks, 0), ' ');
}

std::string TFitsStrings::InfoText() const
{
    std::string text = GetObservationTime();
    // Fractions of seconds are dropped; a "." early in the text is no time.
    const size_t dot = text.find('.');
    // A full date and time has 19 characters before the dot, and 19 + 1 > 18 cuts it there. In a
    // date written as dd.mm.yyyy the first dot is the third character, so the text stays whole.
    if (dot != std::string::npos && Utf8Length(std::string_view(text).substr(0, dot)) + 1 > 18)
        text.resize(dot);
    if (!text.empty()) text += "  ";
    return text + ExposureText(2) + TemperatureText(2);
}

std::string TFitsStrings::FormatText() const
{
    int32_t code = 0;
    int32_t naxis = 0;
    int32_t width = 0;
    int32_t height = 0;
    double bzero = 0.0;
    double bscale = 1.0;
    GetImageFormat(code, naxis, width, height, bzero, bscale);
    // Codes 33 and 65 are shown as 32 and 64; other codes appear as GetImageFormat reports them.
    if (code == 33) code = 32;
    if (code == 65) code = 64;
    return vcl::Format("%d x %d x %d", {width, height, code});
}

std::string TFitsStrings::SummaryText() const
{
    // InfoText is either empty or ends in two blanks, so no separator is needed here.
    return InfoText() + FormatText();
}

void TFitsStrings::ListUserCards(std::vector<std::string>& lines) const
{
    lines.clear();
    for (const std::string& card : lines_) {
        std::string key(TrimText(UpperCaseAscii(Utf8Copy(card, 1, 8))));
        if (IsOneOfKeys(key, {"SIMPLE", "NAXIS", "NAXIS1", "NAXIS2", "NAXIS3", "BZERO", "BSCALE", "BITPIX",
                              "AVISUMIN", "AVISUMAX", "AVISUTYP", "END"}))
            continue;
        std::string_view text = card;
        if (key == "COMMENT" || key == "HISTORY") {
            text = Utf8Copy(card, 9, card.size());
            // The "%" keeps these keys apart from real keywords. "COMMENT WIDTH = 1024" gives
            // "WIDTH = %", which the second list drops. The key is not trimmed, because the
            // entries count on its blanks.
            key = UpperCaseAscii(Utf8Copy(text, 1, 8)) + "%";
        } else {
            // Inline comments from column 32 on are dropped.
            const size_t slash = Utf8Copy(card, 32, 50).find('/');
            // slash counts bytes from column 32, so the byte offset of that column is added to cut
            // the card just before the "/".
            if (slash != std::string_view::npos) text = text.substr(0, Utf8Offset(card, 31) + slash);
        }
        // Comment lines of this form come from other software's headers.
        if (IsOneOfKeys(key, {"FILE_VER%", "DATA_VER%", "WIDTH = %", "HEIGHT =%", "RANGE = %", "RESPONSE%",
                              "BACKGROU%"}))
            continue;
        if (text.starts_with("= ")) text.remove_prefix(2);
        if (IsUserText(text)) lines.emplace_back(TrimText(text));
    }
    // Each hit moves to the very front, so the order is built backwards: DATE-OBS ends up first,
    // then TIME-OBS, EXPOSURE and FILTER.
    for (std::string_view prefix : {"FILTER  =", "EXPOSURE=", "TIME-OBS=", "DATE-OBS="}) {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [prefix](const std::string& line) { return line.starts_with(prefix); });
        // Rotating this one line to the front keeps the order of the lines it passes.
        if (it != lines.end()) std::rotate(lines.begin(), it, it + 1);
    }
    if (!lines.empty() && lines[0].starts_with("DATE-OBS=") && Utf8Length(lines[0]) > 22) {
        // In "DATE-OBS= '" the quote is column 11 and the date fills 12 to 21, so the "T" stands
        // in column 22, after 21 characters. The length test above makes sure that column exists.
        const size_t at = Utf8Offset(lines[0], 21);
        if (lines[0][at] == 'T') lines[0][at] = ' ';
    }
}

std::string TFitsStrings::ExpandPercentMacros(std::string_view text) const
{
    if (text.size() < 3 || text.find('%') == std::string_view::npos) return std::string(text);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // A "%" at the end of the text or before anything but a capital letter is copied like any
        // other character.
        if (text[i] != '%' || i + 1 >= text.size() || !IsMacroStart(text[i + 1])) {
            out += text[i++];
            continue;
        }
        const size_t start = ++i;
        // The longest run of name characters is the key; a small letter ends it. In "%EXPTIMEs"
        // the key is EXPTIME, and the "s" is copied after its value.
        while (i < text.size() && IsMacroChar(text[i]))
            ++i;
        out += GetValueText(text.substr(start, i - start));
        if (i < text.size()) out += text[i++];
    }
    return out;
}

} // namespace ov
