#include "astrometry/FindStarsSettingsForm.h"

#include <memory>

namespace ov {

IFormFindStars& EnsureFindStarsSettings()
{
    if (IFormFindStars* form = EnsureFormFindStars()) return *form;
    SetFormFindStarsFactory([] { return std::make_unique<TFindStarsSettingsForm>(); });
    return *EnsureFormFindStars();
}

} // namespace ov
