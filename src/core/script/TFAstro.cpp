/*
 * Carries out general script calls by passing them to the astronomy routines, the options, the
 * dialogs, the message bus and the system. Right ascension arrives from scripts in hours, is
 * multiplied by 15 for the degree-based library and divided by 15 on the way back. No object is
 * kept between calls: settings live in GlobalOptions, and what needs a window of the program goes
 * through the hooks of ScriptAstroHooks, which may be empty and are tested before use. Missing
 * windows, cancelled dialogs and unreadable text mostly come back as return values, while
 * ObservatoryOpen throws for a missing file.
 */
#include "script/TFAstro.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "atlas/PlanetaryTheory.h"
#include "atlas/TMinorPlanets.h"
#include "base/FileNameHelpers.h"
#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/OptionsIni.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/FileServices.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "platform/Shutdown.h"
#include "platform/Speech.h"
#include "script/GenericSupport.h"
#include "script/StarnetPeer.h"
#include "script/TFImage.h"
#include "script/TScriptRunControl.h"
#include "vcl/EOrvetica.h"
#include "vcl/FileDialogParams.h"
#include "vcl/KeyCodes.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <cmath>
#include <filesystem>

namespace ov {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// The text after the first vertical bar, or the whole text without one.
std::string_view AfterFirstBar(std::string_view text)
{
    // With "M 31|00 42 44" the part behind the bar is returned. The result is a view into the
    // caller's text, so it must not outlive that text.
    const size_t bar = text.find('|');
    return bar == std::string_view::npos ? text : text.substr(bar + 1);
}

} // namespace

double NormalizeDegrees(double x)
{
    double turns = 0.0;
    // modf keeps the sign of its argument, so 750 gives 30 at once, while -30 gives -30 and needs
    // the added turn to become 330.
    double result = 360.0 * std::modf(x / 360.0, &turns);
    if (result < 0.0) result += 360.0;
    // A tiny negative fraction rounds up to exactly 360.
    return result >= 360.0 ? 0.0 : result;
}

TScriptAstroHooks& ScriptAstroHooks()
{
    // Built on the first call and shared from then on. The reference stays valid for the rest of
    // the run, so hooks installed through it are seen by every later caller.
    static TScriptAstroHooks hooks;
    return hooks;
}

double TFAstro::NowJD()
{
    return NowUTCJulian();
}

std::string TFAstro::RaToString(double hours)
{
    return RAToTextS1(hours * 15.0);
}

std::string TFAstro::DecToString(double degrees)
{
    return DecToTextS0(degrees);
}

void TFAstro::MoonRadec(double jd, double& ra, double& dec)
{
    // The same jd goes in twice, as the time itself and as the argument of DeltaT, which supplies
    // the difference between dynamical and universal time for that date.
    MoonRaDecForObserver(jd, DeltaT(jd), ra, dec);
}

void TFAstro::SunRadec(double jd, double& ra, double& dec)
{
    SunRaDec(jd, ra, dec);
    // SunRaDec answers in radians, unlike the Moon routine, so both values are converted in place
    // to give the two functions the same unit.
    ra *= kRadiansToDegrees;
    dec *= kRadiansToDegrees;
}

bool TFAstro::StringToRadec(std::string_view text, double& raHours, double& dec)
{
    double ra = 0.0;
    // The parser delivers degrees into a local, and raHours is written only afterwards, so 82.5
    // degrees reach the script as 5.5 hours. On failure both outputs are overwritten with -1;
    // since -1 is also a possible declination, callers should test the return value.
    if (!ParseRADecText(AfterFirstBar(text), ra, dec, true)) {
        raHours = -1.0;
        dec = -1.0;
        return false;
    }
    raHours = ra / 15.0;
    return true;
}

