#pragma once

#include "devices/DevicePoll.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TFocuser;
class TFocuserOptions;
class TFocuserStatusReader;
class TGlobalFocuser;

// The pages of a focuser window, in tab order.
enum class TFocuserPage : uint8_t
{
    Control,
    Compensation,
    Setup
};

// The window's controls as they are kept in the focuser's options.
struct TFocuserSettings
{
    bool AutoFocusBacklash = true;
    bool AutoFocusInvertStep = false;
    int32_t Step1 = 10;
    int32_t Step2 = 100;
    int32_t Step3 = 1000;
    int32_t StepMove = 2500;
    double TempCompSlope = 40.5;
    double TempCompThreshold = 0.5;
    bool TempCompSoftware = false;
};

// Which compensation buttons can be pressed, and whether the log of the
// software compensation looks enabled.
struct TCompensationButtons
{
    bool HardwareStart = false;
    bool HardwareStop = false;
    bool SoftwareStart = false;
    bool SoftwareStop = false;
    bool LogEnabled = false;

    bool operator==(const TCompensationButtons&) const = default;
};

// What one tick of the window's timer read.
struct TFocuserTick
{
    bool Position = false;
    bool Temperature = false;
    // The scripts switched a compensation: the buttons follow.
    bool RefreshCompensation = false;

    bool operator==(const TFocuserTick&) const = default;
};

enum class TFocuserConnect : uint8_t
{
    Connected,
    Failed,
    // The LX200 focuser is driven from the focus window only.
    UseFocusWindow
};

// What the control window of focuser 1 or 2 decides, apart from its
// widgets: connecting, polling the page shown, moves, the compensation
// buttons and log, and the settings it keeps. The focuser itself is the
// facade of its number; without the camera window's facades the focuser
// counts as not connected and nothing moves.
//
//   TFocuserControl control(1);
//   control.Connect(0, true);
//   control.Tick(TFocuserPage::Control);   // every 500 ms
//   label = std::to_string(control.LastPosition);
class TFocuserControl
{
public:
    // A temperature from here on is none (the facade gives 99).
    static constexpr double kNoTemperature = 90.0;
    // The slope of an entry that is no number.
    static constexpr double kSlopeOfInvalidEntry = 2.0;
    // The presets menu shows this many lines.
    static constexpr int32_t kPresetItems = 6;
    // The model list's entry of the LX200 focuser.
    static constexpr int32_t kLX200Model = 1;

    explicit TFocuserControl(int32_t number);
    ~TFocuserControl();
    TFocuserControl(const TFocuserControl&) = delete;
    TFocuserControl& operator=(const TFocuserControl&) = delete;

    int32_t Number() const { return number_; }
    // Null without the camera window's facades.
    TGlobalFocuser* Focuser() const;
    TFocuserOptions& Options() const;
    bool Connected() const;

    // The last position and temperature read.
    int32_t LastPosition = 0;
    // The last position read got no answer: LastPosition is older.
    bool PositionUnknown = false;
    double LastTemperature = 0.0;
    // The timer's ticks since the last connect.
    int32_t TickCount = 0;

    // Receives the software compensation's reports as log lines: Replace
    // when the compensation was switched on (the line starts a new log),
    // else a move's line to append.
    using TLogLine = std::function<void(const std::string& line, bool replace)>;
    // Registers with the facade as the receiver of its reports (until this
    // control goes or registers again).
    void AttachLog(TLogLine log);

    // The LX200 model: the box that points to the focus window, and nothing
    // else. Otherwise the facade's connect (the stored driver without the
    // chooser when Chooser is false; failures reported by the facade); on
    // success the model and the chooser box are stored and the ticks count
    // from 0 again.
    TFocuserConnect Connect(int32_t model, bool chooser);
    // True when a driver was there to disconnect.
    bool Disconnect();

    // One tick of the timer with Page shown; while not connected nothing.
    // The Control page reads the position; the Compensation page counts the
    // tick and reads the temperature on odd counts, and takes the scripts'
    // request to refresh the compensation buttons. Other pages read nothing.
    // A focuser that can be read from another thread is read there: the
    // tick returns at once and OnRead tells what was read when the answer
    // comes (a tick that finds the previous reads still running skips
    // them).
    TFocuserTick Tick(TFocuserPage page);
    std::function<void(const TFocuserTick& read)> OnRead;
    // The reads of a tick are running or their answers not yet taken.
    bool ReadBusy() const { return poll_.Busy(); }

    TCompensationButtons CompensationButtons();
    // The hardware compensation on or off; nothing without a driver.
    void SetHardwareCompensation(bool on);
    // False (the caller beeps) when the last temperature read is none;
    // otherwise on when a driver exists.
    bool StartSoftwareCompensation();
    void StopSoftwareCompensation();

    // A step button: Tag and 3 picks the step of Steps, tags 4 to 6 move
    // up, 0 to 2 down. False (the caller beeps) for a step of 0; nothing
    // moves while not connected.
    bool Step(int32_t tag, const std::array<int32_t, 3>& steps);
    // " Move": nothing while not connected.
    void MoveTo(int32_t position);

    TFocuserSettings LoadSettings() const;
    void StoreSettings(const TFocuserSettings& settings);

private:
    // The reader of the focuser driver Driver, made again when the driver
    // changes; null when it is read on this thread.
    void TakePosition(std::optional<int32_t> position);
    std::shared_ptr<TFocuserStatusReader> Reader(TFocuser* driver);

    int32_t number_;
    bool attached_ = false;
    TDevicePoll poll_;
    TFocuser* readerDriver_ = nullptr;
    std::shared_ptr<TFocuserStatusReader> reader_;
};

// "+%3.1f°" from 0 up, "%3.1f°" below, "-" above kNoTemperature.
std::string FocuserTemperatureText(double degrees);
// The temperature is shown in the information colour (else grey).
bool FocuserTemperatureKnown(double degrees);

// A line of the compensation log: the local time as "hh:mm  ", the
// temperature as FocuserTemperatureText, then "  Start" without Steps or
// "  Move " and the signed steps ("+" for 0 and up).
std::string CompensationLogLine(double localDateTime, double temperature, std::optional<int32_t> steps);

// The presets' lines (line breaks coded as the options keep them) that the
// menu shows: at most kPresetItems.
std::vector<std::string> PresetMenuLines(std::string_view presets);
// The first number of a preset (signs, "." or "," as the decimal point;
// anything else separates), rounded; none without a number.
std::optional<int32_t> PresetPosition(std::string_view caption);
// The presets a new focuser starts with, coded.
std::string DefaultFocuserPresets();

} // namespace ov
