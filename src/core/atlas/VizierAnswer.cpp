/*
 * Builds the queries that ask VizieR for the stars of a field and picks the numbers out of its
 * text answer. Both URL builders share the centre and size part and read VizierAddress at each
 * call. NextVizierDataLine finds the data rows among the other lines, and ParseVizierNumbersUsnoB
 * splits a row into its numbers.
 */
#include "atlas/VizierAnswer.h"

#include "astrometry/CatalogFunctions.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ov {

TWebCatalogAnswer WebCatalogAnswer;
std::string VizierAddress = "https://vizier.cds.unistra.fr";

// Rounds to whole arcminutes, as the query's centre is, so fields that round alike share a key.
// Adding 90 keeps Dec from going negative: RA 10.5 and Dec -30 give "00630_03600".
std::string WebFieldKey(double ra, double dec)
{
    char key[32];
    std::snprintf(key, sizeof key, "%.5d_%.5d", RoundClamped(ra * 60.0), RoundClamped((dec + 90.0) * 60.0));
    return key;
}

namespace {

bool IsVizierDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "<RA>%2b<Dec>" or "<RA>%2d<Dec>" of the centre rounded to arcminutes, and
// "&-c.r=+" with the field size in arcminutes.
std::string VizierCentreAndSize(double ra, double dec, double faintLimit)
{
    // The sign is written apart from the digits and percent-encoded, as a bare plus in a query can
    // be read as a space: RA 10.5 and Dec -30.25 give "10.500%2d30.250".
    const double a = RoundClamped(ra * 60.0) / 60.0;
    const double e = RoundClamped(dec * 60.0) / 60.0;
    return "&-c=" + vcl::FormatFloat("0.000", a) + (e >= 0.0 ? "%2b" : "%2d") +
           vcl::FormatFloat("0.000", std::fabs(e)) + "&-c.eq=J2000&-oc.form=dec&-c.r=+" +
           std::to_string(WebFieldSizeArcmin(faintLimit)) + "&-c.u=arcmin&-c.geom=b";
}

} // namespace

int32_t NextVizierDataLine(std::string_view text, int32_t& position)
{
    const int64_t length = static_cast<int64_t>(text.size());
    if (length <= 9) return -1;
    // A data row is a line break followed by three digits and a point, as in "010.684". With the
    // break at 20 the call answers 21 and leaves Position at 24, on the point, so the next search
    // starts at 29.
    for (int64_t i = std::max<int64_t>(int64_t{position} + 5, 0); i + 4 < length; ++i) {
        if (text[static_cast<size_t>(i)] != '\n') continue;
        const char* p = text.data() + i;
        if (IsVizierDigit(p[1]) && IsVizierDigit(p[2]) && IsVizierDigit(p[3]) && p[4] == '.') {
            position = static_cast<int32_t>(i + 4);
            return static_cast<int32_t>(i + 1);
        }
    }
    return -1;
}

bool ParseVizierNumbersUsnoB(std::string_view text, std::array<double, 5>& numbers)
{
    numbers.fill(0.0);
    size_t count = 0;
    size_t tokenStart = 0;
    bool inToken = false;
    const auto convert = [&](size_t tokenEnd) {
        double value = 0.0;
        const char* first = text.data() + tokenStart;
        const char* last = text.data() + tokenEnd;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        // A token must convert up to its last character: "12-3" or a lone "-" fails the whole row.
        if (ec != std::errc() || ptr != last) return false;
        numbers[count++] = value;
        inToken = false;
        return true;
    };
    // A token cut by this limit is dropped rather than taken as a shorter number, which leaves the
    // count short and the row refused.
    const size_t end = std::min<size_t>(text.size(), 80);
    size_t i = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c == '-' || c == '.' || IsVizierDigit(c)) {
            if (!inToken) tokenStart = i;
            inToken = true;
            continue;
        }
        if (inToken && !convert(i)) return false;
        // Stopping at the fifth number also keeps convert from writing past the array.
        if (count == numbers.size() || c == '\0' || c == '\n' || c == '\r') break;
    }
    // The text itself may end the last token; the 80-character limit does not.
    if (inToken && i == text.size() && count < numbers.size() && !convert(i)) return false;
    return count == numbers.size();
}

std::string BuildUsnoBQueryUrl(double ra, double dec, double faintLimit, bool blue)
{
    const int32_t g = RoundClamped(faintLimit);
    const std::string b1 = blue ? "B1mag" : "R1mag";
    const std::string b2 = blue ? "B2mag" : "R2mag";
    std::string magnitudes = "&-out=" + b1 + "&-out=" + b2;
    // A limit of 17.6 becomes 18 and cuts both magnitudes; one that rounds to 20 or more sends no
    // cut.
    if (g < 20) magnitudes += "&" + b1 + "=<%20" + std::to_string(g) + "&" + b2 + "=<%20" + std::to_string(g);
    return VizierAddress + "/viz-bin/asu-txt?&-source=I%2F284%2Fout&-out.max=9000&-order=I" +
           VizierCentreAndSize(ra, dec, faintLimit) +
           "&-source=&-out=RAJ2000&-out=DEJ2000&-out=pmRA&-out=pmDE" + magnitudes + "&-meta.ucd=0";
}

std::string BuildGaiaQueryUrl(double ra, double dec, double faintLimit, int32_t bandCode, bool dr2)
{
    const std::string source =
        dr2 ? "&-source=I%2F345%2Fgaia2&-out.max=9000" : "&-source=I%2F355%2Fgaiadr3&-out.max=9000";
    const std::string column = bandCode == 1 ? "RPmag" : bandCode == 2 ? "BPmag" : "Gmag";
    std::string magnitudes = "&-out=" + column;
    // The limit is compared before rounding here, so 19.7 still sends a cut at 20.
    if (faintLimit < 20.0) magnitudes += "&" + column + "=<%20" + std::to_string(RoundClamped(faintLimit));
    return VizierAddress + "/viz-bin/asu-txt?" + source + "&-order=I" +
           VizierCentreAndSize(ra, dec, faintLimit) +
           "&-source=&-out=RA_ICRS&-out=DE_ICRS&-out=pmRA&-out=pmDE" + magnitudes + "&-meta.ucd=0";
}

} // namespace ov