std::string TFAstro::StringToFilename(std::string_view text)
{
    const size_t bar = text.find('|');
    // Cutting comes before cleaning, so the bar and the text behind it never reach
    // MakeValidFileName. "M 31|00 42" ends as "M_31".
    if (bar != std::string_view::npos) text = text.substr(0, bar);
    std::string name = MakeValidFileName(text);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

double TFAstro::DistanceFromMoon(double raHours, double dec, double jd)
{
    double ra = 0.0, d = 0.0;
    MoonRadec(jd, ra, d);
    // The two right ascensions come first and the two declinations after them, not one position
    // after the other. MoonRadec already answers in degrees, so only the script's value is
    // multiplied.
    return AngularDistanceDeg(ra, raHours * 15.0, d, dec);
}

double TFAstro::DistanceFromSun(double raHours, double dec, double jd)
{
    double ra = 0.0, d = 0.0;
    SunRadec(jd, ra, d);
    return AngularDistanceDeg(ra, raHours * 15.0, d, dec);
}

double TFAstro::DistanceEquat(double ra1Hours, double dec1, double ra2Hours, double dec2)
{
    return AngularDistanceDeg(ra1Hours * 15.0, ra2Hours * 15.0, dec1, dec2);
}

void TFAstro::EquatToAltAz(double raHours, double dec, double longitude, double latitude, double jd,
                           double& az, double& alt)
{
    EquToHor(raHours * 15.0, dec, longitude, latitude, jd, az, alt);
}

void TFAstro::AltAzToEquat(double az, double alt, double longitude, double latitude, double jd,
                           double& raHours, double& dec)
{
    double ra = 0.0;
    HorToEqu(az, alt, longitude, latitude, jd, ra, dec);
    // The library writes degrees into a local, and the caller's raHours is set once from it; dec
    // needs no conversion and is filled directly.
    raHours = ra / 15.0;
}

double TFAstro::Culmination(double raHours, double dec, double longitude, double latitude, double jd)
{
    return FindTransitTime(raHours * 15.0, dec, longitude, latitude, jd);
}

double TFAstro::SideralTime(double longitude, double jd)
{
    // Longitude is added, so it counts positive towards the east. A Greenwich value of 350 degrees
    // with longitude 30 makes 380, which wraps to 20 and gives 1.333 hours. The wrap has to come
    // before the division, because NormalizeDegrees works on a turn of 360.
    return NormalizeDegrees(SiderealTimeGMST(jd) + longitude) / 15.0;
}

double TFAstro::HourAngle(double raHours, double longitude, double jd)
{
    return HourAngleDeg(raHours * 15.0, longitude, jd) / 15.0;
}

void TFAstro::Precession(double jdFrom, double jdTo, double& raHours, double& dec)
{
    // Both coordinates are input and output. Right ascension takes a detour through a local in
    // degrees, while dec is changed in place by PrecessCoords.
    double ra = raHours * 15.0;
    PrecessCoords(jdFrom, jdTo, ra, dec);
    raHours = ra / 15.0;
}

void TFAstro::ObjectCoordinates(const std::string& name, double& raHours, double& dec, double& magnitude)
{
    // The object field's resolution needs no mount: a control of its own
    // answers without touching the telescope window.
    TTelescopeControl parser;
    double ra = 0.0;
    std::string found;
    bool dynamic = false;
    dec = 0.0;
    if (parser.ParseObject(name, ra, dec, magnitude, found, dynamic)) {
        raHours = ra / 15.0;
        return;
    }
    // A right ascension of -1 lies outside the valid range and so marks the failure, as this
    // function has no return value.
    raHours = -1.0;
    magnitude = 99.0;
}

std::string TFAstro::ObjectName(const std::string& name)
{
    const int32_t index = GlobalMinorPlanets.PackedDesignation(name, false);
    // A negative index means no match. The name is then handed back unchanged, so a script can use
    // the result without testing it.
    return index >= 0 ? GlobalMinorPlanets.GetName(index) : name;
}

std::optional<std::string> TFAstro::SelectFile(const std::string& folder, const std::string& mask)
{
    vcl::TFileDialogParams dialog;
    // The filter is written as description, bar, pattern. The mask serves as both, so "*.fit"
    // becomes "*.fit|*.fit" and the user sees the pattern itself.
    dialog.Filter = mask + "|" + mask;
    if (folder.empty())
        GlobalOptions.SetDialogInitialDir(dialog, false);
    else
        dialog.InitialDir = ScriptPath(folder);
    if (!vcl::UiServices().OpenFileDialog(dialog)) return std::nullopt;
    return dialog.FileName;
}

std::vector<std::string> TFAstro::SelectFiles(const std::string& folder, const std::string& mask)
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = mask + "|" + mask;
    dialog.MultiSelect = true;
    if (folder.empty())
        GlobalOptions.SetDialogInitialDir(dialog, false);
    else
        dialog.InitialDir = ScriptPath(folder);
    // Cancelling gives an empty list here, where SelectFile gives no value.
    if (!vcl::UiServices().OpenFileDialog(dialog)) return {};
    return dialog.Files;
}

