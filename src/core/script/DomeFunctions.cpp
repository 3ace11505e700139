// The functions of the dome ("dome."), through its facade. The readers
// without a guard answer as without a driver before the camera window has
// made the facade.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

namespace ov {

namespace {

// Never fails: the result tells whether the dome connected.
void FnDomeConnect(TFuncParams& p)
{
    // The row takes no argument or one text ("|s"); the choice read from it is passed on as three
    // switches and an identifier.
    const TConnectChoice choice = ReadConnectChoice(p);
    SetBool(p, TFDome::Connect(choice.UseOptions, choice.Chooser, choice.Simulator, choice.Identifier));
}

void FnDomeConnectPoth(TFuncParams& p)
{
    // All three switches are off, so only the fixed identifier tells the facade which driver to
    // connect.
    SetBool(p, TFDome::Connect(false, false, false, "POTH.Dome"));
}

void FnDomeConnected(TFuncParams& p)
{
    SetBool(p, DomeIsConnected());
}

void FnDomeDisconnect(TFuncParams& p)
{
    // The script gets no result here; it can ask "dome.connected" afterwards.
    TFDome::Disconnect();
    SetNone(p);
}

void FnDomeName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFDome::Name());
}

void FnDomeOpenShutter(TFuncParams& p)
{
    SetBool(p, TFDome::OpenShutter());
}

void FnDomeCloseShutter(TFuncParams& p)
{
    SetBool(p, TFDome::CloseShutter());
}

void FnDomeFindHome(TFuncParams& p)
{
    SetBool(p, TFDome::FindHome());
}

void FnDomePark(TFuncParams& p)
{
    // Sets no NewState, so this row does not itself put the script into a waiting state. A script
    // can follow the dome with "dome.slewing" and "dome.atpark".
    SetBool(p, TFDome::Park());
}

void FnDomeShutterStatus(TFuncParams& p)
{
    p.Result->SetNumber(TFDome::ShutterStatus());
}

void FnDomeAtHome(TFuncParams& p)
{
    SetBool(p, TFDome::AtHome());
}

void FnDomeAtPark(TFuncParams& p)
{
    SetBool(p, TFDome::AtPark());
}

void FnDomeSlewing(TFuncParams& p)
{
    SetBool(p, TFDome::Slewing());
}

void FnDomeGetSlaved(TFuncParams& p)
{
    SetBool(p, TFDome::GetSlaved());
}

void FnDomeSetSlaved(TFuncParams& p)
{
    // A number above 0.5 turns slaving on and anything else turns it off: 1 is on, while 0, 0.5
    // and -1 are off. The result is the facade's answer, not the state asked for.
    SetBool(p, TFDome::SetSlaved(p.Number(0) > 0.5));
}

// The commands that move the dome or its shutter, and the shutter status, carry RequireDome and
// are refused before their function runs. The other rows have no guard, so they must cope with a
// dome that is not connected; keep that in mind when adding one.
const TBuiltinRow kDomeRows[] = {
    {"dome.connect", FnDomeConnect, "|s", nullptr, bcDevice},
    {"dome.connectpoth", FnDomeConnectPoth, "", nullptr, bcDevice},
    {"dome.connected", FnDomeConnected, "", nullptr, bcDevice},
    {"dome.disconnect", FnDomeDisconnect, "", nullptr, bcDevice},
    {"dome.name", FnDomeName, "", nullptr, bcDevice},
    {"dome.openshutter", FnDomeOpenShutter, "", RequireDome, bcDevice},
    {"dome.closeshutter", FnDomeCloseShutter, "", RequireDome, bcDevice},
    {"dome.findhome", FnDomeFindHome, "", RequireDome, bcDevice},
    {"dome.park", FnDomePark, "", RequireDome, bcDevice},
    {"dome.shutterstatus", FnDomeShutterStatus, "", RequireDome, bcDevice},
    {"dome.athome", FnDomeAtHome, "", nullptr, bcDevice},
    {"dome.atpark", FnDomeAtPark, "", nullptr, bcDevice},
    {"dome.slewing", FnDomeSlewing, "", nullptr, bcDevice},
    {"dome.getslaved", FnDomeGetSlaved, "", nullptr, bcDevice},
    {"dome.setslaved", FnDomeSetSlaved, "n", nullptr, bcDevice},
};

} // namespace

const TBuiltinFamily kDomeFunctions{"dome", bsFamily, kDomeRows};

} // namespace ov
