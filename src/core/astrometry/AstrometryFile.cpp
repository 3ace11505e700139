/*
 * Turns a plate solution into lines of text and back. For loading, LoadAstrometryFile checks the
 * kind and size of the file and passes its lines to ReadAstrometryLines, which collects the
 * numbers first and interprets them afterwards. How many numbers there are decides whether
 * distortion terms are read; the first line is searched only for the mark of the older kind.
 */
#include "astrometry/AstrometryFile.h"

#include "base/StrictNumber.h"

#include "base/geometry/TPlateConstants.h"
#include "base/wcs/TWcsSolution.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string_view>
#include <system_error>

namespace ov {

namespace {

constexpr std::string_view kOlderFileMark = "Orvetica astrometric";
// Two polynomials of 10 or 15 coefficients after the eight linear values make 28 or 38 numbers.
constexpr size_t kLinearValues = 8;
constexpr size_t kOrder3Values = kLinearValues + 2 * 10;
constexpr size_t kOrder4Values = kLinearValues + 2 * 15;

std::string ApoNumber(double x)
{
    return vcl::Format("%.11e", {x});
}

bool ApoBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::vector<std::string> AstrometryFileLines(const TWcsSolution& wcs)
{
    std::vector<std::string> lines{wcs.HasSip ? "WCS+SIP" : "WCS", " "};
    for (int32_t i = 0; i < static_cast<int32_t>(kLinearValues); ++i)
        lines.push_back(ApoNumber(*WcsFieldPtr(wcs, i)));
    if (!wcs.HasSip) return lines;
    // Both polynomials are written at the same length even if only one is of order 4, because the
    // reader splits the coefficients into two equal blocks.
    const int32_t terms = wcs.HasOrder4() ? kSipTerms : 10;
    for (const TSipPoly* poly : {&wcs.A, &wcs.B})
        for (int32_t i = 0; i < terms; ++i)
            lines.push_back(ApoNumber(poly->Coef[i]));
    return lines;
}

bool SaveAstrometryFile(const std::string& path, const std::vector<std::string>& lines)
{
    return platform::SaveStringListUTF8(path, lines, false);
}

bool ReadAstrometryLines(const std::vector<std::string>& lines, TWcsSolution& wcs)
{
    if (lines.size() < kLinearValues) return false;
    const bool older = lines[0].find(kOlderFileMark) != std::string::npos;
    std::vector<double> numbers;
    size_t count = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        // This lets the line of one blank below the heading pass, which is no number.
        if (ApoBlankLine(lines[i])) continue;
        const std::optional<double> value = StrictNumber(lines[i], true);
        if (!value) return false;
        // Numbers past the 38th are still checked and counted, only not stored. A file of 40
        // numbers thus has a count that matches neither SIP size and is read as a linear solution,
        // not as order 4.
        if (numbers.size() < kOrder4Values) numbers.push_back(*value);
        ++count;
    }
    if (count < kLinearValues) return false;

    TWcsSolution read;
    // A file with the older mark but more than eight numbers is read as the newer kind.
    if (older && count == kLinearValues) {
        const TPlateConstants plate{numbers[0], numbers[1], numbers[2], numbers[3],
                                    numbers[4], numbers[5], numbers[6], numbers[7]};
        // A singular record would leave a solution that divides by zero.
        if (!read.SetFromAffine(plate)) return false;
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(kLinearValues); ++i)
            *WcsFieldPtr(read, i) = numbers[i];
        // The reference point is a place in the sky: a declination beyond a
        // pole is no solution of any image.
        if (!(std::fabs(read.CRVAL2) <= std::numbers::pi / 2)) return false;
        if (count == kOrder3Values || count == kOrder4Values) {
            const bool order4 = count == kOrder4Values;
            const size_t terms = order4 ? kSipTerms : 10;
            for (size_t i = 0; i < terms; ++i) {
                // The whole A block comes before the B block: at order 3, A takes numbers 8 to 17
                // and B 18 to 27.
                read.A.Coef[i] = numbers[kLinearValues + i];
                read.B.Coef[i] = numbers[kLinearValues + terms + i];
            }
            read.A.Order4 = read.B.Order4 = order4;
            read.HasSip = true;
        }
        // The fields were filled directly, so the values derived from them have to be computed
        // before the solution is handed out.
        read.UpdateDerived();
        if (!read.HasInvertibleCD()) return false;
    }
    // The caller's solution is replaced only here, after the last check, so a rejected file leaves
    // it as it was.
    wcs = read;
    return true;
}

bool LoadAstrometryFile(const std::string& path, TWcsSolution& wcs)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is tested before loading, so an oversized file is not read into memory.
    if (error || size > static_cast<std::uintmax_t>(kAstrometryFileMaxBytes)) return false;
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    return lines && ReadAstrometryLines(*lines, wcs);
}

} // namespace ov