std::string TFAstro::SelectDir(const std::string& root, const std::string& caption)
{
    // The variable is both the starting folder and the place where the dialog leaves its choice.
    // On cancel an empty text is returned, not the starting folder.
    std::string folder = ScriptPath(root);
    if (!vcl::UiServices().FolderDialog(caption, folder)) return {};
    return folder;
}

std::string TFAstro::InputButton(const std::string& prompt, const std::vector<std::string>& captions)
{
    const auto& box = ScriptAstroHooks().InputButton;
    // A run without windows has no box installed and answers like a box that was closed.
    return box ? box(prompt, captions) : std::string();
}

void TFAstro::Speak(const std::string& text)
{
    platform::SpeakText(text, false);
}

bool TFAstro::KeyboardCtrl()
{
    const IFormScript* window = FormScript();
    // The window tests come first, so a Ctrl key pressed while another window is active does not
    // count for the script.
    return window != nullptr && window->IsActiveWindow() && vcl::UiServices().IsKeyDown(vcl::VK_CONTROL);
}

bool TFAstro::SetOption(const std::string& name, const std::string& value)
{
    // Anything but exactly "0" switches on, including an empty text or "false".
    const bool on = value != "0";
    TGuideOptions& guide = GlobalOptions.Guide;
    IFormGUISubGuide* guideWindow = GuideWindowOpen() ? FormGUISubGuide() : nullptr;
    if (name == "guideinvra") {
        // The setter is called for both values of its second argument, so the two stored settings
        // stay equal.
        guide.SetCalInvX(on, false);
        guide.SetCalInvX(on, true);
        return true;
    }
    if (name == "guideinvdec") {
        guide.SetCalInvY(on, false);
        guide.SetCalInvY(on, true);
        return true;
    }
    if (name == "guidera") {
        // This axis has no stored option here, so without an open guide window there is nothing to
        // set and the answer is false although the name is known. The two declination names store
        // their option first and succeed without a window.
        if (guideWindow == nullptr) return false;
        guideWindow->EnableGuideAxis(0, on);
        return true;
    }
    if (name == "guidedec+") {
        guide.EnableDecNorth = on;
        if (guideWindow != nullptr) guideWindow->EnableGuideAxis(1, on);
        return true;
    }
    if (name == "guidedec-") {
        guide.EnableDecSouth = on;
        if (guideWindow != nullptr) guideWindow->EnableGuideAxis(2, on);
        return true;
    }
    if (name == "jpegcompression") {
        // The value is brought into 1 to 100, so "250" is stored as 100.
        GlobalOptions.Files.JpegCompress = ClampRound(TextToFloatLenient(value), 1, 100);
        return true;
    }
    // This one name is accepted without changing a setting; other names not handled above give
    // false.
    return name == "platesolveov9";
}

std::string TFAstro::GetOption(const std::string& name)
{
    if (name == "platesolvestars") return std::to_string(GlobalOptions.Debug.LastStarsPlateSolve);
    return {};
}

void TFAstro::SetStarAperture(double diameter, double gap, double background)
{
    TStarOptions& stars = GlobalOptions.Stars;
    // Each size is rounded and then limited on its own, so a diameter of 2 becomes 3 and a gap of
    // 25 becomes 20.
    stars.D_APE = std::clamp(RoundClamped(diameter), 3, 99);
    stars.R_GAP = std::clamp(RoundClamped(gap), 1, 20);
    stars.R_BKG = std::clamp(RoundClamped(background), 1, 99);
    // Called after all three fields are set, so a dialog that reloads them sees a consistent set.
    // The hook is empty when no window installed it, and calling an empty std::function would
    // throw.
    if (ScriptAstroHooks().StarOptionsChanged) ScriptAstroHooks().StarOptionsChanged();
}

