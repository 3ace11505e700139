/*
 * Controls a flat panel's light and its cover. Where AscomReaderOf yields an object, states,
 * readings and commands run on workers (states_, poll_, command_), and their results are shown
 * only if the driver is still the same one. Other drivers are called directly on the window's
 * thread. UpdateControls comes first, since it finds out which parts exist, and readings are taken
 * only for parts whose buttons are enabled. TimerCover repeats the readings, either for regular
 * polling or just until a cover has stopped moving.
 */
#include "devicewindows/fGUICover.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devicewindows/ObservatoryTexts.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/LookControl.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kCoverWidth = 330;
constexpr int32_t kCoverHeight = 250;
constexpr int32_t kCoverHelpContext = 1307;
constexpr uint32_t kFollowMs = 1000;

TFormGUICover* coverWindow = nullptr;

// The limits are set before the value, and the value is clamped to them as well: a stored 130
// becomes 100.
void SetupPreset(TNumEdit& edit, double value)
{
    edit.MinValue = 0;
    edit.MaxValue = 100;
    edit.Increment = 1;
    edit.SetDecimals(0);
    edit.SetValue(std::clamp(value, 0.0, 100.0));
}

} // namespace

TFormGUICover* FormGUICover()
{
    return coverWindow;
}

TFormGUICover::TFormGUICover(QWidget* parent) : TFormGUIDevice(parent)
{
    vcl::TForm::SetCaption("Flat panel");
    // Registered from the constructor on, so FormGUICover() can return the window before
    // FormCreate has built its controls.
    coverWindow = this;
}

TFormGUICover::~TFormGUICover()
{
    // Only the window that is registered clears the pointer, so a later one keeps its place.
    if (coverWindow == this) coverWindow = nullptr;
}

void TFormGUICover::FormCreate()
{
    BuildSetupPage("Control", {"SIMULATOR", "ASCOM"}, kCoverWidth, kCoverHeight);
    GBIllumination.SetText("Illumination");
    GBIllumination.setGeometry(8, 6, kCoverWidth - 32, 88);
    LabSet.SetText("Unknown");
    LabSet.setGeometry(10, 22, 80, 20);
    EdSet1.setGeometry(96, 20, 54, 22);
    ButSet1.SetText("Set");
    ButSet1.setGeometry(154, 19, 50, 24);
    EdSet2.setGeometry(96, 50, 54, 22);
    ButSet2.SetText("Set");
    ButSet2.setGeometry(154, 49, 50, 24);
    ButSetOff.SetText("Off");
    ButSetOff.setGeometry(210, 34, 60, 24);
    GBCover.SetText("Cover");
    GBCover.setGeometry(8, 100, kCoverWidth - 32, 60);
    LabCover.SetText("Unknown");
    LabCover.setGeometry(10, 24, 80, 20);
    ButCoverOpen.SetText("Open");
    ButCoverOpen.setGeometry(96, 20, 56, 24);
    ButCoverClose.SetText("Close");
    ButCoverClose.setGeometry(156, 20, 56, 24);
    ButCoverStop.SetText("STOP");
    ButCoverStop.setGeometry(216, 20, 56, 24);
    CBPoll.SetText("Read every");
    CBPoll.setGeometry(8, 46, 90, 22);
    // The timer stays off until UpdateControls finds a connected device or ShowMoving has a
    // movement to follow.
    TimerCover.SetEnabled(false);

    WirePatternControls();
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kCoverHelpContext); };
    ButSet1.OnClick = [this](vcl::TComponent*) { ButSetClick(1); };
    ButSet2.OnClick = [this](vcl::TComponent*) { ButSetClick(2); };
    ButSetOff.OnClick = [this](vcl::TComponent*) { ButSetOffClick(); };
    ButCoverOpen.OnClick = [this](vcl::TComponent*) { ButCoverOpenClick(); };
    ButCoverClose.OnClick = [this](vcl::TComponent*) { ButCoverCloseClick(); };
    ButCoverStop.OnClick = [this](vcl::TComponent*) { ButCoverStopClick(); };
    CBPoll.OnClick = [this](vcl::TComponent*) { CBPollClick(true); };
    EdPoll.OnChange = [this](vcl::TComponent*) { SetPollInterval(); };
    TimerCover.OnTimer = [this](vcl::TComponent*) { TimerCoverTimer(); };

    const TCoverOptions& options = GlobalOptions.Cover;
    // If this fires the click handler, CBPollClick(true) returns because the box has no focus, so
    // polling does not start before EdPoll has its value.
    CBPoll.SetChecked(options.ReadActive);
    SetupPollRow(nullptr, EdPoll, LabPollUnit, 100, 0.5, 0.5, options.ReadEvery);
    LoadModel(false);
    SetupPreset(EdSet1, options.Value1);
    SetupPreset(EdSet2, options.Value2);
    CBModelChange();
    // The panel keeps no position of its own: it opens where the first
    // switch window was remembered.
    if (GlobalOptions.Camera.RememberWindowsDevices)
        PlaceAt(GlobalOptions.Switch.WindowX, GlobalOptions.Switch.WindowY);
    PrepareLook();
}

