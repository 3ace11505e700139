/*
 * Decides what a focuser window does without owning any widget: it connects the focuser, polls it,
 * moves it and switches temperature compensation. The facade for the control's number is looked up
 * at each call, so a missing facade reads as not connected. The window's timer drives Tick, which
 * either reads at once on the caller's thread or starts a background poll whose answer arrives
 * later through OnRead. Both paths leave their results in LastPosition, PositionUnknown and
 * LastTemperature. The free functions at the end turn temperatures, compensation reports and
 * presets into text or numbers.
 */
#include "devicewindows/TFocuserControl.h"

#include "base/LineCodings.h"
#include "base/TextParsers.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "platform/TextFileUTF8.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <span>

namespace ov {

namespace {

// Tags of the step buttons from here on move up.
constexpr int32_t kFirstPlusTag = 4;

} // namespace

TFocuserControl::TFocuserControl(int32_t number) : number_(number) {}

TFocuserControl::~TFocuserControl()
{
    if (!attached_) return;
    // The facade outlives the window: it must not report to a window gone.
    if (TGlobalFocuser* focuser = Focuser()) focuser->OnCompensate = nullptr;
}

// Not cached, because facades are made and freed independently of this control. Callers must test
// for null or ask Connected() first.
TGlobalFocuser* TFocuserControl::Focuser() const
{
    return GlobalFocuser(number_);
}

TFocuserOptions& TFocuserControl::Options() const
{
    // Numbers up to 1 share the first focuser's options, 2 and above the second's. The reference
    // is to the global object, so writes show everywhere at once.
    return number_ > 1 ? GlobalOptions.Focuser2 : GlobalOptions.Focuser;
}

bool TFocuserControl::Connected() const
{
    const TGlobalFocuser* focuser = Focuser();
    return focuser != nullptr && focuser->IsConnected();
}

void TFocuserControl::AttachLog(TLogLine log)
{
    TGlobalFocuser* focuser = Focuser();
    if (!focuser) return;
    attached_ = true;
    // The facade is captured because moved is null when compensation is switched on, yet that line
    // still needs ReferenceTemperature. Null gives a "Start" line with replace true; otherwise
    // LastCompensationSteps gives a "Move" line to append.
    focuser->OnCompensate = [log = std::move(log), focuser](TGlobalFocuser* moved) {
        if (!log) return;
        const std::optional<int32_t> steps =
            moved ? std::optional<int32_t>(moved->LastCompensationSteps) : std::nullopt;
        log(CompensationLogLine(NowLocal(), focuser->ReferenceTemperature, steps), moved == nullptr);
    };
}

TFocuserConnect TFocuserControl::Connect(int32_t model, bool chooser)
{
    if (model == kLX200Model) {
        vcl::UiServices().MessageBox(
            "Focuser", "Control for the LX200 analogic focuser is available in the Focus Window.",
            vcl::MB_OK | vcl::MB_ICONINFORMATION);
        return TFocuserConnect::UseFocusWindow;
    }
    TGlobalFocuser* focuser = Focuser();
    // Options are written only after this succeeds, so a failed attempt leaves the stored model
    // and chooser setting as they were.
    if (!focuser || !focuser->Connect(model, !chooser, false)) return TFocuserConnect::Failed;
    TFocuserOptions& options = Options();
    options.Protocol = model;
    options.AscomChooser = chooser;
    TickCount = 0;
    PositionUnknown = false;
    return TFocuserConnect::Connected;
}

bool TFocuserControl::Disconnect()
{
    TGlobalFocuser* focuser = Focuser();
    if (!focuser || !focuser->HasDriver()) return false;
    focuser->Disconnect();
    return true;
}

// Keeps one reader per driver, recognised by its pointer. On a change the poll is dropped before
// the reader is replaced; Tick passes null once the connection is gone, which clears both.
std::shared_ptr<TFocuserStatusReader> TFocuserControl::Reader(TFocuser* driver)
{
    if (driver != readerDriver_) {
        poll_.Drop();
        readerDriver_ = driver;
        reader_ = driver ? driver->StatusReader() : nullptr;
    }
    return reader_;
}

TFocuserTick TFocuserControl::Tick(TFocuserPage page)
{
    // With a background reader, Position and Temperature stay false in the returned tick and are
    // set in the one given to OnRead. RefreshCompensation comes with the returned tick, also on
    // counts that read nothing.
    TFocuserTick tick;
    if (!Connected()) {
        Reader(nullptr);
        return tick;
    }
    TGlobalFocuser& focuser = *Focuser();
    bool position = false;
    bool temperature = false;
    if (page == TFocuserPage::Control) {
        position = true;
    } else if (page == TFocuserPage::Compensation) {
        // The temperature changes slowly: once a second is enough.
        ++TickCount;
        // Connect sets the count to 0, so compensation ticks 1, 3 and 5 read while 2 and 4 do not;
        // the first one after connecting reads without delay.
        temperature = TickCount % 2 != 0;
        if (focuser.Refresh) {
            // Cleared on taking, so one request is reported once.
            focuser.Refresh = false;
            tick.RefreshCompensation = true;
        }
    }
    if (!position && !temperature) return tick;
    TFocuser* driver = focuser.Focuser();
    const std::shared_ptr<TFocuserStatusReader> reader = Reader(driver);
    if (!reader) {
        if (position) TakePosition(focuser.ReadPosition());
        if (temperature) LastTemperature = focuser.GetTemperature();
        tick.Position = position;
        tick.Temperature = temperature;
        return tick;
    }
    struct TAnswer
    {
        std::optional<int32_t> Position;
        bool PositionFailed = false;
        // Above kNoTemperature, so an answer never filled in counts as no temperature.
        double Temperature = 99.0;
    };
    // Shared by both callbacks because this call returns before they have finished with it.
    auto answer = std::make_shared<TAnswer>();
    poll_.Start(
        [reader, answer, position, temperature](const std::atomic<bool>& stop) {
            reader->SetStop(&stop);
            if (position) {
                answer->Position = reader->ReadPosition();
                answer->PositionFailed = reader->PositionFailed();
            }
            if (temperature) answer->Temperature = reader->Temperature();
            // The reader stays cached after this job, so it must not keep a pointer to the poll's
            // stop flag.
            reader->SetStop(nullptr);
        },
        [this, answer, position, temperature, driver] {
            // The focuser went, or another took its place, meanwhile.
            TGlobalFocuser* now = Connected() ? Focuser() : nullptr;
            // Compares pointers only; driver may be used below because it is then known to be the
            // current one.
            if (now == nullptr || now->Focuser() != driver) return;
            TFocuserTick read;
            if (position) {
                // Three outcomes: a failed read marks the position unknown, a value is stored in
                // the driver's LastPos as well, and neither of them falls back to asking the
                // facade directly.
                if (answer->PositionFailed)
                    TakePosition(std::nullopt);
                else if (answer->Position)
                    TakePosition(driver->LastPos = *answer->Position);
                else
                    TakePosition(now->ReadPosition());
                read.Position = true;
            }
            if (temperature) {
                LastTemperature = RoundToDecade(answer->Temperature, -3);
                read.Temperature = true;
            }
            if (OnRead) OnRead(read);
        });
    return tick;
}

void TFocuserControl::TakePosition(std::optional<int32_t> position)
{
    // Without an answer only the flag changes; LastPosition keeps the older number.
    PositionUnknown = !position;
    if (position) LastPosition = *position;
}

TCompensationButtons TFocuserControl::CompensationButtons()
{
    TCompensationButtons buttons;
    if (!Connected()) return buttons;
    TGlobalFocuser& focuser = *Focuser();
    // The facade's TempCompAvailable tells that the driver offers it,
    // GetTempComp that it is switched on.
    buttons.HardwareStart = focuser.TempCompAvailable();
    // Starts from the state with nothing running; each compensation found running then swaps its
    // own start button for its stop button. The two pairs are independent.
    buttons.SoftwareStart = true;
    if (focuser.GetTempComp()) {
        buttons.HardwareStart = false;
        buttons.HardwareStop = true;
    }
    if (focuser.SoftwareTempComp()) {
        buttons.SoftwareStart = false;
        buttons.SoftwareStop = true;
        buttons.LogEnabled = true;
    }
    return buttons;
}

void TFocuserControl::SetHardwareCompensation(bool on)
{
    TGlobalFocuser* focuser = Focuser();
    if (focuser && focuser->HasDriver()) focuser->SetTempComp(on);
}

bool TFocuserControl::StartSoftwareCompensation()
{
    // Refuses before touching the facade. A missing driver, in contrast, still returns true, so
    // false means only that there is no temperature.
    if (LastTemperature >= kNoTemperature) return false;
    TGlobalFocuser* focuser = Focuser();
    if (focuser && focuser->HasDriver()) focuser->SetSoftwareTempComp(true);
    return true;
}

void TFocuserControl::StopSoftwareCompensation()
{
    TGlobalFocuser* focuser = Focuser();
    if (focuser && focuser->HasDriver()) focuser->SetSoftwareTempComp(false);
}

bool TFocuserControl::Step(int32_t tag, const std::array<int32_t, 3>& steps)
{
    if (!Connected()) return true;
    // The low two bits give the step and the value 4 the direction. With steps {10, 100, 1000},
    // tag 5 gives index 1 and moves +100, tag 1 moves -100. Tags 3 and 7 give index 3, which has
    // no step, and are ignored.
    const int32_t index = tag & 3;
    if (index >= static_cast<int32_t>(steps.size())) return true;
    const int32_t step = steps[static_cast<size_t>(index)];
    if (step == 0) return false;
    // A move the focuser refused is told in its own box.
    try {
        Focuser()->GotoRelative(tag >= kFirstPlusTag ? step : -step);
    } catch (const EOrvetica& refusal) {
        vcl::ShowErrorBox("Focuser", refusal.what());
    }
    return true;
}

void TFocuserControl::MoveTo(int32_t position)
{
    // Unlike in Step, an EOrvetica thrown by the move is not caught here and reaches the caller.
    if (Connected()) Focuser()->GotoAbsolute(position);
}

TFocuserSettings TFocuserControl::LoadSettings() const
{
    // Must mirror StoreSettings: a field added to TFocuserSettings needs a line in both. Protocol
    // and AscomChooser are left out because Connect stores them.
    const TFocuserOptions& options = Options();
    TFocuserSettings settings;
    settings.AutoFocusBacklash = options.AutoFocusBacklash;
    settings.AutoFocusInvertStep = options.AutoFocusInvertStep;
    settings.Step1 = options.Step1;
    settings.Step2 = options.Step2;
    settings.Step3 = options.Step3;
    settings.StepMove = options.StepMove;
    settings.TempCompSlope = options.TempCompSlope;
    settings.TempCompThreshold = options.TempCompThreshold;
    settings.TempCompSoftware = options.TempCompSoftware;
    return settings;
}

void TFocuserControl::StoreSettings(const TFocuserSettings& settings)
{
    TFocuserOptions& options = Options();
    options.AutoFocusBacklash = settings.AutoFocusBacklash;
    options.AutoFocusInvertStep = settings.AutoFocusInvertStep;
    options.Step1 = settings.Step1;
    options.Step2 = settings.Step2;
    options.Step3 = settings.Step3;
    options.StepMove = settings.StepMove;
    options.TempCompSlope = settings.TempCompSlope;
    options.TempCompThreshold = settings.TempCompThreshold;
    options.TempCompSoftware = settings.TempCompSoftware;
}

std::string FocuserTemperatureText(double degrees)
{
    // The facade's 99 becomes "-". Otherwise 12.34 gives "+12.3°" and -3.46 gives "-3.5°", the
    // minus coming from the number itself.
    if (degrees > TFocuserControl::kNoTemperature) return "-";
    return vcl::Format(degrees >= 0.0 ? "+%3.1f" : "%3.1f", {degrees}) + "\u00b0";
}

bool FocuserTemperatureKnown(double degrees)
{
    return degrees < TFocuserControl::kNoTemperature;
}

std::string CompensationLogLine(double localDateTime, double temperature, std::optional<int32_t> steps)
{
    // At 21:05 with 12.34 degrees and -40 steps the line is "21:05  +12.3°  Move -40"; 0 steps are
    // written "+0".
    std::string line =
        vcl::FormatDateTime("hh:mm", localDateTime) + "  " + FocuserTemperatureText(temperature);
    if (!steps) return line + "  Start";
    return line + "  Move " + vcl::Format(*steps >= 0 ? "+%d" : "%d", {*steps});
}

std::vector<std::string> PresetMenuLines(std::string_view presets)
{
    std::vector<std::string> lines = platform::SplitLines(DecodeLineBreaks(presets));
    // Only the returned list is cut: of eight stored lines the menu gets the first six. Fewer
    // lines are returned as they are, without padding.
    if (lines.size() > static_cast<size_t>(TFocuserControl::kPresetItems))
        lines.resize(static_cast<size_t>(TFocuserControl::kPresetItems));
    return lines;
}

std::optional<int32_t> PresetPosition(std::string_view caption)
{
    double value = 0.0;
    // The span has room for one number, so later numbers in the caption are not taken: "Filter
    // 12500" gives 12500.
    if (ParseNumbers(caption, std::span<double>(&value, 1), false, false) < 1) return std::nullopt;
    return RoundClamped(value);
}

std::string DefaultFocuserPresets()
{
    // Read from a freshly built options object, so the default text is kept in one place only.
    return TFocuserOptions().Presets;
}

} // namespace ov
