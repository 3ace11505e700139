/*
 * Fills a windowless search form from the global star options and supplies it when no other form
 * can be made. The options are read once, in the constructor, so later changes to them do not
 * reach an existing form.
 */
#include "astrometry/FindStarsSettingsForm.h"

#include "base/options/TOVOptions.h"

#include <memory>

namespace ov {

TFindStarsSettingsForm::TFindStarsSettingsForm()
{
    const TStarOptions& stars = GlobalOptions.Stars;
    Values.Count = stars.FindCount;
    Values.SnMin = stars.DetectSNMin;
    Values.SnMax = 100000.0;
    Values.FluxMin = 0.0;
    Values.FluxMax = 1e9;
    Values.FwhmMin = stars.DetectFWMin;
    Values.FwhmMax = stars.DetectFWMax;
    Values.PsnrMin = stars.DetectPSNRMin;
    Values.PsnrMax = 1000.0;
    Values.Aperture = stars.D_APE;
    Values.Gap = stars.R_GAP;
    Values.Ring = stars.R_BKG;
}

IFormFindStars& EnsureFindStarsSettings()
{
    if (IFormFindStars* form = EnsureFormFindStars()) return *form;
    // This replaces the factory only after the first request gave no form; the second request then
    // builds one from it.
    SetFormFindStarsFactory([] { return std::make_unique<TFindStarsSettingsForm>(); });
    return *EnsureFormFindStars();
}

} // namespace ov