void TFormGUICover::FormShow()
{
    UpdateControls();
}

// Asked anew on each use, and the result can be null, so callers check it before use.
TGlobalCover* TFormGUICover::Cover()
{
    return GlobalCover();
}

TGlobalDevice* TFormGUICover::Device()
{
    return Cover();
}

// The model index is not used here, because ButConnectClick has already put it into
// GlobalOptions.Cover.Protocol.
bool TFormGUICover::ConnectDevice(int32_t, bool direct)
{
    TGlobalCover* cover = Cover();
    return cover != nullptr && cover->Connect(true, direct, false, false);
}

void TFormGUICover::DeviceSetupDialog()
{
    if (TGlobalCover* cover = Cover()) cover->SetupDialog();
}

TFormGUICover::TModelOptions TFormGUICover::ModelOptions() const
{
    auto& options = GlobalOptions.Cover;
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

void TFormGUICover::SaveOptions()
{
    TCoverOptions& options = GlobalOptions.Cover;
    options.ReadActive = CBPoll.Checked();
    options.ReadEvery = EdPoll.Value();
    options.Value1 = EdSet1.Value();
    options.Value2 = EdSet2.Value();
}

void TFormGUICover::ButConnectClick()
{
    // Stored before connecting, and it stays stored even if the connection fails. The other
    // options are saved only after success.
    GlobalOptions.Cover.Protocol = CBModel.ItemIndex();
    if (ConnectDevice(CBModel.ItemIndex(), !CBAscomChooser.Checked())) {
        SaveModel();
        SaveOptions();
    }
    // Runs after a failure too, so that the controls go off. It also has to come before the Busy
    // check below, because it is what starts the reading of the states.
    UpdateControls();
    // An ASCOM panel's states come later: the brightness is read after them.
    if (states_.Busy())
        showAfterStates_ = true;
    else
        ShowBrightness();
}

void TFormGUICover::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    const bool connected = DeviceConnected();
    TGlobalCover* cover = Cover();
    if (connected)
        CBPollClick(false);
    else
        TimerCover.SetEnabled(false);
    // Null when disconnected, which leads to the direct branch below and switches both groups of
    // controls off.
    TCover* driver = connected && cover != nullptr ? cover->Cover() : nullptr;
    // The worker holds a copy of this shared pointer, so the object stays alive until the job
    // ends, even if the panel is disconnected meanwhile.
    std::shared_ptr<TAscomCover> reader = AscomReaderOf<TAscomCover>(driver);
    if (!reader) {
        // A state above 0 counts as a part that is present. With 0 or less its controls stay
        // disabled.
        const bool calibrator = connected && cover != nullptr && cover->CalibratorState() > 0;
        EnableControls(calibrator, connected && cover != nullptr && cover->CoverState() > 0);
        return;
    }
    // A panel that does not answer would hold the window for a time-out
    // per state; a state it does not tell leaves its controls off.
    struct TStates
    {
        bool Calibrator = false;
        bool HasCover = false;
    };
    // Shared by both functions: the worker fills it, and the closing function reads it afterwards.
    auto states = std::make_shared<TStates>();
    states_.Start(
        [reader, states](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*reader, stop);
            for (auto [read, present] : {std::pair{&TCover::CalibratorState, &states->Calibrator},
                                         std::pair{&TCover::CoverState, &states->HasCover}}) {
                // Each state has its own try, so a failure to read the light does not keep the
                // cover from being asked.
                try {
                    *present = ((*reader).*read)() > 0;
                } catch (const EOrvetica&) {
                }
            }
        },
        [this, states, driver] {
            // The old driver pointer is only compared, not followed, since its object may be gone
            // by now.
            TGlobalCover* now = Cover();
            if (now == nullptr || now->Cover() != driver) {
                // The panel changed meanwhile: its own states are asked.
                UpdateControls();
                // showAfterStates_ is left set, so a new round of states, if one starts, still
                // ends with the brightness.
                return;
            }
            EnableControls(states->Calibrator, states->HasCover);
            // The controls are enabled just before this, because ShowBrightness reads only the
            // parts whose buttons are enabled.
            if (showAfterStates_) {
                showAfterStates_ = false;
                ShowBrightness();
            }
        });
}