void TFAstro::SetCameraSn(double gain, double readout, double darkCurrent)
{
    TStarOptions& stars = GlobalOptions.Stars;
    stars.SNGain = gain;
    stars.SNReadout = readout;
    stars.SNDarkCurrent = darkCurrent;
    if (ScriptAstroHooks().StarOptionsChanged) ScriptAstroHooks().StarOptionsChanged();
}

double TFAstro::ObservatoryLatitude()
{
    return GlobalOptions.Observatory.Lat;
}

double TFAstro::ObservatoryLongitude()
{
    return GlobalOptions.Observatory.Lon;
}

bool TFAstro::ObservatoryOpen(const std::string& file)
{
    std::string path = ScriptPath(file);
    // A name counts as having an extension as soon as a dot splits it: "home" becomes "home.txt",
    // but "site.v2" stays as it is. Without a slash the observatory folder is put in front.
    if (std::filesystem::path(path).extension().empty()) path += ".txt";
    if (path.find('/') == std::string::npos) path = GlobalOptions.ObservatoryDir() + path;
    // Checked before anything is read, so a wrong name leaves the current observatory untouched.
    if (!platform::FileExists(path)) throw EOrvetica("File not found: " + path);
    IniReadObjectFields(LoadStringListIfExists(path), GlobalOptions.Observatory, 0);
    TStarOptions& stars = GlobalOptions.Stars;
    // Has to follow the reading of the file, because the camera values are copied from the
    // observatory just loaded. With the option off, the star options keep their own values.
    if (stars.StarSNFromObservatory) {
        stars.SNGain = GlobalOptions.Observatory.SNGain;
        stars.SNReadout = GlobalOptions.Observatory.SNReadout;
        stars.SNDarkCurrent = GlobalOptions.Observatory.SNDarkCurrent;
    }
    return true;
}

double TFAstro::Preprocessing(const std::string& sessionFile)
{
    const std::optional<std::string> session = ReadScriptTextFile(ScriptPath(sessionFile));
    // An unreadable session and an absent command layer both answer 0.
    if (!session || OVMasterTool == nullptr) return 0.0;
    return OVMasterTool->RunPreprocessing(false, *session);
}

void TFAstro::PauseResume()
{
    platform::BroadcastMessage("OV_GENERIC", 3, 0);
}

void TFAstro::OutputSetLines(int32_t lines)
{
    if (IFormScript* window = FormScript()) window->SetOutputLines(lines);
}

void TFAstro::ScriptExecute(const std::string& name)
{
    // Only leaves the name with the running script's control and returns at once. Without a
    // running script the call does nothing.
    if (TScriptRunControl* control = TScriptRunControl::Running()) control->PendingScriptName = name;
}

TFAstro::TShutdownResult TFAstro::SystemShutdown()
{
    const auto& countdown = ScriptAstroHooks().ShutdownCountdown;
    // Without windows there is nobody to cancel: the explicit permission to
    // shut down stands for the countdown.
    if (countdown && !countdown()) return TShutdownResult::Cancelled;
    // The images are dropped only once the system has taken the request: a
    // refused shutdown leaves the night's work open.
    if (!platform::ExitWindowsPrivileged(platform::EWX_SHUTDOWN | platform::EWX_POWEROFF |
                                         platform::EWX_FORCE))
        return TShutdownResult::Refused;
    TFImage::CloseAllForShutdown();
    return TShutdownResult::Accepted;
}

bool TFAstro::StarnetCheck()
{
    const platform::TMessageBusEndpoint* bus = platform::ProcessMessageBus();
    return bus != nullptr && bus->PeerExists(kStarnetPeer);
}

bool TFAstro::StarnetExecute()
{
    // This check also establishes that the bus pointer is not null, which the next call relies on.
    // True means that the message was posted, not that the work is finished.
    if (!StarnetCheck()) return false;
    // Posted: the plug-in's answer is not awaited.
    platform::ProcessMessageBus()->SendToPeer(kStarnetPeer, kStarnetMessage, kStarnetStart, kStarnetStart, 0);
    return true;
}

} // namespace ov
