/*
 * Carries out the menu commands of a star list window on the table it is given. Most of them take
 * the current or the chosen stars from the table, change or read the document's star list, and
 * then ask the document to redraw or hand text to the clipboard or a message box. Missing
 * documents, stars or command slots end a command early, with false where it has a result. Table
 * rows are indexes into the document's list, so deleting stars has to respect their order.
 * CopyStarsFrom is the longest path: it aligns two images, then detects each carried star afresh.
 */
#include "astrometry/StarWindowCommands.h"

#include "astrometry/IOVMasterImage.h"
#include "astrometry/IOVMasterTool.h"
#include "astrometry/StarFiles.h"
#include "astrometry/StarGridFields.h"
#include "astrometry/StarTabLines.h"
#include "astrometry/TStarTable.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/AngularDistance.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentWatch.h"
#include "documents/IOVMasterImages.h"
#include "documents/forms/IFormStars.h"
#include "documents/uAstroDoc.h"
#include "ui/CommandSlot.h"
#include "ui/Translate.h"
#include "vcl/FileDialogParams.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {

namespace {

// The last two numbers of a row index the array of StarGridFields. ToggleStarFieldItem uses them
// unchecked, so they must stay below kStarFieldCount; only Second may be -1.
constexpr TStarFieldItem kStarFieldItems[] = {
    {"CXY1", "Xc Yc", &TStarOptions::FieldXY, 1, 2},
    {"RADec1", "RA Dec °", &TStarOptions::FieldRADecDeg, 6, 7},
    {"RADechms1", "RA Dec hh:mm:ss", &TStarOptions::FieldRADecHms, 8, 9},
    {"OC1", "O-C", &TStarOptions::FieldOC, 12, 13},
    {"FWHM1", "FWHM", &TStarOptions::FieldFWHM, 14, 15},
    {"SN1", "S/N", &TStarOptions::FieldSN, 16, -1},
    {"PSNR1", "PSNR", &TStarOptions::FieldPSNR, 17, -1},
    {"BV1", "BV", &TStarOptions::FieldBV, 11, -1},
    {"Name1", "Name", &TStarOptions::FieldName, 19, -1},
};

// The scale tolerance, in percent, of the alignment of two frames of one
// field.
constexpr int32_t kCopyScalePercent = 2;
// A star is looked for within the image width divided by this.
constexpr int32_t kCopySearchDivisor = 800;

void RefreshAllStarWindows()
{
    StarsWindows().ForEach([](IFormStars& w) { w.Refresh(); });
}

} // namespace

TStarMenuState StarMenuState(const TStarTable& table, int32_t imageWindows, bool databaseWindowOpen)
{
    TStarMenuState state;
    if (table.Document == nullptr) return state;
    const int32_t n = table.StarCount();
    const bool coordinates = table.Document->Stars.HasCoordinates();
    state.HasStars = n > 0;
    // The same two cases that ShowStarSeparation accepts; a list of two stars qualifies whatever
    // its marks.
    state.Separation = n == 2 || table.MarkCount() == 2;
    state.CopyFrom = imageWindows > 1;
    state.AddToDatabase = n > 0 && databaseWindowOpen && coordinates;
    state.Simbad = n > 0 && coordinates;
    return state;
}

std::span<const TStarFieldItem> StarFieldItems()
{
    return kStarFieldItems;
}

void ToggleStarFieldItem(const TStarFieldItem& item)
{
    std::array<bool, kStarFieldCount>& fields = StarGridFields();
    // The new state comes from First alone and is written to both fields, so a pair that had got
    // out of step is in step again after one toggle.
    const bool shown = !fields[item.First];
    fields[item.First] = shown;
    if (item.Second >= 0) fields[item.Second] = shown;
    GlobalOptions.Stars.*item.Option = shown;
    RefreshAllStarWindows();
}

bool EditCurrentStar(TStarTable& table, const std::function<bool(TStarItem&)>& edit)
{
    TStarItem* star = table.SelectedStar();
    // Edit works directly on the star in the document's list. Its false result, like a missing
    // star or an empty function, skips the redraw.
    if (star == nullptr || !edit || !edit(*star)) return false;
    table.Document->DrawStarMarks();
    return true;
}

