/*
 * Measures, finds and marks the stars of a document. A click runs DetectStarAt and then adds
 * either a measured star or a plain picked point. Single stars pass through MeasureAndAddStar,
 * while FindStarsWith fills the list in bulk, filters it, sorts it and cuts it to the wanted
 * count. PendingIndex in the star list links HighlightStar to a later SetStarCatalogData. Changes
 * to the list are passed on to the Stars windows, and marks are drawn through View, which may be
 * null.
 */
#include "documents/uAstroDoc.h"

#include "base/options/TOVOptions.h"
#include "base/stars/StarSearch.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormFindStars.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

// No upper limit of a star's figures.
constexpr double kNoLimit = 1e20;
// The brightest pixel is searched within at most this radius of a click.
constexpr int32_t kMaxDetectRadius = 15;
// A detected peak stands this many noise units above the local sky.
constexpr double kPeakNoiseUnits = 4.5;
// The axis ratio the Find stars command accepts.
constexpr double kFindRoundnessLimit = 4.0;
// Rounds of thinning out the most crowded quadrant.
constexpr int32_t kSpreadRounds = 1001;
// The Stars window's selected row, in place of a star index.
constexpr int32_t kStarsWindowRow = -10;
// An index that asks to remove a mark only when one is shown.
constexpr int32_t kNoStarIfShown = -2;
constexpr int32_t kStarInfoTolerance = 3;
// Mark kinds: 0 a small cross where the star is, 1 a cross-hair with the
// view centred on it, 2 the same scrolled only when it lies near the edge.
constexpr int32_t kMarkCentredNearEdge = 2;

// The measurement settings as the star options give them: the variance and
// the gain in single precision, as the measurement takes them.
struct TMeasureSettings
{
    bool IterativeBackground;
    double NoiseVariance;
    double Gain;
};

TMeasureSettings MeasureSettings()
{
    return {GlobalOptions.Stars.IterativeBkg, static_cast<float>(GlobalOptions.NoiseVariance()),
            static_cast<float>(GlobalOptions.Stars.SNGain)};
}

// Catalogue position, a catalogue star and photometric reference.
void MarkIdentified(TStarItem& star)
{
    // These flags declare values that the caller has to fill in itself, before or after this call.
    star.HasRADec = true;
    star.AstroRef = true;
    star.PhotoRef = true;
    star.HasMag = true;
}

} // namespace

// Measures a star at (x, y) and puts it in the list. With toggle the list does not have to grow,
// so a caller that needs the new star must compare the counts, as AddStarAtSky does.
void TAstroDocument::MeasureAndAddStar(int32_t x, int32_t y, int32_t aperture, int32_t gap, int32_t ring,
                                       double background, bool iterate, bool toggle)
{
    const TStarOptions& options = GlobalOptions.Stars;
    // Without an aperture all three sizes come from the options, and the gap and ring passed in
    // are ignored.
    if (aperture <= 0) {
        aperture = options.D_APE;
        gap = options.R_GAP;
        ring = options.R_BKG;
    }
    // The star is not in the list yet, so a count of 0 means this is the first one and sets P1;
    // the second sets P2.
    if (Stars.Count() == 0) {
        GlobalOptions.PickedPoints[0] = x;
        GlobalOptions.PickedPoints[1] = y;
    } else if (Stars.Count() == 1) {
        GlobalOptions.PickedPoints[2] = x;
        GlobalOptions.PickedPoints[3] = y;
    }
    TStarItem star;
    star.Init(x, y, aperture, gap, ring, background);
    const TMeasureSettings settings = MeasureSettings();
    Image->CalcStar(star, background == kStarNotGiven, settings.IterativeBackground, iterate, false,
                    settings.NoiseVariance, settings.Gain);
    // Has to follow the measurement, so that nothing it set remains for a calibration that is not
    // in use.
    if (!UseAstrometry()) star.HasRADec = false;
    if (!UsePhotometry()) star.HasMag = false;
    if (toggle)
        Stars.ToggleStar(star);
    else
        Stars.Add(star);
    NotifyStarWindows(true);
}

void TAstroDocument::AddStarAt(int32_t x, int32_t y)
{
    MeasureAndAddStar(x, y, 0, 0, 0, kStarNotGiven, true, false);
}

void TAstroDocument::AddStarWithApertures(int32_t x, int32_t y, bool iterate, int32_t aperture)
{
    const TStarOptions& options = GlobalOptions.Stars;
    MeasureAndAddStar(x, y, aperture, options.R_GAP, options.R_BKG, kStarNotGiven, iterate, true);
}