// A disconnected panel keeps its commands disabled, like the other device
// windows' controls, so none is sent to a driver that is gone.
void TFormGUICover::EnableControls(bool calibrator, bool hasCover)
{
    for (QWidget* control :
         {static_cast<QWidget*>(&EdSet1), static_cast<QWidget*>(&EdSet2), static_cast<QWidget*>(&ButSet1),
          static_cast<QWidget*>(&ButSet2), static_cast<QWidget*>(&ButSetOff), static_cast<QWidget*>(&LabSet)})
        control->setEnabled(calibrator);
    for (QWidget* control : {static_cast<QWidget*>(&ButCoverOpen), static_cast<QWidget*>(&ButCoverClose),
                             static_cast<QWidget*>(&ButCoverStop), static_cast<QWidget*>(&LabCover)})
        control->setEnabled(hasCover);
    // Disabling blocks input, and the look is set separately for the same controls, so a control
    // added to one list belongs in the other too.
    vcl::SetControlsEnabledLook({&EdSet1, &EdSet2, &ButSet1, &ButSet2, &ButSetOff, &LabSet}, calibrator);
    vcl::SetControlsEnabledLook({&ButCoverOpen, &ButCoverClose, &ButCoverStop, &LabCover}, hasCover);
}

void TFormGUICover::ShowBrightness()
{
    TGlobalCover* cover = Cover();
    if (cover == nullptr || !DeviceConnected()) return;
    TCover* driver = cover->Cover();
    // The reader is kept between timer ticks and fetched again only when the driver changes. A
    // reading still under way for the old driver is dropped first.
    if (driver != readerOf_) {
        poll_.Drop();
        readerOf_ = driver;
        reader_ = AscomReaderOf<TAscomCover>(driver);
    }
    if (reader_) {
        ReadOffThread(driver);
        return;
    }
    double brightness = 0;
    if (ButSet1.isEnabled() && cover->GetBrightness(brightness))
        LabSet.SetText(QString::fromStdString(BrightnessText(brightness)));
    if (ButCoverOpen.isEnabled()) {
        const int32_t state = cover->CoverState();
        LabCover.SetText(QString::fromStdString(CoverText(state)));
        // With polling unticked the timer runs only because ShowMoving started it, so the first
        // state other than 2 ends it.
        if (!CBPoll.Checked() && state != 2) TimerCover.SetEnabled(false);
    }
}

