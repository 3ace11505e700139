/*
 * Reads and writes two parallel sets of calibration fields, picked by one bool. The constructor
 * calls ResetCalibration, which goes through the setters, so new and reset objects hold the same
 * calibration.
 */
#include "base/options/TGuideOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TGuideOptions, OV_GUIDE_OPTIONS_FIELDS)

TGuideOptions::TGuideOptions()
{
    ResetCalibration();
}

double TGuideOptions::CalRA(bool setup2) const
{
    return setup2 ? RA2 : RA1;
}

double TGuideOptions::CalDE(bool setup2) const
{
    return setup2 ? DE2 : DE1;
}

double TGuideOptions::CalAngle(bool setup2) const
{
    return setup2 ? Angle2 : Angle1;
}

bool TGuideOptions::CalInvX(bool setup2) const
{
    return setup2 ? InvX2 : InvX1;
}

bool TGuideOptions::CalInvY(bool setup2) const
{
    return setup2 ? InvY2 : InvY1;
}

void TGuideOptions::SetCalRA(double value, bool setup2)
{
    (setup2 ? RA2 : RA1) = value;
}

void TGuideOptions::SetCalDE(double value, bool setup2)
{
    (setup2 ? DE2 : DE1) = value;
}

void TGuideOptions::SetCalAngle(double value, bool setup2)
{
    (setup2 ? Angle2 : Angle1) = value;
}

void TGuideOptions::SetCalInvX(bool value, bool setup2)
{
    (setup2 ? InvX2 : InvX1) = value;
}

void TGuideOptions::SetCalInvY(bool value, bool setup2)
{
    (setup2 ? InvY2 : InvY1) = value;
}

void TGuideOptions::ResetCalibration()
{
    // False addresses setup 1 and true setup 2, so one loop body covers both.
    for (bool setup2 : {false, true}) {
        SetCalRA(4.5, setup2);
        SetCalDE(4.5, setup2);
        SetCalAngle(0.0, setup2);
        SetCalInvX(false, setup2);
        SetCalInvY(false, setup2);
    }
    // Stands outside the loop because this field has no setup 1 counterpart.
    BumpPercent2 = 90.0;
}

} // namespace ov