void TAstroDocument::AddStarWithValue(int32_t x, int32_t y, int32_t aperture, double background, bool iterate)
{
    // Gap and ring are 0 because the background is given by the caller.
    MeasureAndAddStar(x, y, aperture, 0, 0, background, iterate, false);
}

// Finds the brightest pixel near (x, y) and accepts it only if it has the shape of a star peak
// and, once measured, enough signal to noise. The position is written on success only, and the
// star list is not changed.
bool TAstroDocument::DetectStarAt(int32_t x, int32_t y, int32_t radius, TPoint& position) const
{
    const TStarOptions& options = GlobalOptions.Stars;
    const TPoint peak = Image->FindPeakNear(x, y, std::clamp(radius, 1, kMaxDetectRadius), true);
    if (!Image->IsStarPeak(peak.x, peak.y, options.DetectFWMin, options.DetectFWMax, kPeakNoiseUnits))
        return false;
    TStarItem star;
    star.Init(peak.x, peak.y, options.D_APE, options.R_GAP, options.R_BKG, kStarNotGiven);
    const TMeasureSettings settings = MeasureSettings();
    Image->CalcStar(star, true, settings.IterativeBackground, true, false, settings.NoiseVariance,
                    settings.Gain);
    // Of these limits only the lowest signal to noise comes from the options; the others run from
    // 0 to kNoLimit.
    if (!star.PassesLimits(options.DetectSNMin, kNoLimit, 0.0, kNoLimit, 0.0, kNoLimit)) return false;
    position = peak;
    return true;
}

void TAstroDocument::ClickAt(int32_t x, int32_t y)
{
    TPoint star;
    if (DetectStarAt(x, y, 1, star))
        AddStarAt(star.x, star.y);
    else
        SelectPointAt(x, y);
}

void TAstroDocument::ClearFoundStars()
{
    if (Stars.Count() == 0) return;
    Stars.Clear();
    RedrawView();
    NotifyStarWindows(true);
    // The chart gets the same call as for a closing document.
    if (IFormChart* chart = FormChart()) chart->DocumentClosing(this);
}

// False means that the dialog is missing or was cancelled. Keeping the current stars counts as
// success, though no search is run.
bool TAstroDocument::FindStars(bool ask, bool showCurrent)
{
    IFormFindStars* dialog = nullptr;
    if (ask) {
        dialog = EnsureFormFindStars();
        if (dialog == nullptr) return false;
        dialog->ShowCurrentButton(showCurrent, Stars.Count());
        if (dialog->ShowModal() != vcl::mrOk) return false;
        if (dialog->KeepCurrentStars()) {
            NotifyStarWindows(true);
            return true;
        }
    } else {
        // Callers that do not ask have made the dialog and set its count.
        dialog = FormFindStars();
        if (dialog == nullptr) return false;
    }
    FindStarsWith(dialog->Settings());
    return true;
}

void TAstroDocument::FindStarsWith(const TFindStarsSettings& p)
{
    // A limit of 0 or less means no upper limit.
    const double fluxMax = p.FluxMax <= 0.0 ? kNoLimit : p.FluxMax;

    if (GlobalOptions.Debug.Generic) {
        std::unique_ptr<TStarList> found = Image->FindMeasuredStars(10, false);
        found->CopyTo(Stars);
    } else {
        DetectStars(*Image, Stars, p.Count, p.FwhmMin, p.FwhmMax, p.SnMin, fluxMax, kFindRoundnessLimit,
                    p.Aperture, p.Gap, p.Ring, false, false);
        const TMeasureSettings settings = MeasureSettings();
        // PassesLimits judges measured figures, so the stars are measured before they are
        // filtered.
        for (TStarItem& star : Stars.Items())
            Image->CalcStar(star, true, settings.IterativeBackground, true, false, settings.NoiseVariance,
                            settings.Gain);
        // Runs backwards, so a deletion does not shift the stars still to be checked.
        for (int32_t i = Stars.Count() - 1; i >= 0; --i)
            if (!Stars.GetItem(i)->PassesLimits(p.SnMin, p.SnMax, p.FluxMin, fluxMax, p.PsnrMin, p.PsnrMax))
                Stars.Delete(i);
    }
    Stars.SortByFlux();
    // Thins out crowded quadrants before the final cut, so that the stars kept are spread over the
    // image. The rounds are capped: if one round drops one star, 1500 stars with a Count of 200
    // come down to 499, and Truncate removes the rest.
    if (GlobalOptions.Stars.FindDistributed)
        for (int32_t round = 0; round < kSpreadRounds && Stars.Count() > p.Count; ++round)
            Stars.DeleteFromCrowdedQuadrant(Width(), Height());
    Stars.Truncate(p.Count);
    RedrawView();
    NotifyStarWindows(true);
}

