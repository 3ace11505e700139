/*
 * Turns typed text into a sky position and sends the mount there or syncs it. ResolveObject runs
 * ParseObject and keeps the result twice, in degrees: ObjectRA and ObjectDec in J2000 for the
 * atlas and the target list, GotoRA and GotoDec in the epoch the mount is driven in. GotoObject,
 * SyncObject and AddObjectToList work from that stored result, so ResolveObject has to come first
 * and ObjectValid has to be set. Slews by coordinates pass through GotoRaDec, which takes hours
 * and updates SlewState and the last target. Resolved objects that are slewed to or synced also
 * enter the history, whose newest four are kept in the options.
 */
#include "atlas/BrightStarNames.h"
#include "atlas/Constellations.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "atlas/THipCatalog.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TTelescope.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace ov {

namespace {

// The whole trimmed text as a decimal integer, Default when it is not one.
int32_t TelescopeIntOr(std::string_view text, int32_t fallback)
{
    text = TrimText(text);
    // from_chars accepts a leading minus but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number followed by other text stops early, as in "12A", and counts as no number. An
    // overflowing value sets an error and gives the fallback too.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

// Steps 7 and 10 of the lookup: the bodies whose places come from orbits,
// which need the planetary series (a missing series is no position).
bool SolarSystemPosition(const std::string& s, double& ra, double& dec, double& mag)
{
    // The Sun is never a target: a slew to it would ruin the instrument.
    const int32_t body = FindPlanetByName(s, false);
    if (body < 0) return false;
    try {
        GlobalSolarSystem.PositionAt(body, NowUTCJulian(), ra, dec, mag);
        return true;
    } catch (const EOrvetica&) {
        return false;
    }
}

bool MinorPlanetPosition(std::string& s, double& ra, double& dec, double& mag)
{
    bool comet = false;
    if (s.starts_with("C ") || s.starts_with("COMET ")) {
        // The string belongs to the caller and is changed in place: "C 2020 F3" becomes "2020 F3",
        // and the lookups that follow in ParseObject see the shortened text.
        s = std::string(TrimText(s.substr(s.find(' ') + 1)));
        comet = true;
    }
    const int32_t index = GlobalMinorPlanets.PackedDesignation(s, comet);
    if (index < 0) return false;
    try {
        return GlobalMinorPlanets.PositionAt(index, NowUTCJulian(), ra, dec, mag);
    } catch (const EOrvetica&) {
        return false;
    }
}

bool CatalogueStar(const std::string& s, double& ra, double& dec, double& mag)
{
    int32_t variable = -1;
    // The first catalogue that knows the name wins, so the order settles which object an ambiguous
    // name means. A constellation label has no magnitude and leaves the caller's value as it was.
    if (FindBrightStarByName(s, ra, dec, mag)) return true;
    if (ConstellationLabelPosition(s, ra, dec)) return true;
    if (FindStarByConstellationDesignation(s, ra, dec, mag)) return true;
    if (FindHDStar(s, ra, dec, mag)) return true;
    if (FindVariableStarByName(s, ra, dec, mag, variable)) return true;
    if (s.starts_with("HIP")) {
        // "HIP 123" leaves " 123", which is trimmed and read as 123. "HIP" alone, or with other
        // text after it, gives 0 and is refused by the test below.
        const int32_t n = TelescopeIntOr(std::string_view(s).substr(3, 99), 0);
        if (n > 0 && HipCatalog().FindStar(n, ra, dec, mag)) return true;
    }
    return false;
}

void ShowObjectFormatError(const std::string& text)
{
    vcl::ShowErrorBox("Telescope", "Format error : \"" + text + "\"");
}

} // namespace

// Finds the place for one line of text by trying each source in turn until one answers. The
// position comes back in J2000 degrees, and mag stays 99 when the source gives none. The dynamic
// flag is set for minor planets and comets only, not for planets. On failure the name is empty and
// the coordinates must not be used.
bool TTelescopeControl::ParseObject(const std::string& text, double& ra, double& dec, double& mag,
                                    std::string& name, bool& dynamic)
{
    name.clear();
    mag = 99.0;
    ra = dec = 0.0;
    dynamic = false;
    std::string s = text;
    // The remark is cut before quotes are looked at, so two slashes inside a quoted name end the
    // text as well.
    if (const size_t comment = s.find("//"); comment != std::string::npos) s.erase(comment);
    s = std::string(TrimText(s));
    if (s.empty()) return false;

    bool explicitName = false;
    name = s;
    // A quoted name may stand before the place: "My field" 10 20 30 +40 50 00 takes My field as
    // the name and looks up the rest. Without a closing quote the text is refused.
    if (s.front() == '"') {
        const size_t close = s.find('"', 1);
        if (close == std::string::npos) {
            name.clear();
            return false;
        }
        name = s.substr(1, close - 1);
        s = std::string(TrimText(std::string_view(s).substr(close + 1)));
        // The other form puts a bar between name and place. It needs a space on both sides, which
        // the lines from SelectedTargetText have.
        explicitName = true;
    } else if (const size_t bar = s.find(" | "); bar != std::string::npos) {
        name = std::string(TrimText(std::string_view(s).substr(0, bar)));
        s = std::string(TrimText(std::string_view(s).substr(bar + 3)));
        explicitName = true;
    }
    if (s.empty()) {
        name.clear();
        return false;
    }
    // Only text without a name of its own is put in capitals for the lookup; after an explicit
    // name the place is searched as typed. The shown name follows the kind of text: "m31" becomes
    // "M31", while "vega" becomes "Vega".
    if (!explicitName) {
        s = UpperCaseAscii(s);
        if (HasDigit(s))
            name = UpperCaseAscii(name);
        else
            CapitalizeFirst(name);
    }
    if (s == "LUNA") s = "MOON";

    if (SolarSystemPosition(s, ra, dec, mag)) return true;
    if (CatalogueStar(s, ra, dec, mag)) return true;
    if (MinorPlanetPosition(s, ra, dec, mag)) {
        dynamic = true;
        return true;
    }
    // Coordinates are tried only after the catalogues and minor planets, since designations can
    // begin with a digit too. Without an explicit name the target list supplies a new one.
    if (!s.empty() && s.front() >= '0' && s.front() <= '9' && ParseRADecText(s, ra, dec, true)) {
        if (!explicitName) name = TargetList.NewName();
        return true;
    }
    int32_t item = -1, kind = -1;
    if (FindDeepSkyObject(s, ra, dec, mag, item, kind)) return true;
    name.clear();
    return false;
}

bool TTelescopeControl::ResolveTarget(const std::string& text, double& raHours, double& dec)
{
    double ra = 0.0, mag = 0.0;
    std::string name;
    bool dynamic = false;
    // The result stays in J2000. On failure raHours is left alone, but dec has already been
    // overwritten by ParseObject.
    if (!ParseObject(text, ra, dec, mag, name, dynamic)) return false;
    raHours = ra / 15.0;
    return true;
}

void TTelescopeControl::ResolveObject(const std::string& text)
{
    ObjectText = text;
    double ra = 0.0, dec = 0.0, mag = 0.0;
    std::string name;
    bool dynamic = false;
    if (ParseObject(text, ra, dec, mag, name, dynamic)) {
        // Has to run before the precession below, which changes ra and dec in place; the atlas
        // mark is in J2000.
        if (OnTargetMark && IsGotoPageActive && IsGotoPageActive()) OnTargetMark(ra, dec);
        ObjectRA = ra;
        ObjectDec = dec;
        if (GlobalOptions.Telescope.GotoJNow) PrecessFromJ2000(NowUTCJulian(), ra, dec);
        ObjectValid = true;
        GotoRA = ra;
        GotoDec = dec;
        ObjectName = name;
        ObjectDynamic = dynamic;
    } else {
        // Only the flag is cleared. The coordinates and name of the previous object remain, so a
        // reader must test ObjectValid first.
        ObjectValid = false;
    }
    if (OnObjectChanged) OnObjectChanged();
}

int32_t TTelescopeControl::ObjectAltitudeMark(double& az, double& alt) const
{
    az = alt = 0.0;
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    // 0 means that no verdict is possible, which GotoObject treats as no reason to ask. Otherwise
    // 1 is at or above the minimum altitude and -1 is below it.
    if (site.IsDefaultSite() || ObjectRA < 0.0 || !ObjectValid) return 0;
    EquToHor(ObjectRA, ObjectDec, site.Lon, site.Lat, NowUTCJulian(), az, alt);
    return alt >= GlobalOptions.Telescope.MinAltitude ? 1 : -1;
}

void TTelescopeControl::ShowOnAtlas(double raDeg, double decDeg, bool forced)
{
    if (!OnTelescopeMark) return;
    // Callers pass the position as the mount has it; with the JNow option it is taken back to
    // J2000 for the atlas.
    if (GlobalOptions.Telescope.GotoJNow) PrecessToJ2000(NowUTCJulian(), raDeg, decDeg);
    OnTelescopeMark(raDeg, decDeg, forced);
}

bool TTelescopeControl::GotoRaDec(double raHours, double dec)
{
    if (!IsConnected()) return false;
    // Callers may pass an hour value outside the day, as the flip near the meridian does, so it is
    // folded before it is logged, sent and remembered.
    NormalizeRADec(raHours, dec);
    const std::string text = RAToTextCompact(raHours * 15.0, true, true) + " " + DecToTextM0(dec);
    if (!MainDriver->Goto(raHours, dec)) {
        // A refused GOTO resets the slew state but leaves the last target as it was, since the
        // mount did not go anywhere new.
        SlewState = SlewIdle;
        vcl::Beep();
        LogWrite(LogTelescope, "GOTO failed: " + text, true);
        return false;
    }
    LogWrite(LogTelescope, "GOTO: " + text, false);
    SlewState = SlewCommanded;
    ParkPending = false;
    Caption("Slewing to  " + text + " ...");
    CaptionCountdown = 0;
    LastGotoRA = raHours;
    LastGotoDec = dec;
    // A slew by bare coordinates has no name, and the old one must not stick to the new place.
    // GotoObject fills it in again after this returns.
    LastGotoName.clear();
    if (OnTargetMark) {
        double ra = raHours * 15.0, d = dec;
        if (GlobalOptions.Telescope.GotoJNow) PrecessToJ2000(NowUTCJulian(), ra, d);
        OnTargetMark(ra, d);
    }
    return true;
}

bool TTelescopeControl::GotoAltAz(double az, double alt)
{
    if (!IsConnected()) return false;
    if (!MainDriver->GotoAltAz(az, alt)) {
        SlewState = SlewIdle;
        vcl::Beep();
        LogWrite(LogTelescope, "GOTO Alt-Azi failed", true);
        return false;
    }
    LogWrite(LogTelescope, "GOTO Alt-Azi", false);
    SlewState = SlewCommanded;
    ParkPending = false;
    Caption("Slewing to AziAlt ...");
    CaptionCountdown = 0;
    return true;
}

void TTelescopeControl::ClearObjectText()
{
    // Empty text never parses, so this clears ObjectValid and tells the listeners through the
    // usual path.
    ResolveObject("");
}

bool TTelescopeControl::GotoObject()
{
    if (!ObjectValid || TextIsBlank(ObjectText)) {
        ShowObjectFormatError(ObjectText);
        ClearObjectText();
        return false;
    }
    double az = 0.0, alt = 0.0;
    if (ObjectAltitudeMark(az, alt) < 0 && GlobalOptions.Telescope.ConfirmLowGotos &&
        vcl::AskOkCancel("Low altitude", "Confirm GOTO at low altitude ?") != vcl::IDOK)
        return false;
    const IFormGUIAutoguide* autoguide = FormGUIAutoguide();
    if (GuideWindowOpen() ||
        (AutoguideWindowOpen() && autoguide->RunState != IFormGUIAutoguide::RunStopped)) {
        vcl::ShowInfoBox("Telescope", "Please close the Guide Window");
        return false;
    }
    if (GlobalOptions.Camera.SequenceNameFromGoto && ShowNextTarget) ShowNextTarget(ObjectText);
    // Copies, because GotoRaDec calls handlers. One that resolves another object would otherwise
    // change the name and history entry of this slew.
    const std::string text = ObjectText;
    const std::string name = ObjectName;
    if (!GotoRaDec(GotoRA / 15.0, GotoDec)) {
        Caption("*** GOTO FAILED ***");
        CaptionCountdown = 4;
    } else {
        // Only an accepted slew names the images taken where it went.
        LastGotoName = name.size() >= 2 ? name : std::string();
    }
    // The text is remembered even when the mount refused the slew, so the user can pick it again.
    // The return value below still tells the two apart, as a refusal leaves SlewIdle.
    AddObjectHistory(text);
    return SlewState == SlewCommanded;
}

void TTelescopeControl::SetSynced()
{
    Caption("Synced");
    CaptionCountdown = 2;
}

bool TTelescopeControl::SyncTo(double raHours, double dec)
{
    if (!IsConnected()) return false;
    if (!MainDriver->Sync(raHours, dec)) {
        LogWrite(LogTelescope, "Sync failed: " + RADecToText(raHours * 15.0, dec), true);
        return false;
    }
    ShowOnAtlas(raHours * 15.0, dec, true);
    LogWrite(LogTelescope, "Sync to: " + RADecToText(raHours * 15.0, dec), false);
    return true;
}

bool TTelescopeControl::SyncObject()
{
    if (!IsConnected() || !ObjectValid) return false;
    // Uses the mount's epoch, as a GOTO does. The driver's answer is not looked at, so true means
    // that the command was sent; SyncTo is the one that reports a refusal.
    MainDriver->Sync(GotoRA / 15.0, GotoDec);
    SetSynced();
    ShowOnAtlas(GotoRA, GotoDec, true);
    platform::SleepMs(200);
    AddObjectHistory(ObjectText);
    return true;
}

bool TTelescopeControl::SyncLast()
{
    if (!IsConnected()) return false;
    MainDriver->SyncToTarget();
    SetSynced();
    // A negative value means that there is no last target to mark on the atlas.
    if (LastGotoRA >= 0.0) ShowOnAtlas(LastGotoRA * 15.0, LastGotoDec, true);
    platform::SleepMs(200);
    return true;
}

bool TTelescopeControl::SyncPosition(double raDeg, double decDeg)
{
    if (!IsConnected()) return false;
    // The position arrives in J2000 and is converted for the mount; ShowOnAtlas converts it back
    // for the mark.
    if (GlobalOptions.Telescope.GotoJNow) PrecessFromJ2000(NowUTCJulian(), raDeg, decDeg);
    MainDriver->Sync(raDeg / 15.0, decDeg);
    SetSynced();
    ShowOnAtlas(raDeg, decDeg, true);
    platform::SleepMs(200);
    return true;
}

void TTelescopeControl::AddObjectHistory(const std::string& text)
{
    const std::string item(TrimText(text));
    if (item.empty()) return;
    // A full list gives up its last entry to make room for the new one.
    if (History.size() > static_cast<size_t>(kHistoryMax - 1))
        History.erase(History.begin() + (kHistoryMax - 1));
    const auto found = std::find(History.begin(), History.end(), text);
    // An empty list also has begin equal to end, so without the second test the first entry could
    // never be added.
    if (found == History.begin() && !History.empty()) return;
    const ptrdiff_t old = found == History.end() ? -1 : found - History.begin();
    History.insert(History.begin(), text);
    // The insertion moved the older copy one place down. Adding C to A, B, C finds it at 2 and
    // gives C, A, B, C; erasing index 3 leaves C, A, B.
    if (old > 0) History.erase(History.begin() + old + 1);
    std::string* stored[] = {&GlobalOptions.Telescope.LastObject1, &GlobalOptions.Telescope.LastObject2,
                             &GlobalOptions.Telescope.LastObject3, &GlobalOptions.Telescope.LastObject4};
    // With fewer than four entries the remaining options keep their values. LoadHistory reads them
    // back in the same order, newest first.
    for (size_t i = 0; i < std::size(stored) && i < History.size(); ++i)
        *stored[i] = History[i];
    if (OnHistoryChanged) OnHistoryChanged();
}

void TTelescopeControl::LoadHistory()
{
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    History.clear();
    for (const std::string* item :
         {&options.LastObject1, &options.LastObject2, &options.LastObject3, &options.LastObject4})
        if (!item->empty()) History.push_back(*item);
    if (OnHistoryChanged) OnHistoryChanged();
}

std::string TTelescopeControl::SelectedTargetText(int32_t index) const
{
    const TATargetItem* item = TargetList.GetItem(index);
    return item ? item->Name + "  |  " + item->CoordinatesText() : std::string();
}

bool TTelescopeControl::AddObjectToList()
{
    if (!ObjectValid || TextIsBlank(ObjectText)) {
        ShowObjectFormatError(ObjectText);
        ClearObjectText();
        return false;
    }
    // Takes the J2000 position rather than the one meant for the mount, so the list does not
    // depend on the JNow option. The list wants hours, hence the division.
    TargetList.AddTarget(ObjectName, "", ObjectRA / 15.0, ObjectDec, ObjectDynamic);
    return true;
}

} // namespace ov