void TFormGUICover::ReadOffThread(TCover* driver)
{
    // A panel that does not answer would hold the window for a time-out per
    // reading: it is asked on a worker and shown when it answers.
    struct TReading
    {
        // Brightness and State say what to ask. They are filled on the window's thread, because
        // the worker must not touch widgets. The Ok fields say which answers arrived.
        bool Brightness = false;
        bool BrightnessOk = false;
        double BrightnessValue = 0.0;
        bool State = false;
        bool StateOk = false;
        int32_t StateValue = CoverUnknown;
    };
    auto reading = std::make_shared<TReading>();
    reading->Brightness = ButSet1.isEnabled();
    reading->State = ButCoverOpen.isEnabled();
    // Before the panel's states are known nothing is asked: an empty read in
    // flight would make the one the states start skip its turn.
    if (!reading->Brightness && !reading->State) return;
    poll_.Start(
        [reader = reader_, reading](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*reader, stop);
            if (reading->Brightness) reading->BrightnessOk = reader->GetBrightness(reading->BrightnessValue);
            if (reading->State) {
                try {
                    reading->StateValue = reader->CoverState();
                    // Set only after the read has returned, so an exception leaves the cover label
                    // as it was.
                    reading->StateOk = true;
                } catch (const EOrvetica&) {
                }
            }
        },
        [this, reading, driver] {
            TGlobalCover* now = Cover();
            // An answer from a panel that has since been replaced is thrown away.
            if (now == nullptr || now->Cover() != driver) return;
            if (reading->BrightnessOk)
                LabSet.SetText(QString::fromStdString(BrightnessText(reading->BrightnessValue)));
            if (reading->StateOk) {
                LabCover.SetText(QString::fromStdString(CoverText(reading->StateValue)));
                // The same rule as in the direct branch: without polling, the timer only follows a
                // movement and stops when it ends.
                if (!CBPoll.Checked() && reading->StateValue != CoverMoving) TimerCover.SetEnabled(false);
            }
        });
}

void TFormGUICover::ShowMoving(bool ok)
{
    if (!ok) {
        LabCover.SetText("Error");
        vcl::Beep();
        return;
    }
    LabCover.SetText("Moving ...");
    // With polling on, the timer already runs at the user's interval. Otherwise it reads once a
    // second until a reading finds the cover no longer moving.
    if (!CBPoll.Checked() && !TimerCover.Enabled()) {
        TimerCover.SetInterval(kFollowMs);
        TimerCover.SetEnabled(true);
    }
}

// Sends a command and reports its success to done. For a driver called directly, done runs before
// this returns. For a worker it runs later, and not at all if the driver has changed by then.
void TFormGUICover::RunCommand(vcl::TLabel& label, const char* underWay, std::function<bool(TCover&)> command,
                               std::function<void(bool ok)> done)
{
    TGlobalCover* cover = Cover();
    TCover* driver = cover != nullptr ? cover->Cover() : nullptr;
    std::shared_ptr<TAscomCover> commander = AscomReaderOf<TAscomCover>(driver);
    if (!commander) {
        // The null check comes first, so without a driver the command is skipped and done receives
        // false, which the callers show as an error.
        done(driver != nullptr && command(*driver));
        return;
    }
    // A panel that does not answer would hold the window for a time-out:
    // the command is sent from a worker and its end shown when it answered.
    auto ok = std::make_shared<bool>(false);
    // The worker writes the result into a shared flag that starts as false, and the closing
    // function reads it once the command is over.
    const bool started = command_.Start(
        [commander, command = std::move(command), ok](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*commander, stop);
            *ok = command(*commander);
        },
        [this, ok, driver, done = std::move(done)] {
            TGlobalCover* now = Cover();
            if (now != nullptr && now->Cover() == driver) done(*ok);
        });
    // The text appears only if this command was started and is still under way, so it cannot cover
    // a result that is already shown.
    if (started && command_.Busy()) label.SetText(underWay);
}