bool DeleteChosenStars(TStarTable& table)
{
    std::vector<int32_t> chosen = table.ChosenStars();
    if (chosen.empty()) return false;
    // Each deletion moves the later stars down by one. With 2 and 5 chosen, removing 5 first
    // leaves 2 where it was; the other way round, index 5 would hit the star that had been at 6.
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    // A repeated index would delete twice at one place and take the star that moved into it.
    // Unique only drops neighbours, so it relies on the sort before it.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (const int32_t index : chosen)
        table.Document->Stars.Delete(index);
    table.Document->RedrawView();
    return true;
}

bool DeleteToLast(TStarTable& table)
{
    const int32_t index = table.SelectedStarIndex();
    if (index < 0) return false;
    // The index serves as the new length: with star 4 current, stars 0 to 3 remain and star 4 goes
    // too. Index 0 empties the list.
    table.Document->Stars.Truncate(index);
    table.Document->RedrawView();
    return true;
}

void DeleteAllStars(TStarTable& table)
{
    if (table.Document == nullptr) return;
    // Marks refer to rows of the list, so they go together with the stars they point to.
    table.ClearMarks();
    table.Document->ClearFoundStars();
}

void ResetStarCalibration(TStarTable& table, bool all)
{
    if (table.Document == nullptr) return;
    // Only the flags are cleared. The old numbers stay in RA, Dec and Mag, so code that reads them
    // has to ask HasRADec or HasMag first.
    auto reset = [](TStarItem& star) {
        star.HasRADec = false;
        star.AstroRef = false;
        star.HasMag = false;
        star.PhotoRef = false;
    };
    if (all) {
        for (TStarItem& star : table.Document->Stars.Items())
            reset(star);
        return;
    }
    for (const int32_t index : table.ChosenStars())
        if (TStarItem* star = table.Document->Stars.GetItem(index)) reset(*star);
}

void CopyStarLines(const TStarTable& table, bool all)
{
    if (table.Document == nullptr) return;
    const std::vector<int32_t> chosen = table.ChosenStars();
    // With nothing chosen the clipboard keeps its contents instead of being overwritten by an
    // empty text.
    if (!all && chosen.empty()) return;
    CopyStarsToClipboard(table.Document, !all, chosen);
}

void CopyStarCell(const TStarTable& table, int32_t field)
{
    const TStarItem* star = table.SelectedStar();
    if (star == nullptr) return;
    const std::string text = StarCellCopyText(*star, table.SelectedStarIndex(), field);
    if (text.empty())
        vcl::Beep();
    else
        vcl::UiServices().SetClipboardText(text);
}

std::string RaDecMagText(const TStarItem& star)
{
    // There are four outcomes: sky or pixel position, each with a magnitude if there is one.
    // Without a magnitude only the pixel form adds the flux; the sky form then ends with its two
    // blanks.
    std::string text;
    if (star.HasRADec)
        text = RAToText(star.RA) + " " + DecToText(star.Dec) + "  ";
    else
        text = vcl::FormatFloat("0.00", star.Xc) + " " + vcl::FormatFloat("0.00", star.Yc) + "  ";
    if (star.HasMag)
        text += vcl::FormatFloat("0.000", star.Mag);
    else if (!star.HasRADec)
        text += vcl::Format("%.9g", {star.Flux});
    return text;
}

void CopyRaDecMag(const TStarTable& table)
{
    if (const TStarItem* star = table.SelectedStar()) vcl::UiServices().SetClipboardText(RaDecMagText(*star));
}

bool OpenStarInSimbad(const TStarTable& table)
{
    const TStarItem* star = table.SelectedStar();
    // The negated comparison refuses a right ascension that is NaN as well as one of 0 or less.
    if (star == nullptr || !(star->RA > 0.0)) return false;
    vcl::UiServices().OpenUrl(SimbadURL(star->RA, star->Dec, kSimbadRadiusDeg));
    return true;
}

void StarMPCReport(const TStarTable& table)
{
    // The command slot may be empty, and the command then does nothing.
    if (table.Document != nullptr && CommandSlot<IOVMasterImage>() != nullptr)
        CommandSlot<IOVMasterImage>()->MPCReport(table.Document, 0, 0, true);
}

void AddStarsToDatabase(const TStarTable& table)
{
    if (table.Document != nullptr && CommandSlot<IOVMasterTool>() != nullptr)
        CommandSlot<IOVMasterTool>()->StarsToTextEditor(table.Document);
}

