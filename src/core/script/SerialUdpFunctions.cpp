// The functions that let a script talk to outside equipment itself: a
// serial port of its own and single UDP datagrams.
#include "script/GeneralFamilies.h"

#include "script/GenericSupport.h"
#include "script/TFNetworkUDP.h"
#include "script/TFSerialPort.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

constexpr int32_t kDefaultBaud = 9600;

// Sending and receiving need the port object (an open that failed still
// made one: those calls then fail quietly).
bool RequireScriptSerialPort(TFuncParams& p)
{
    if (TFSerialPort::Exists()) return true;
    p.Fail("Serial port not connected");
    return false;
}

void FnSerialConnect(TFuncParams& p)
{
    int32_t baud = kDefaultBaud;
    bool dtrOff = false;
    if (p.ArgCount == 2) {
        if (ArgumentCode(*p.Args[1]) == acNumber)
            baud = RoundClamped(p.Number(1));
        else
            dtrOff = LowerCaseAscii(p.TextUtf8(1)) == "dtroff";
    }
    SetBool(p, TFSerialPort::Connect(RoundClamped(p.Number(0)), baud, dtrOff));
}

void FnSerialDisconnect(TFuncParams& p)
{
    TFSerialPort::Disconnect();
    SetNone(p);
}

void FnSerialSend(TFuncParams& p)
{
    SetBool(p, TFSerialPort::Send(p.TextUtf8(0)));
}

void FnSerialReceive(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFSerialPort::Receive());
}

void FnUdpSend(TFuncParams& p)
{
    SetBool(p, TFNetworkUDP::Send(p.TextUtf8(0), RoundClamped(p.Number(1)), p.Text(2)));
}

const TBuiltinRow kSerialUdpRows[] = {
    {"serial.connect", FnSerialConnect, "n|nn|ns", nullptr, bcExternal},
    {"serial.disconnect", FnSerialDisconnect, "", nullptr, bcExternal},
    {"serial.send", FnSerialSend, "s", RequireScriptSerialPort, bcExternal},
    {"serial.receive|serial.receive$", FnSerialReceive, "", RequireScriptSerialPort, bcExternal},
    {"udp.send", FnUdpSend, "sns", nullptr, bcExternal | bcNetwork},
};

} // namespace

const TBuiltinFamily kSerialUdpFunctions{"serial port and UDP", bsFamily, kSerialUdpRows};

} // namespace ov
