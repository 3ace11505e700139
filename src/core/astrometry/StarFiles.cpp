#include "astrometry/StarFiles.h"

#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormStars.h"
#include "documents/uAstroDoc.h"
#include "platform/TextFileUTF8.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace ov {

namespace {

// The largest flux a star line holds (eight digits).
constexpr double kMaxFileAdu = 99999999.0;
// Coordinates and magnitudes a star line carries when the star has none.
constexpr double kNoRA = 999.0;
constexpr double kNoDec = 99.0;
constexpr double kNoMag = 99.0;
// The width of the two coordinate texts, which a star without coordinates
// fills with blanks before its name.
constexpr size_t kCoordinateWidth = 26;
// A double quote at this character position or later opens a name.
constexpr size_t kFirstNamePosition = 11;
// The most numbers a line of the readers holds; one more is read to see a
// line that holds too many.
constexpr size_t kStarLineNumbers = 26;
constexpr size_t kPhotometryNumbers = 139;
constexpr size_t kDatabaseNumbers = 7;
// A database name is cut to this length before its quote is looked for.
constexpr size_t kDatabaseNameLength = 99;
// Circle marks of stars not found in the image: radius, line width, and
// the colours with and without a catalogue magnitude ($00RRGGBB).
constexpr int32_t kMissingRadius = 21;
constexpr int32_t kMissingWidth = 3;
constexpr uint32_t kMissingWithMag = 0xE03000;
constexpr uint32_t kMissingWithoutMag = 0x0020F0;
// The image width per pixel of search radius around a predicted position.
constexpr int32_t kDetectWidthPerPixel = 800;

bool IsAcceptedCount(int32_t count)
{
    return count == 18 || count == 19 || count == 20 || count == 24 || count == 25 || count == 26;
}

// A centroid may stand up to a pixel outside the image's pixel centres.
constexpr double kStarLineImageMargin = 1.0;

bool IsStarValueWithin(double value, double low, double high)
{
    return value >= low && value <= high;
}

// The numbers of a star line fit the fields they fill (the measurements
// are single precision), its centroid and peak pixel lie on the image, and
// its position is in the sky: RA 0..360 and Dec -90..90, or above them for
// a star without coordinates (written 999 and 99).
bool IsSoundStarLine(std::span<const double> n, const TAstroDocument& document)
{
    if (n[3] < 0.0 || n[4] < -90.0) return false;
    const double maxFloat = std::numeric_limits<float>::max();
    if (!std::all_of(n.begin(), n.end(),
                     [maxFloat](double v) { return IsStarValueWithin(v, -maxFloat, maxFloat); }))
        return false;
    const double width = document.Width();
    const double height = document.Height();
    return IsStarValueWithin(n[0], -kStarLineImageMargin, width - 1.0 + kStarLineImageMargin) &&
           IsStarValueWithin(n[1], -kStarLineImageMargin, height - 1.0 + kStarLineImageMargin) &&
           IsStarValueWithin(n[13], -kStarLineImageMargin, width - 1.0 + kStarLineImageMargin) &&
           IsStarValueWithin(n[14], -kStarLineImageMargin, height - 1.0 + kStarLineImageMargin);
}

// Right ascension h m s and declination d m s that name a place in the sky:
// minutes and seconds 0 to below 60, at most 24 hours and 90 degrees, the
// sign only on the degrees.
bool IsSkyPosition(const double* v)
{
    const double hours = v[0] + v[1] / 60.0 + v[2] / 3600.0;
    const double degrees = std::fabs(v[3]) + v[4] / 60.0 + v[5] / 3600.0;
    for (const int32_t i : {1, 2, 4, 5})
        if (!(v[i] >= 0.0 && v[i] < 60.0)) return false;
    return v[0] >= 0.0 && hours <= 24.0 && degrees <= 90.0;
}

void ShowFormatError(bool quiet)
{
    if (!quiet) vcl::ShowErrorBox(Translate("Error"), Translate("Incompatible file format"));
}

void ShowPhotometryFormatError(const std::string& line, bool quiet)
{
    if (!quiet)
        vcl::ShowErrorBox(Translate("Error"), Translate("Incompatible photometry format") + "\r" + line);
}

// The name between the first double quote, at position 11 or later, and
// the next one; the quoted part is taken out of Line. Empty when there is
// none.
std::string TakeStarFileName(std::string& line)
{
    const size_t open = line.find('"');
    if (open == std::string::npos || open + 1 < kFirstNamePosition) return {};
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return {};
    std::string name = line.substr(open + 1, close - open - 1);
    line.erase(open, close - open + 1);
    return name;
}

// One line of a star file as a star record; false (the reading ends) for a
// count of numbers the layouts do not give.
bool ReadStarLine(std::string line, TAstroDocument& document, bool quiet)
{
    const std::string name = TakeStarFileName(line);
    std::array<double, kStarLineNumbers + 1> n{};
    const int32_t count = ParseNumbers(line, n, false, false);
    if (count == 0) return true;
    if (!IsAcceptedCount(count) ||
        !IsSoundStarLine(std::span<const double>(n.data(), static_cast<size_t>(count)), document)) {
        ShowFormatError(quiet);
        return false;
    }
    TStarItem star;
    star.Init(RoundClamped(n[13]), RoundClamped(n[14]), RoundClamped(n[15]), RoundClamped(n[16]),
              RoundClamped(n[17]), 0.0);
    star.Xc = static_cast<float>(n[0]);
    star.Yc = static_cast<float>(n[1]);
    star.Flux = n[2];
    if (n[3] <= 360.0) {
        star.RA = n[3];
        star.HasRADec = true;
    }
    if (n[4] <= 90.0) star.Dec = n[4];
    if (n[5] < kNoMag) {
        star.Mag = n[5];
        star.HasMag = true;
    }
    star.AstroRef = RoundClamped(n[11]) == 1;
    star.PhotoRef = RoundClamped(n[12]) == 1;
    // The older layout's FwhmX and FwhmY are taken as they stand.
    star.FWHM = static_cast<float>(n[8]);
    star.Roundness = static_cast<float>(n[9]);
    star.SN = static_cast<float>(n[10]);
    star.EPos = static_cast<float>(n[6]);
    star.EMag = static_cast<float>(n[7]);
    if (count == 19 || count == 20 || count == 25 || count == 26) star.PSNR = static_cast<float>(n[18]);
    if (count == 20 || count == 26) star.BV = static_cast<float>(n[19]);
    star.ClearName();
    star.SetName(name);
    document.Stars.Add(star);
    return true;
}

bool ReadStarFileLines(TAstroDocument& document, const std::vector<std::string>& lines, bool quiet)
{
    bool accepted = true;
    for (size_t i = 2; i < lines.size() && accepted; ++i)
        if (!lines[i].empty()) accepted = ReadStarLine(lines[i], document, quiet);
    document.RedrawView();
    if (IFormStars* window = document.FindStarsWindow()) window->DocumentChanged(&document);
    return accepted;
}

// What the coordinate readers do at the end, also after a rejection: the
// marks they placed are no change of the user's.
void FinishCoordinateReading(TAstroDocument& document)
{
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
    document.SetAnnotationsModified(false);
    document.UpdateMainMenu();
    document.RedrawView();
}

// A database line's name: the text after its first double quote (at most
// 99 characters), trimmed, cut before the next double quote and trimmed
// again; the line is cut before the first double quote.
std::string TakeDatabaseName(std::string& line)
{
    const size_t quote = line.find('"');
    if (quote == std::string::npos) return {};
    std::string name(TrimText(std::string_view(line).substr(quote + 1, kDatabaseNameLength)));
    const size_t close = name.find('"');
    if (close != std::string::npos) name = std::string(TrimText(std::string_view(name).substr(0, close)));
    line.erase(quote);
    return name;
}

} // namespace

