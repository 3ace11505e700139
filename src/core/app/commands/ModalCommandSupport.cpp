#include "app/commands/ModalCommandSupport.h"

#include "app/commands/DocumentResolution.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/dialogs/AskPrompts.h"
#include "base/Random.h"
#include "base/Rounding.h"
#include "documents/uAstroDoc.h"

#include <algorithm>

namespace ov {

bool ResolveColorDocument(TAstroDocument*& document)
{
    return ResolveDocument(document) && !TOVMasterLiveFilter::IsBusy() && document->IsColor();
}

bool AskPixel(TAskTwoSetup& ask, int32_t& x, int32_t& y)
{
    ask.Minimum1 = 0;
    ask.Minimum2 = 0;
    ask.Start1 = 0;
    ask.Start2 = 0;
    ask.Step1 = 1;
    ask.Step2 = 1;
    ask.Remember = true;
    double ax = 0;
    double ay = 0;
    if (!AskPrompts().AskTwo(ask, ax, ay)) return false;
    x = RoundClamped(ax);
    y = RoundClamped(ay);
    return true;
}

int32_t TextWindowStagger()
{
    double u = 0;
    RandomUniforms(&u, 1);
    return std::clamp(static_cast<int32_t>(u * 10), 0, 9);
}

} // namespace ov
