/*
 * Holds the sequence back after a dither until a deadline or an earlier report from the guiding
 * program. Start sets the deadline and Done is then polled until it returns true; Done does not
 * look at Active, so callers check that themselves after Cancel.
 */
#include "devices/DitherWait.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TPHD2.h"
#include "platform/Clock.h"
#include "vcl/UiServices.h"

namespace ov {

void TDitherWait::Start(double ms)
{
    Active = true;
    LostNoted = false;
    End = platform::MsClock() + ms;
}

bool TDitherWait::Done(TPHD2* phd)
{
    bool done = platform::DeadlineReached(platform::MsClock(), End);
    // Once the deadline has passed the guider is not asked, so a wait that times out logs nothing.
    if (!done && GlobalOptions.Guide.DitherModePHD) {
        // The null test comes first here and below, so phd is used only when there is a client.
        const bool lost = phd == nullptr || !phd->Connected();
        if (phd == nullptr || phd->SettleDone()) {
            done = true;
            if (lost) {
                if (!LostNoted) LogWrite(LogGuider, "Guiding program not connected", true);
                LostNoted = true;
            } else if (phd->SettleFailed()) {
                LogWrite(LogGuider, "Settle failed: " + phd->SettleError(), true);
            } else if (GlobalOptions.TestSwitch1) {
                vcl::UiServices().Beep();
            }
        }
    }
    if (done) Active = false;
    return done;
}

} // namespace ov