// Marks the star at index and shows its data; an index without a star removes the mark instead.
// With keepSelected the star also becomes the one SetStarCatalogData will fill in.
void TAstroDocument::HighlightStar(int32_t index, int32_t markKind, bool exclusive, bool keepSelected)
{
    if (index == kStarsWindowRow) index = SelectedStarIndex();
    if (exclusive) Stars.HighlightOnly(index);
    // Cleared before the lookup, so an earlier pending star cannot receive catalogue data meant
    // for another.
    Stars.PendingIndex = -1;
    const TStarItem* star = Stars.GetItem(index);
    if (star != nullptr) {
        // The redraw wipes the old mark and has to come before the new one is drawn.
        if (IsStarHighlighted() || exclusive) RedrawView();
        DrawMark(RoundClamped(star->Xc), RoundClamped(star->Yc), markKind);
        ShowStarInfo(index);
        if (keepSelected) Stars.PendingIndex = index;
        return;
    }
    // No mark is shown, so there is nothing to wipe and the redraw is saved.
    if (index == kNoStarIfShown && !IsStarHighlighted()) return;
    RedrawView();
    if (View != nullptr) View->SetMarkShown(false);
}

bool TAstroDocument::IsStarHighlighted() const
{
    return View != nullptr && View->MarkShown();
}

void TAstroDocument::ShowStarInfo(int32_t index)
{
    if (View == nullptr) return;
    if (const TStarItem* star = Stars.GetItem(index))
        View->ShowCursorInfo(RoundClamped(star->Xc), RoundClamped(star->Yc), true, kStarInfoTolerance);
    else
        View->UpdateStatusLine();
}

void TAstroDocument::DrawMarkAt(int32_t x, int32_t y, int32_t markKind)
{
    if (View == nullptr) return;
    // Wipes the earlier mark, as DrawMark by itself just adds another one.
    if (View->MarkShown()) RedrawView();
    DrawMark(x, y, markKind);
}

void TAstroDocument::DrawMark(int32_t x, int32_t y, int32_t markKind)
{
    if (View == nullptr) return;
    // Kind 0 passes false, false; kind 1 true, false; kind 2 true, true.
    View->DrawMark(x, y, markKind != 0, markKind == kMarkCentredNearEdge);
    View->SetMarkShown(true);
}

// Works once after HighlightStar was called with keepSelected: PendingIndex is reset at the end,
// so a second call returns false. An empty name leaves the star's present name in place.
bool TAstroDocument::SetStarCatalogData(double ra, double dec, double magnitude, const std::string& name)
{
    TStarItem* star = Stars.GetItem(Stars.PendingIndex);
    if (star == nullptr) return false;
    star->RA = ra;
    star->Dec = dec;
    star->Mag = magnitude;
    MarkIdentified(*star);
    if (!name.empty()) star->SetName(name);
    Stars.PendingIndex = -1;
    DrawStarMarks();
    NotifyStarWindows(true);
    return true;
}

bool TAstroDocument::AddStarAtSky(double ra, double dec, double magnitude, double colorIndex,
                                  const std::string& name)
{
    if (!Image->HasWcs) return false;
    double fx = 0.0;
    double fy = 0.0;
    if (!Image->SkyToPixelDeg(ra, dec, fx, fy)) return false;
    const int32_t x = RoundClamped(fx);
    const int32_t y = RoundClamped(fy);
    TPoint position;
    // The tighter search goes first, so the wider one is used only when nothing is found within
    // one pixel.
    if (!DetectStarAt(x, y, 1, position) && !DetectStarAt(x, y, 2, position)) return false;
    const int32_t before = Stars.Count();
    MeasureAndAddStar(position.x, position.y, 0, 0, 0, kStarNotGiven, true, true);
    // Toggling may have taken away a star already at this place. Only a grown list has the new
    // star at its back.
    const bool added = Stars.Count() > before;
    if (added) {
        TStarItem& star = Stars.Items().back();
        star.RA = ra;
        star.Dec = dec;
        MarkIdentified(star);
        star.Mag = RoundToDecade(magnitude, -4);
        star.BV = static_cast<float>(RoundToDecade(colorIndex, -4));
        star.ClearName();
        if (!name.empty()) star.SetName(name);
        // MeasureAndAddStar told the windows before the catalogue data were filled in, so they are
        // told again.
        NotifyStarWindows(true);
    }
    RedrawView();
    return added;
}

} // namespace ov
