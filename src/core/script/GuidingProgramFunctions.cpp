// The "phd." functions: the external guiding program through the camera
// control window's client. Each blocks while it waits for the reply; none
// fails the script.
#include "script/GeneralFamilies.h"

#include "script/GenericSupport.h"
#include "script/TFPHD.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

// The settle values of a guide or dither call from argument Position on;
// the program's defaults below three arguments.
struct TSettleArgs
{
    double Pixels = 1.5;
    double Time = 6.0;
    double Timeout = 60.0;
};

TSettleArgs DitherArgs(const TFuncParams& p, int32_t position)
{
    TSettleArgs args;
    if (p.ArgCount < 3) return args;
    args.Pixels = p.Number(position);
    args.Time = p.Number(position + 1);
    args.Timeout = p.Number(position + 2);
    return args;
}

void FnPhdPause(TFuncParams& p)
{
    SetBool(p, TFPHD::Pause());
}

void FnPhdResume(TFuncParams& p)
{
    SetBool(p, TFPHD::Resume());
}

void FnPhdStop(TFuncParams& p)
{
    SetBool(p, TFPHD::Stop());
}

void FnPhdConnectDevices(TFuncParams& p)
{
    SetBool(p, TFPHD::ConnectDevices());
}

void FnPhdDisconnectDevices(TFuncParams& p)
{
    SetBool(p, TFPHD::DisconnectDevices());
}

void FnPhdStatus(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFPHD::Status());
}

void PhdGuide(TFuncParams& p, bool recalibrate)
{
    const TSettleArgs settle = DitherArgs(p, 0);
    SetBool(p, TFPHD::Guide(recalibrate, settle.Pixels, settle.Time, settle.Timeout));
}

void FnPhdGuide(TFuncParams& p)
{
    PhdGuide(p, false);
}

void FnPhdCalibrateAndGuide(TFuncParams& p)
{
    PhdGuide(p, true);
}

// Without the settle values the options' settle pixels and time count (the
// client takes them for pixels of -1).
void FnPhdDither(TFuncParams& p)
{
    const double amount = p.ArgCount > 0 ? RoundClamped(p.Number(0)) : -1.0;
    TSettleArgs settle = DitherArgs(p, 1);
    if (p.ArgCount != 4) settle.Pixels = -1.0;
    SetBool(p, TFPHD::Dither(amount, settle.Pixels, settle.Time, settle.Timeout));
}

void FnPhdSetExposure(TFuncParams& p)
{
    SetBool(p, TFPHD::SetExposure(RoundClamped(p.Number(0) * 1000.0)));
}

const TBuiltinRow kGuidingProgramRows[] = {
    {"phd.pause", FnPhdPause, "", nullptr, bcExternal},
    {"phd.resume", FnPhdResume, "", nullptr, bcExternal},
    {"phd.stop", FnPhdStop, "", nullptr, bcExternal},
    {"phd.connectdevices", FnPhdConnectDevices, "", nullptr, bcExternal},
    {"phd.disconnectdevices", FnPhdDisconnectDevices, "", nullptr, bcExternal},
    {"phd.status", FnPhdStatus, "", nullptr, bcExternal},
    {"phd.guide", FnPhdGuide, "|nnn", nullptr, bcExternal},
    {"phd.calibrateandguide", FnPhdCalibrateAndGuide, "|nnn", nullptr, bcExternal},
    {"phd.dither", FnPhdDither, "|n|nnnn", nullptr, bcExternal},
    {"phd.setexposure", FnPhdSetExposure, "n", nullptr, bcExternal},
};

} // namespace

const TBuiltinFamily kGuidingProgramFunctions{"guiding program", bsFamily, kGuidingProgramRows};

} // namespace ov
