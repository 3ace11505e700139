/*
 * Drives telescopes that speak the LX200 commands over a serial port. Connect opens the port,
 * probes the mount and brings its precision in line with the option. ReadRaDec then keeps the last
 * two positions, from which IsSlewing and ReadSlewing judge movement without asking the mount.
 * Replies carry no mark of the query they answer, so the methods drain or parse what is waiting
 * before they trust a new one. The subclasses differ in how a move ends: with the stops of its
 * directions, by a pulse the mount times itself, or with the general stop.
 */
#include "devices/TGotoTE.h"

#include "base/options/TOVOptions.h"
#include "devices/Lx200Texts.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"

#include <cstdio>

namespace ov {

namespace {

constexpr const char* kLx200StopAll = "#:Q#";
// Movement per read that still counts as slewing: 2.5 arcseconds.
constexpr double kLx200SlewingDegrees = 0.000694444;
// How long one reply may take to come whole, in reads 50 ms apart.
constexpr int32_t kLx200ReplyMs = 3000;
constexpr int32_t kLx200ReplyStepMs = 50;
// Positions older than this say nothing about a slew: the link is silent.
constexpr uint32_t kLx200LinkTimeoutMs = 5000;

} // namespace

void TGotoTE::Send(const std::string& text)
{
    SerialWriteString(SerialPort, text);
}

std::string TGotoTE::Reply(int32_t waitMs)
{
    std::string bytes;
    SerialPort.ReadRaw(bytes, waitMs);
    return bytes;
}

std::string TGotoTE::ReplyUntil(const std::function<bool(const std::string&)>& complete)
{
    // The test sees the whole text so far, not just the latest bytes, as a reply may arrive in
    // pieces. On a timeout the partial text is returned, so callers must check it themselves.
    std::string bytes;
    for (int32_t waited = 0; waited < kLx200ReplyMs && SerialPort.IsOpen() && !complete(bytes);
         waited += kLx200ReplyStepMs)
        bytes += Reply(kLx200ReplyStepMs);
    return bytes;
}

bool TGotoTE::Connect(int32_t port, bool interactive, bool star2000)
{
    StopCommand = kLx200StopAll;
    // Cleared with positionRead_ so that positions from an earlier connection do not count as a
    // movement in this one.
    LastRa = PreviousRa = LastDec = PreviousDec = 0.0;
    positionRead_ = false;
    PortNumber = port;
    SerialPort.SetBaudIndex(6);
    if (!OpenSerial(interactive)) return false;
    if (star2000) ResetRelayBox();

    DriverWait(50);
    SerialDrain(SerialPort);
    // Byte 6 is ACK, which an LX200 answers with a letter for its alignment mode. Another answer,
    // or none, only brings a warning in interactive use, and connecting goes on.
    SerialPort.WriteByte(6);
    const std::string ack = Reply(100);
    if (interactive && ack != "A" && ack != "L" && ack != "P" && ack != "G")
        vcl::ShowWarningBox("Telescope", "Warning: Original LX200/ETX not recognized");

    DriverWait(100);
    Send("#:RG#");
    DriverWait(200);
    SerialDrain(SerialPort);

    // The length of an azimuth reply tells the mount's precision; toggle it
    // when it differs from the option.
    Send(":GZ#");
    // A short reply such as "123*45#" has 7 characters, one with seconds such as "123*45'30#" has
    // 10. As :U# toggles rather than sets, it may be sent only on a mismatch. No reply counts as
    // short.
    const size_t length = Reply(500).size();
    const bool high = GlobalOptions.Telescope.LX200HighPrecision;
    if ((high && length <= 7) || (!high && length > 7)) Send(":U#");
    return true;
}

void TGotoTE::Disconnect()
{
    SerialPort.Close();
}

bool TGotoTE::Can(uint8_t code)
{
    return code != CanInterprocess;
}

bool TGotoTE::ReadRaDec(double& ra, double& dec)
{
    bool ok = ParseLx200RaDec(Reply(0), ra, dec);
    // Sent even when the parse above succeeded, so that an answer can be waiting at the next call.
    // After a failed parse, the read below waits for the answer to this same request.
    Send(":GR#:GD#");
    if (!ok) ok = ParseLx200RaDec(Reply(100), ra, dec);
    if (!ok) return false;
    positionRead_ = true;
    lastPositionTick_ = platform::TickCount();
    // Shifted only after a good read. A failed one leaves both positions, and so the verdict of
    // IsSlewing, as they were; ReadSlewing uses the age of the last read to notice that.
    PreviousRa = LastRa;
    LastRa = ra;
    PreviousDec = LastDec;
    LastDec = dec;
    return true;
}

bool TGotoTE::ReadAltAz(double& az, double& alt)
{
    // Unlike ReadRaDec, a usable waiting reply ends the call without a new request.
    if (ParseLx200AltAz(Reply(0), az, alt)) return true;
    Send(":GA#:GZ#");
    return ParseLx200AltAz(Reply(100), az, alt);
}

bool TGotoTE::Goto(double ra, double dec)
{
    // A position reply still on its way must not be taken for an answer.
    SerialDrain(SerialPort);
    // The replies to this target must be read before :MS# goes out, or their digits would be taken
    // for the answer to the slew.
    Send(FormatLx200Goto(ra, dec, GlobalOptions.Telescope.LX200HighPrecision));
    // One digit for each coordinate, 1 when taken; what ends in '#' before
    // them is a late reply to an earlier query.
    const auto afterStale = [](const std::string& bytes) {
        const size_t hash = bytes.rfind('#');
        return hash == std::string::npos ? bytes : bytes.substr(hash + 1);
    };
    // For "12:34.5#1" the part after the last '#' is "1", so reading goes on; with "12:34.5#11" it
    // is "11" and both coordinates were taken. A timeout leaves fewer than two digits and ends as
    // a refusal.
    const std::string taken =
        afterStale(ReplyUntil([&](const std::string& b) { return afterStale(b).size() >= 2; }));
    // A refused coordinate leaves the previous target: no slew to it.
    if (taken.substr(0, 2) != "11") return false;
    Send(":MS#");
    // 0 starts the slew; 1 or 2 come with a message up to '#'.
    const std::string answer = ReplyUntil([](const std::string& b) {
        // A refusal is read up to its '#', so that its message is not left on the port for the
        // next query. Silence gives an empty answer and thus false.
        return (!b.empty() && b.front() == '0') || b.find('#') != std::string::npos;
    });
    return answer.starts_with('0');
}

bool TGotoTE::IsSlewing()
{
    return AngularSeparationMax(LastRa, PreviousRa, LastDec, PreviousDec) > kLx200SlewingDegrees;
}

std::optional<bool> TGotoTE::ReadSlewing()
{
    // With the last good read at 10000 ms, a call at 15000 still gives a verdict and one at 15001
    // gives none. The flag covers the time before the first read, when the tick means nothing.
    if (!positionRead_ || platform::TickCount() - lastPositionTick_ > kLx200LinkTimeoutMs)
        return std::nullopt;
    return IsSlewing();
}

void TGotoTE::SyncToTarget()
{
    Send("#:CM#");
    DriverWait(300);
    SerialDrain(SerialPort);
}

bool TGotoTE::Sync(double ra, double dec)
{
    // The target has to be set first, since the sync command that follows takes the current target
    // as the true position.
    Send(FormatLx200Goto(ra, dec, GlobalOptions.Telescope.LX200HighPrecision));
    DriverWait(300);
    SerialDrain(SerialPort);
    SyncToTarget();
    return true;
}

void TGotoTE::AbortSlew() {}

void TGotoTE::FocuserMotion(int32_t code)
{
    static constexpr const char* commands[] = {"#:F+#", "#:F-#", "#:FQ#", "#:FF#", "#:FS#"};
    // Codes 16 to 20 index the table, so 18 sends "#:FQ#", the focuser stop. Other codes send
    // nothing.
    if (code >= 16 && code <= 20) Send(commands[code - 16]);
}

void TGotoTE::CommandSend(const std::string& text)
{
    Send(text);
}

std::string TGotoTE::CommandReply()
{
    std::string text;
    SerialPort.ReadText(text, 0);
    return text;
}

void TGotoTE::TrackingOff()
{
    // A tracking rate of zero serves as off; TrackingOn returns to the sidereal rate.
    Send("#:ST0.0#");
}

void TGotoTE::TrackingOn()
{
    Send("#:TQ#");
}

void TLx200TE::Lx200Move(const char* move, const char* stop, int32_t ms)
{
    Send(move);
    // Remembered before the wait, because a negative time returns with the mount still moving and
    // leaves it to a later StopAll to end just these directions.
    StopCommand = stop;
    if (ms < 0) return;
    DriverWait(ms);
    StopAll();
}

void TLx200TE::MoveWest(int32_t ms)
{
    Lx200Move("#:Mw#", "#:Qw#", ms);
}

void TLx200TE::MoveEast(int32_t ms)
{
    Lx200Move("#:Me#", "#:Qe#", ms);
}

void TLx200TE::MoveNorth(int32_t ms)
{
    Lx200Move("#:Mn#", "#:Qn#", ms);
}

void TLx200TE::MoveSouth(int32_t ms)
{
    Lx200Move("#:Ms#", "#:Qs#", ms);
}

void TLx200TE::MoveNorthEast(int32_t ms)
{
    Lx200Move("#:Mn#:Me#", "#:Qn#:Qe#", ms);
}

void TLx200TE::MoveSouthEast(int32_t ms)
{
    Lx200Move("#:Ms#:Me#", "#:Qs#:Qe#", ms);
}

void TLx200TE::MoveNorthWest(int32_t ms)
{
    Lx200Move("#:Mn#:Mw#", "#:Qn#:Qw#", ms);
}

void TLx200TE::MoveSouthWest(int32_t ms)
{
    Lx200Move("#:Ms#:Mw#", "#:Qs#:Qw#", ms);
}

void TLx200TE::StopAll()
{
    Send(StopCommand);
    // Back to the general stop, so that a second StopAll halts every direction.
    StopCommand = kLx200StopAll;
}

void TLx200TE::SetGuideRate(int32_t kind)
{
    static constexpr const char* commands[] = {"#:RG#", "#:RC#", "#:RM#", "#:RS#"};
    // A kind outside 1 to 4 sends a lone '#', which selects no speed.
    Send(kind >= 1 && kind <= 4 ? commands[kind - 1] : "#");
}

bool TLx200TE::Park()
{
    Send("#:hP#");
    return true;
}

bool TLx200TE::Unpark()
{
    Send("#:hW#");
    return true;
}

void TLx200GpsTE::GpsMove(char direction, const char* move, const char* stop, int32_t ms)
{
    // The mount times the move only when a duration is given and either the guide speed is
    // selected or GuidePulse asks for it. GuidePulse is cleared on each path, so it covers a
    // single move. The diagonal moves are inherited and do not come through here.
    if (ms < 0 || (GuideRateKind != 1 && !GuidePulse)) {
        Lx200Move(move, stop, ms);
        GuidePulse = false;
        return;
    }
    GuidePulse = false;
    if (ms == 0) return;
    char command[24];
    // 250 ms to the west becomes ":Mgw0250#".
    std::snprintf(command, sizeof command, ":Mg%c%04d#", direction, static_cast<int>(ms));
    Send(command);
    // No stop follows, as the mount ends the pulse itself; the wait keeps the call from returning
    // before the pulse is over.
    DriverWait(ms);
}

void TLx200GpsTE::MoveWest(int32_t ms)
{
    GpsMove('w', "#:Mw#", "#:Qw#", ms);
}

void TLx200GpsTE::MoveEast(int32_t ms)
{
    GpsMove('e', "#:Me#", "#:Qe#", ms);
}

void TLx200GpsTE::MoveNorth(int32_t ms)
{
    GpsMove('n', "#:Mn#", "#:Qn#", ms);
}

void TLx200GpsTE::MoveSouth(int32_t ms)
{
    GpsMove('s', "#:Ms#", "#:Qs#", ms);
}

void TLx200GpsTE::SetGuideRate(int32_t kind)
{
    GuideRateKind = kind;
    TLx200TE::SetGuideRate(kind);
}

void TEtxTE::EtxMove(const char* move, int32_t ms)
{
    // Two directions travel in one text, and the general stop ends both, so StopCommand plays no
    // part here.
    Send(move);
    if (ms < 0) return;
    DriverWait(ms);
    Send(kLx200StopAll);
}

void TEtxTE::MoveWest(int32_t ms)
{
    EtxMove("#:Mw#", ms);
}

void TEtxTE::MoveEast(int32_t ms)
{
    EtxMove("#:Me#", ms);
}

void TEtxTE::MoveNorth(int32_t ms)
{
    EtxMove("#:Mn#", ms);
}

void TEtxTE::MoveSouth(int32_t ms)
{
    EtxMove("#:Ms#", ms);
}

void TEtxTE::MoveNorthEast(int32_t ms)
{
    EtxMove("#:Mn#:Me#", ms);
}

void TEtxTE::MoveSouthEast(int32_t ms)
{
    EtxMove("#:Ms#:Me#", ms);
}

void TEtxTE::MoveNorthWest(int32_t ms)
{
    EtxMove("#:Mn#:Mw#", ms);
}

void TEtxTE::MoveSouthWest(int32_t ms)
{
    EtxMove("#:Ms#:Mw#", ms);
}

void TEtxTE::StopAll()
{
    Send(kLx200StopAll);
}

void TEtxTE::SetGuideRate(int32_t kind)
{
    // Kinds 2 and 3 share one speed.
    static constexpr const char* commands[] = {"#:Sw2#", "#:Sw3#", "#:Sw3#", "#:Sw4#"};
    Send(kind >= 1 && kind <= 4 ? commands[kind - 1] : "#");
}

} // namespace ov
