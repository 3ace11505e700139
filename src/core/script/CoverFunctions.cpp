// The functions of the cover and flat-field calibrator, under the two
// prefixes "covercalibrator." and "flatpanel.", through its facade. The
// readers without a guard answer as without a driver before the camera
// window has made the facade.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

namespace ov {

namespace {

// Never fails: the result tells whether the cover connected.
void FnCoverConnect(TFuncParams& p)
{
    const TConnectChoice choice = ReadConnectChoice(p);
    SetBool(p, TFCover::Connect(choice.UseOptions, choice.Chooser, choice.Simulator, choice.Identifier));
}

void FnCoverConnected(TFuncParams& p)
{
    SetBool(p, CoverIsConnected());
}

void FnCoverDisconnect(TFuncParams& p)
{
    TFCover::Disconnect();
    SetNone(p);
}

void FnCoverName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFCover::Name());
}

void FnCoverState(TFuncParams& p)
{
    p.Result->SetNumber(TFCover::State());
}

void FnCoverLight(TFuncParams& p)
{
    TFCover::Light(p.Number(0));
    SetNone(p);
}

void FnCoverOpen(TFuncParams& p)
{
    SetBool(p, TFCover::Open());
}

void FnCoverClose(TFuncParams& p)
{
    SetBool(p, TFCover::Close());
}

void FnCoverStop(TFuncParams& p)
{
    SetBool(p, TFCover::Stop());
}

const TBuiltinRow kCoverRows[] = {
    {"covercalibrator.connect|flatpanel.connect", FnCoverConnect, "|s", nullptr, bcDevice},
    {"covercalibrator.connected|flatpanel.connected", FnCoverConnected, "", nullptr, bcDevice},
    {"covercalibrator.disconnect|flatpanel.disconnect", FnCoverDisconnect, "", nullptr, bcDevice},
    {"covercalibrator.name|flatpanel.name", FnCoverName, "", nullptr, bcDevice},
    {"covercalibrator.state|flatpanel.state", FnCoverState, "", nullptr, bcDevice},
    {"covercalibrator.light|flatpanel.light", FnCoverLight, "n", RequireFlatPanel, bcDevice},
    {"covercalibrator.open|flatpanel.open", FnCoverOpen, "", RequireFlatPanel, bcDevice},
    {"covercalibrator.close|flatpanel.close", FnCoverClose, "", RequireFlatPanel, bcDevice},
    {"covercalibrator.stop|flatpanel.stop", FnCoverStop, "", RequireFlatPanel, bcDevice},
};

} // namespace

const TBuiltinFamily kCoverFunctions{"cover and flat panel", bsFamily, kCoverRows};

} // namespace ov