int32_t StarLineAdu(const TStarItem& star)
{
    return TruncSafe(ClampReal(star.Flux, 0.0, kMaxFileAdu));
}

std::string StarFileLine(const TStarItem& star)
{
    const int32_t adu = StarLineAdu(star);
    std::string line = vcl::Format("%-7.2f %-7.2f %.8d %-10.6f %-10.6f %-6.3f ",
                                   {double{star.Xc}, double{star.Yc}, adu, star.HasRADec ? star.RA : kNoRA,
                                    star.HasRADec ? star.Dec : kNoDec, star.HasMag ? star.Mag : kNoMag});
    line += vcl::Format("%-7.2f %-5.2f %-5.2f %-5.2f %-7.2f %d %d   ",
                        {double{star.EPos}, double{star.EMag}, double{star.FWHM}, double{star.Roundness},
                         double{star.SN}, star.AstroRef ? 1 : 0, star.PhotoRef ? 1 : 0});
    line += vcl::Format("%.5d %.5d %.2d %.2d %.2d  %.3d  %-6.3f   ",
                        {RoundClamped(star.Xc), RoundClamped(star.Yc), int32_t{star.Aperture},
                         int32_t{star.Gap}, int32_t{star.Ring}, RoundClamped(star.PSNR),
                         star.HasColorIndex() ? double{star.BV} : kNoMag});
    if (star.HasRADec) line += RAToText(star.RA) + "  " + DecToText(star.Dec);
    if (star.HasName()) {
        if (!star.HasRADec) line.append(kCoordinateWidth, ' ');
        // A double quote would end the name early when the line is read.
        std::string name = star.GetName();
        std::replace(name.begin(), name.end(), '"', '\'');
        line += "   \"" + name + "\"";
    }
    return line;
}

std::string StarFileLine(const TAstroDocument& document, int32_t index)
{
    const TStarItem* star = document.Stars.GetItem(index);
    return star != nullptr ? StarFileLine(*star) : std::string();
}

