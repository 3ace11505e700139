#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The answer the atlas last downloaded for an online catalogue query, with
// the field centre it asked for; Text is empty when none is waiting. The
// online providers take it in their next query and always leave it empty.
// Main thread only.
struct TWebCatalogAnswer
{
    std::string Text;
    double RA = 0.0;
    double Dec = 0.0;

    void Clear() { Text.clear(); }
};
extern TWebCatalogAnswer WebCatalogAnswer;

// Scheme and host of the catalogue service the online providers ask; tests
// point it at a local server.
extern std::string VizierAddress;

// The cache key of an online field: "%.5d_%.5d" of Round(RA x 60) and
// Round((Dec + 90) x 60), the centre in arcminutes.
std::string WebFieldKey(double ra, double dec);

// The start of the next data line of an ASU text answer: a line that begins
// right after a line feed with three digits and a ".". Searches from
// Position + 5 on and leaves Position at that "."; the caller adds 20 before
// the next search. -1 when there is none or Text has 9 characters or fewer.
int32_t NextVizierDataLine(std::string_view text, int32_t& position);

// Reads the numbers of a data line starting at Text: "-", "." and digits make
// a token, anything else ("+" too) ends one; at most 80 characters, up to a
// NUL, CR or LF. True only when exactly five numbers were read and every
// token converted.
bool ParseVizierNumbersUsnoB(std::string_view text, std::array<double, 5>& numbers);

// The query address of a USNO-B1 field (Blue: the B magnitudes, else R) and
// of a Gaia field (BandCode 1 RP, 2 BP, else G; DR2 or DR3).
std::string BuildUsnoBQueryUrl(double ra, double dec, double faintLimit, bool blue);
std::string BuildGaiaQueryUrl(double ra, double dec, double faintLimit, int32_t bandCode, bool dr2);

} // namespace ov
