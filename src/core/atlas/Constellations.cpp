#include "atlas/Constellations.h"

#include "atlas/ConstellationTables.h"

#include <numbers>

namespace ov {

namespace {

// The position is the constellation's number less one (ORI at 59 is number 60), so the order must
// match ConstellationLabelRows. The entries must stay upper case, since ConstellationIndex raises
// only its input.
constexpr std::array<std::string_view, kConstellationCount> kConstellationAbbreviations = {
    "AND", "ANT", "APS", "AQR", "AQL", "ARA", "ARI", "AUR", "BOO", "CAE", "CAM", "CNC", "CVN", "CMA", "CMI",
    "CAP", "CAR", "CAS", "CEN", "CEP", "CET", "CHA", "CIR", "COL", "COM", "CRA", "CRB", "CRV", "CRT", "CRU",
    "CYG", "DEL", "DOR", "DRA", "EQU", "ERI", "FOR", "GEM", "GRU", "HER", "HOR", "HYA", "HYI", "IND", "LAC",
    "LEO", "LMI", "LEP", "LIB", "LUP", "LYN", "LYR", "MEN", "MIC", "MON", "MUS", "NOR", "OCT", "OPH", "ORI",
    "PAV", "PEG", "PER", "PHE", "PIC", "PSC", "PSA", "PUP", "PYX", "RET", "SGE", "SGR", "SCO", "SCL", "SCT",
    "SER", "SEX", "TAU", "TEL", "TRI", "TRA", "TUC", "UMA", "UMI", "VEL", "VIR", "VOL", "VUL"};

constexpr double kFigureArcsecToRad = std::numbers::pi / (180.0 * 3600.0);
// Boundary points: RA in 1e-5 hour and Dec in 1e-4 degree to radians.
constexpr double kBoundaryRAToRad = 2.6179938779914943e-6;
constexpr double kBoundaryDecToRad = 1.7453292519943296e-6;
constexpr int32_t kBoundaryCountShift = 14;

char ConstellationUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDesignationLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string ConstellationAbbreviation(int32_t n)
{
    if (n < 1 || n > kConstellationCount) return "???";
    return std::string(kConstellationAbbreviations[static_cast<size_t>(n - 1)]);
}

int32_t ConstellationIndex(std::string_view text)
{
    if (text.size() != 3) return -1;
    // The key has no terminating zero, hence the explicit length 3 in the comparison.
    const char key[3] = {ConstellationUpper(text[0]), ConstellationUpper(text[1]),
                         ConstellationUpper(text[2])};
    for (size_t i = 0; i < kConstellationAbbreviations.size(); ++i)
        if (kConstellationAbbreviations[i] == std::string_view(key, 3)) return static_cast<int32_t>(i) + 1;
    return -1;
}

int32_t ConstellationOfDesignation(std::string_view text)
{
    // A bare "Ori" is refused, as something must precede the abbreviation; no space is required,
    // so "AlphaOri" still gives 60.
    if (text.size() <= 3) return -1;
    const std::string_view last = text.substr(text.size() - 3);
    for (const char c : last)
        if (!IsDesignationLetter(c)) return -1;
    return ConstellationIndex(last);
}

bool ConstellationLabelPosition(std::string_view abbreviation, double& ra, double& dec)
{
    for (size_t i = 0; i < kConstellationAbbreviations.size(); ++i) {
        // Case matters here, unlike in ConstellationIndex: "Ori" finds nothing, and ra and dec are
        // left unchanged.
        if (kConstellationAbbreviations[i] != abbreviation) continue;
        ra = ConstellationLabelRows[i].RAHours * 15.0;
        dec = ConstellationLabelRows[i].Dec;
        return true;
    }
    return false;
}

bool ConstellationLabelPoint(int32_t n, double& ra, double& dec)
{
    if (n < 1 || n > kConstellationCount) return false;
    const TConstellationLabel& label = ConstellationLabelRows[static_cast<size_t>(n - 1)];
    // Hours to degrees to radians: 6 h is 90 degrees, or pi / 2.
    ra = label.RAHours * 15.0 * std::numbers::pi / 180.0;
    dec = label.Dec * std::numbers::pi / 180.0;
    return true;
}

int32_t ConstellationLineCount()
{
    return static_cast<int32_t>(ConstellationFigureRows.size());
}

bool ConstellationLineSegment(int32_t i, double& ra1, double& dec1, double& ra2, double& dec2,
                              int32_t& constellation)
{
    if (i < 0 || i >= ConstellationLineCount()) return false;
    const TConstellationSegment& s = ConstellationFigureRows[static_cast<size_t>(i)];
    ra1 = s.RA * kFigureArcsecToRad;
    dec1 = s.Dec * kFigureArcsecToRad;
    // The sum is taken in double, so it cannot overflow int32, and is not folded: a start of
    // 1,295,000 plus 2,000 arcseconds ends just past the full circle of 1,296,000, which keeps the
    // line short across RA 0.
    ra2 = (static_cast<double>(s.RA) + s.DRA) * kFigureArcsecToRad;
    dec2 = (static_cast<double>(s.Dec) + s.DDec) * kFigureArcsecToRad;
    constellation = s.Constellation;
    return true;
}

void ResetBoundaryCursor(int32_t& cursor)
{
    cursor = 0;
}

int32_t ConstellationBoundaryPolyline(int32_t& cursor, TBoundaryPoints& ra, TBoundaryPoints& dec)
{
    // The last word can only be a point's Dec, never a header or an RA.
    const auto last = static_cast<int32_t>(ConstellationBoundaryWords.size()) - 1;
    // An empty table makes last -1, so even cursor 0 ends here.
    if (cursor < 0 || cursor >= last) return 0;
    // The shift drops the two constellation numbers: 5 x 16384 + 7718 = 89638 gives 5 points.
    const int32_t n = ConstellationBoundaryWords[static_cast<size_t>(cursor)] >> kBoundaryCountShift;
    // The cursor still stands on the refused header, so another call answers 0 again.
    if (n > kBoundaryMaxPoints || n < 0) return 0;
    ++cursor;
    for (int32_t k = 0; k < n; ++k) {
        // A point takes two words, so its RA must lie before the last one. On this return the
        // cursor has already moved and the arrays may be partly filled.
        if (cursor >= last) return 0;
        ra[static_cast<size_t>(k)] =
            ConstellationBoundaryWords[static_cast<size_t>(cursor)] * kBoundaryRAToRad;
        dec[static_cast<size_t>(k)] =
            ConstellationBoundaryWords[static_cast<size_t>(cursor) + 1] * kBoundaryDecToRad;
        // After the last point this leaves the cursor on the next header. Array entries from n on
        // keep their earlier values.
        cursor += 2;
    }
    return n;
}

} // namespace ov