std::string StarStatisticsTitle(int32_t count)
{
    return Translate("Statistics") + ": " + std::to_string(count) + " " + LowerCaseAscii(Translate("Stars"));
}

std::string StarStatisticsText(double fwhm, double roundness, double angle, double sn, double psnr)
{
    // The lines are parted by a bare carriage return. Angle and PSNR are rounded to integers
    // because they are printed with %d: an angle of 12.6 shows as 13.
    return vcl::Format("%s = %3.1f\r%s = %4.2f          \r%s = %d°\r%s = %3.1f\r%s = %d",
                       {Translate("FWHM"), fwhm, Translate("Roundness"), roundness, Translate("Inclination"),
                        RoundClamped(angle), Translate("S/N"), sn, Translate("PSNR"), RoundClamped(psnr)});
}

void ShowStarStatistics(const TStarTable& table)
{
    if (table.Document == nullptr) return;
    const TAstroDocument& document = *table.Document;
    double fwhm = 0.0;
    double roundness = 0.0;
    double sn = 0.0;
    double psnr = 0.0;
    document.Stars.AverageShape(fwhm, roundness, sn, psnr);
    const double angle = document.Image->Main->MeanStarPositionAngle(document.Stars, false);
    vcl::ShowInfoBox(StarStatisticsTitle(document.Stars.Count()),
                     StarStatisticsText(fwhm, roundness, angle, sn, psnr));
}

std::string SkySeparationText(double ra1, double dec1, double ra2, double dec2)
{
    // The angle functions take radians, both right ascensions first and then both declinations.
    // All four arguments are doubles, so the compiler would not notice a swapped pair.
    const double a1 = ra1 * kRadPerDeg;
    const double a2 = ra2 * kRadPerDeg;
    const double d1 = dec1 * kRadPerDeg;
    const double d2 = dec2 * kRadPerDeg;
    const std::string angle = Translate("Position angle") + " ";
    return vcl::Format("%s = %s\r%s = %6.3f°\r%s = %6.3f°",
                       {Translate("Separation"), ArcMinSecText(AngularDistanceRad(a1, a2, d1, d2)),
                        angle + Translate("North"), PositionAngleNorthRad(a1, a2, d1, d2) * kDegPerRad,
                        angle + Translate("West"), PositionAngleRad(a1, a2, d1, d2) * kDegPerRad});
}

std::string PixelSeparationText(double dx, double dy)
{
    // The angle is measured from the x axis towards growing y, within -180 to 180 degrees. For dx
    // = 3 and dy = 4 the box shows 5.00 pixel and 53.130°.
    return vcl::Format("%s = %6.2f pixel\r%s = %6.3f°",
                       {Translate("Separation"), std::sqrt(dx * dx + dy * dy), Translate("Angle"),
                        std::atan2(dy, dx) * kDegPerRad});
}

bool ShowStarSeparation(const TStarTable& table)
{
    if (table.Document == nullptr) return false;
    // With neither two marks nor two stars the indexes stay -1, and the null test after GetItem
    // turns that into false.
    int32_t first = -1;
    int32_t second = -1;
    std::string title = Translate("Stars");
    // Two marks take precedence over a list of two. NthMark counts marks from 1 but gives indexes
    // from 0, hence the + 1 in the title: indexes 4 and 7 read "5-8".
    if (table.MarkCount() == 2) {
        first = table.NthMark(1);
        second = table.NthMark(2);
        title += vcl::Format(" %d-%d", {first + 1, second + 1});
    } else if (table.StarCount() == 2) {
        first = 0;
        second = 1;
    }
    const TStarItem* a = table.Document->Stars.GetItem(first);
    const TStarItem* b = table.Document->Stars.GetItem(second);
    if (a == nullptr || b == nullptr) return false;
    // One star without coordinates is enough to fall back to pixels, since the sky formula needs
    // both positions. The pixel differences run from the first star to the second.
    const std::string text = a->HasRADec && b->HasRADec ? SkySeparationText(a->RA, a->Dec, b->RA, b->Dec)
                                                        : PixelSeparationText(b->Xc - a->Xc, b->Yc - a->Yc);
    vcl::ShowInfoBox(title, text);
    return true;
}

