#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The seam between the general script functions and the rest of the
// program: class methods without state that reach the options, the
// astronomy library, the windows and the system. Right ascension is in hours
// here, as scripts give it; everything else in degrees; Julian dates in UT
// days.
class TFAstro
{
public:
    // --- Time and coordinates ---
    static double NowJD();
    static std::string RaToString(double hours);
    static std::string DecToString(double degrees);
    // The Moon (topocentric, for the observatory of the options) and the Sun
    // (geocentric) at Jd, degrees.
    static void MoonRadec(double jd, double& ra, double& dec);
    static void SunRadec(double jd, double& ra, double& dec);
    // The text after its first "|" read as a position; false when it cannot
    // be read (RaHours and Dec are then -1).
    static bool StringToRadec(std::string_view text, double& raHours, double& dec);
    // The text before its first "|" as a file name: invalid characters
    // replaced, blanks as "_".
    static std::string StringToFilename(std::string_view text);
    static double DistanceFromMoon(double raHours, double dec, double jd);
    static double DistanceFromSun(double raHours, double dec, double jd);
    static double DistanceEquat(double ra1Hours, double dec1, double ra2Hours, double dec2);
    static void EquatToAltAz(double raHours, double dec, double longitude, double latitude, double jd,
                             double& az, double& alt);
    static void AltAzToEquat(double az, double alt, double longitude, double latitude, double jd,
                             double& raHours, double& dec);
    static double Culmination(double raHours, double dec, double longitude, double latitude, double jd);
    // Local sidereal time in hours, 0 to 24.
    static double SideralTime(double longitude, double jd);
    // Hour angle in hours, -12 to 12.
    static double HourAngle(double raHours, double longitude, double jd);
    static void Precession(double jdFrom, double jdTo, double& raHours, double& dec);

    // --- Objects, files, dialogs, speech ---
    // As the telescope window's object field resolves Name: RA -1 and
    // magnitude 99 when it is not found.
    static void ObjectCoordinates(const std::string& name, double& raHours, double& dec, double& magnitude);
    // The catalogue name of the minor planet or comet with that designation;
    // Name itself when none matches.
    static std::string ObjectName(const std::string& name);
    // The open dialog with the one-entry filter Mask in Folder (empty: the
    // options choose); nothing when cancelled.
    static std::optional<std::string> SelectFile(const std::string& folder, const std::string& mask);
    static std::vector<std::string> SelectFiles(const std::string& folder, const std::string& mask);
    // The folder browser from Root with Caption as its title; empty when
    // cancelled.
    static std::string SelectDir(const std::string& root, const std::string& caption);
    // The caption of the button pressed, empty when the box was closed.
    static std::string InputButton(const std::string& prompt, const std::vector<std::string>& captions);
    static void Speak(const std::string& text);
    // The Ctrl key is down while the script window is the active window.
    static bool KeyboardCtrl();

    // --- Options, observatory, preprocessing ---
    // Name lower case, Value as text; whether the name is known.
    static bool SetOption(const std::string& name, const std::string& value);
    static std::string GetOption(const std::string& name);
    static void SetStarAperture(double diameter, double gap, double background);
    static void SetCameraSn(double gain, double readout, double darkCurrent);
    static double ObservatoryLatitude();
    static double ObservatoryLongitude();
    // Reads the observatory section of File (".txt" added without an
    // extension, the observatory folder without a folder); raises "File not
    // found: " + the full name.
    static bool ObservatoryOpen(const std::string& file);
    // One preprocessing run of the session file; 0 when it cannot be loaded.
    static double Preprocessing(const std::string& sessionFile);

    // --- Script, output, system, plug-in ---
    // "OV_GENERIC" with 3: every instance's link ends its script's timed wait.
    static void PauseResume();
    static void OutputSetLines(int32_t lines);
    // The name is run by the script window once its machine has stopped.
    static void ScriptExecute(const std::string& name);
    // The shutdown countdown; when it ran out the computer is switched off
    // and then every image is closed. Refused when the program may not shut
    // down or the system turns the request down: the images stay open.
    enum class TShutdownResult
    {
        Cancelled,
        Refused,
        Accepted,
    };
    static TShutdownResult SystemShutdown();
    // The star-removal plug-in listens on the message bus.
    static bool StarnetCheck();
    // Starts its work; false when it is not there.
    static bool StarnetExecute();
};

// An angle reduced to [0, 360).
double NormalizeDegrees(double x);

// What the general functions ask of the windows; the program with windows
// installs them, a run without windows leaves them empty.
struct TScriptAstroHooks
{
    // The button-choice box: the caption pressed, empty when closed.
    std::function<std::string(const std::string& prompt, const std::vector<std::string>& captions)>
        InputButton;
    // The shutdown countdown shown modally; true when it ran out.
    std::function<bool()> ShutdownCountdown;
    // The options dialog, when it exists, shows the star options again.
    std::function<void()> StarOptionsChanged;
};
TScriptAstroHooks& ScriptAstroHooks();

} // namespace ov