void TFormGUICover::ButSetClick(int32_t preset)
{
    // Any preset number other than 2 means the first box. A value of 40 is sent to the driver as
    // 0.4 and shown as "40 %".
    const double percent = preset == 2 ? EdSet2.Value() : EdSet1.Value();
    const double brightness = percent / 100.0;
    RunCommand(
        LabSet, "Setting ...", [brightness](TCover& cover) { return cover.SetCalibrator(brightness); },
        [this, percent](bool ok) {
            if (ok) {
                // The preset as set, 0 included: "OFF" is the Off button's
                // word and a reading's, not a preset's.
                LabSet.SetText(QString::number(RoundClamped(percent)) + QStringLiteral(" %"));
            } else {
                LabSet.SetText("Error");
                vcl::Beep();
            }
        });
}

void TFormGUICover::ButSetOffClick()
{
    // Off is sent as -1, which keeps it apart from a preset of 0, sent as 0.0.
    RunCommand(
        LabSet, "Setting ...", [](TCover& cover) { return cover.SetCalibrator(-1); },
        [this](bool ok) {
            if (ok) {
                LabSet.SetText("OFF");
            } else {
                LabSet.SetText("Error");
                vcl::Beep();
            }
        });
}

void TFormGUICover::ButCoverOpenClick()
{
    if (TGlobalCover* cover = Cover()) cover->CheckConnected();
    // Success leads to ShowMoving and not to an "Open" text, because the end of the movement is
    // known only from later readings of the cover state.
    RunCommand(
        LabCover, "Opening ...", [](TCover& cover) { return cover.OpenCover(); },
        [this](bool ok) { ShowMoving(ok); });
}

void TFormGUICover::ButCoverCloseClick()
{
    if (TGlobalCover* cover = Cover()) cover->CheckConnected();
    RunCommand(
        LabCover, "Closing ...", [](TCover& cover) { return cover.CloseCover(); },
        [this](bool ok) { ShowMoving(ok); });
}

void TFormGUICover::ButCoverStopClick()
{
    if (TGlobalCover* cover = Cover()) cover->CheckConnected();
    RunCommand(
        LabCover, "Stopping ...", [](TCover& cover) { return cover.HaltCover(); },
        [this](bool ok) {
            if (ok) {
                // The timer is left as it is. If it is running, the next reading replaces this
                // text with the state the panel reports.
                LabCover.SetText("STOP");
            } else {
                LabCover.SetText("Error");
                vcl::Beep();
            }
        });
}

void TFormGUICover::SetPollInterval()
{
    // Seconds become whole milliseconds within limits: 2.5 gives 2500, 0.1 gives 500 and 9 gives
    // 5000.
    TimerCover.SetInterval(static_cast<uint32_t>(std::lround(std::clamp(EdPoll.Value(), 0.5, 5.0) * 1000.0)));
}

void TFormGUICover::CBPollClick(bool fromClick)
{
    // A true argument means the box's own event, which counts only when the box has the focus, so
    // a tick set by code is ignored. UpdateControls passes false to apply the setting in any case.
    if (fromClick && !CBPoll.hasFocus()) return;
    vcl::SetControlColor(EdPoll, CBPoll.Checked() ? vcl::clWindow : vcl::clBtnFace);
    // The interval is set again here because ShowMoving may have left the timer at its one second
    // pace.
    SetPollInterval();
    TimerCover.SetEnabled(CBPoll.Checked());
}

void TFormGUICover::TimerCoverTimer()
{
    // A hidden window reads nothing; its timer stops until FormShow, whose
    // UpdateControls starts polling again where it is ticked.
    if (!isVisible()) {
        TimerCover.SetEnabled(false);
        return;
    }
    ShowBrightness();
}

} // namespace ov