bool OpenStarFileInto(TStarTable& table)
{
    if (table.Document == nullptr) return false;
    vcl::TFileDialogParams params;
    params.Filter = Translate(kStarOpenFilter);
    params.InitialDir = GlobalOptions.StarsDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return false;
    // Remembered before loading, so ReopenStarFile can try the same file again even if this
    // attempt fails.
    table.LastOpenedFile = params.FileName;
    return LoadStarFile(table.Document, params.FileName);
}

bool ReopenStarFile(TStarTable& table)
{
    if (table.Document == nullptr || table.LastOpenedFile.empty()) return false;
    return LoadStarFile(table.Document, table.LastOpenedFile);
}

bool SaveStarFileFrom(const TStarTable& table)
{
    if (table.Document == nullptr) return false;
    vcl::TFileDialogParams params;
    params.Filter = Translate(kStarSaveFilter);
    params.InitialDir = GlobalOptions.StarsDir();
    params.DefaultExt = "sta";
    params.OverwritePrompt = true;
    // A cancelled dialog returns false just as a failed save does; callers cannot tell the two
    // apart by the result.
    if (!vcl::UiServices().SaveFileDialog(params)) return false;
    return SaveStarFile(*table.Document, params.FileName);
}

bool CopyStarsFromOtherImage(TStarTable& table)
{
    if (table.Document == nullptr || CommandSlot<IOVMasterImages>() == nullptr) return false;
    // The watch has to exist before the dialog opens, because the document may be closed while the
    // user chooses. StillOpen is asked first afterwards, before the document is used again.
    const TDocumentWatch watch(table.Document);
    TAstroDocument* other = CommandSlot<IOVMasterImages>()->ChooseImage(table.Document, "Stars", "", 0);
    // The choice may have pumped messages; a copy from the document itself
    // would clear its own source list.
    if (!watch.StillOpen() || other == nullptr || other == table.Document || other->Stars.Count() == 0)
        return false;
    return CopyStarsFrom(*table.Document, *other);
}

bool CopyStarsFrom(TAstroDocument& document, TAstroDocument& other)
{
    TAlignMatrix transform;
    // The transform leads from the other image's pixels to this one's. The list is cleared only
    // after this succeeds, so a failed alignment leaves the document's stars as they were.
    if (!document.Image->FindAlignMatrix(*other.Image, kCopyScalePercent, false, transform)) {
        vcl::ShowWarningBox(Translate("Align"), Translate("Cannot align images with this reference"));
        return false;
    }
    // Working from a copy keeps the count and the items steady, whatever happens to the other
    // document's list during the loop.
    const TStarList source = other.Stars;
    document.ClearFoundStars();
    // Integer division: a width of 4000 gives a radius of 5 pixels, and anything narrower than 800
    // gives 0.
    const int32_t radius = document.Width() / kCopySearchDivisor;
    const int32_t count = source.Count();
    for (int32_t i = 0; i < count; ++i) {
        const TStarItem& from = *source.GetItem(i);
        double x = from.Xc;
        double y = from.Yc;
        transform.ApplyInPlace(x, y);
        TPoint found;
        if (!document.DetectStarAt(RoundClamped(x), RoundClamped(y), radius, found)) continue;
        // Once set, the suppression lasts until the loop is over, so the windows are not refreshed
        // for each star. A source of one star never sets it.
        if (i < count - 1) SetStarWindowsSuppressed(true);
        document.AddStarAt(found.x, found.y);
        // The new star is taken to be the last in the list, so this relies on AddStarAt appending.
        TStarItem& added = *document.Stars.GetItem(document.Stars.Count() - 1);
        // Only reference data crosses over. Position and brightness in pixels are those measured
        // in this image, and a star that was no reference brings nothing along.
        if (from.AstroRef) {
            added.AstroRef = true;
            added.HasRADec = true;
            added.RA = from.RA;
            added.Dec = from.Dec;
        }
        if (from.PhotoRef) {
            added.PhotoRef = true;
            added.HasMag = true;
            added.Mag = from.Mag;
        }
    }
    // Lifted after the loop and not at its last star, since that star may be skipped when nothing
    // is detected there.
    SetStarWindowsSuppressed(false);
    document.RedrawView();
    return true;
}

} // namespace ov
