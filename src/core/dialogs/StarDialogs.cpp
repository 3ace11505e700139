#include "dialogs/StarDialogs.h"

#include "dialogs/CompressEngine.h"
#include "dialogs/LiveDialogs.h"
#include "dialogs/LiveLastValues.h"
#include "dialogs/RemoveStarsEngine.h"

namespace ov {

TStarDetectionRecord TStarDetectionRecord::FromLaunch(const TLiveLaunch& launch)
{
    return {{static_cast<double>(launch.StarCount), launch.SnMin, launch.SnMax, launch.PsnrMin,
             launch.PsnrMax, launch.AduMin, launch.AduMax, launch.FwhmMin, launch.FwhmMax}};
}

std::vector<double> TStarDetectionRecord::Append(std::vector<double> values) const
{
    if (Detected()) values.insert(values.end(), Fields.begin(), Fields.end());
    return values;
}

bool CompressStarsMarksHidden()
{
    const TCompressEngine* engine = TCompressEngine::Current();
    if (LiveDialog(TLiveDialog::Compress) == nullptr || engine == nullptr) return false;
    return engine->Bound() ? !engine->MarkStars() : !LiveLastValues().Compress.Mark;
}

bool RemoveStarsMarksHidden()
{
    const TRemoveStarsEngine* engine = TRemoveStarsEngine::Current();
    if (LiveDialog(TLiveDialog::Remove) == nullptr || engine == nullptr) return false;
    return engine->Bound() ? !engine->MarkStars() : !LiveLastValues().RemoveStars.Mark;
}

} // namespace ov