bool SaveStarFile(const TAstroDocument& document, const std::string& fileName, bool quiet)
{
    std::vector<std::string> lines{kStarFileTitle, kStarFileHeader};
    for (const TStarItem& star : document.Stars.Items())
        lines.push_back(StarFileLine(star));
    if (platform::SaveStringListUTF8(fileName, lines, false)) return true;
    if (!quiet) vcl::ShowWriteErrorBox();
    return false;
}

bool LoadStarFile(TAstroDocument* document, const std::string& fileName,
                  const std::vector<std::string>& lines, bool quiet)
{
    if (document == nullptr) return false;
    std::vector<std::string> text = lines;
    if (text.empty()) {
        auto loaded = platform::LoadStringListUTF8(fileName);
        if (!loaded) {
            ShowFormatError(quiet);
            return false;
        }
        text = std::move(*loaded);
    }
    if (text.empty()) return true;
    const std::string first = LowerCaseAscii(text[0]);
    if (first.find("orvetica") == std::string::npos) {
        ShowFormatError(quiet);
        return false;
    }
    if (first.find("orvetica photometry") != std::string::npos)
        return LoadPhotometryStarFile(*document, text, quiet);
    if (first.find("stars database") != std::string::npos)
        return LoadStarDatabaseFile(*document, text, quiet);
    return ReadStarFileLines(*document, text, quiet);
}

bool LoadPhotometryStarFile(TAstroDocument& document, const std::vector<std::string>& lines, bool quiet)
{
    document.ClearFoundStars();
    bool accepted = true;
    for (size_t i = 1; i < lines.size() && accepted; ++i) {
        std::array<double, kPhotometryNumbers + 1> n{};
        const int32_t count = ParseNumbers(lines[i], n, true, false);
        if (count < 6) continue;
        bool sound = count % 7 == 6;
        for (int32_t k = 0; sound && k < count; k += k == 0 ? 6 : 7)
            sound = IsSkyPosition(&n[static_cast<size_t>(k)]);
        if (!sound) {
            ShowPhotometryFormatError(lines[i], quiet);
            accepted = false;
            break;
        }
        MarkStarAtCoordinates(document, n[0], n[1], n[2], n[3], n[4], n[5], -1.0, {});
        for (int32_t k = 6; k + 7 <= count; k += 7)
            MarkStarAtCoordinates(document, n[k], n[k + 1], n[k + 2], n[k + 3], n[k + 4], n[k + 5], n[k + 6],
                                  {});
    }
    FinishCoordinateReading(document);
    return accepted;
}

bool LoadStarDatabaseFile(TAstroDocument& document, const std::vector<std::string>& lines, bool quiet)
{
    document.ClearFoundStars();
    bool accepted = true;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty() || line[0] == ';') continue;
        const std::string name = TakeDatabaseName(line);
        std::array<double, kDatabaseNumbers> n{};
        const int32_t count = ParseNumbers(line, n, true, false);
        if (count == 0) continue;
        if (count < 6 || !IsSkyPosition(n.data())) {
            ShowPhotometryFormatError(lines[i], quiet);
            accepted = false;
            break;
        }
        MarkStarAtCoordinates(document, n[0], n[1], n[2], n[3], n[4], n[5], count >= 7 ? n[6] : 0.0, name);
    }
    FinishCoordinateReading(document);
    return accepted;
}

void MarkStarAtCoordinates(TAstroDocument& document, double hours, double minutes, double seconds,
                           double degrees, double arcMinutes, double arcSeconds, double mag,
                           const std::string& name)
{
    const double ra = 15.0 * (hours + minutes / 60.0 + seconds / 3600.0);
    double dec = std::fabs(degrees) + arcMinutes / 60.0 + arcSeconds / 3600.0;
    // The parser keeps minus zero as a tiny negative number.
    if (degrees < 0.0) dec = -dec;
    if (!document.HasAstrometry()) return;
    double x, y;
    if (!document.Image->SkyToPixelDeg(ra, dec, x, y)) return;
    if (x < 0.0 || y < 0.0 || x >= document.Width() || y >= document.Height()) return;

    TPoint found;
    if (document.DetectStarAt(RoundClamped(x), RoundClamped(y), document.Width() / kDetectWidthPerPixel,
                              found)) {
        document.AddStarAt(found.x, found.y);
    } else {
        document.Annotations->DeleteNear(x, y, 1.0);
        const int32_t kind = GlobalOptions.Stars.MissingKind;
        if (kind == 0) {
            document.Annotations->AddCircleMark(RoundClamped(x), RoundClamped(y), kMissingRadius,
                                                mag > 0.0 ? kMissingWithMag : kMissingWithoutMag,
                                                kMissingWidth);
            return;
        }
        if (kind != 1) return;
        document.AddStarAt(RoundClamped(x), RoundClamped(y));
    }
    TStarItem* star = document.Stars.GetItem(document.Stars.Count() - 1);
    if (star != nullptr) {
        if (!name.empty()) star->SetName(name);
        if (mag > 0.0) {
            star->Mag = mag;
            star->PhotoRef = true;
            star->HasMag = true;
        }
    }
    document.Annotations->DeleteNear(x, y, 1.0);
}

} // namespace ov
