/*
 * Shows whether a safety monitor reports safe, not safe or unknown, as a coloured label that can
 * also beep or bring the hidden window up. The timer ticks once a second and counts ticks up to
 * the chosen interval, then ReadState asks the monitor, either directly or on a worker for an
 * ASCOM driver. Both ways end in ShowState, which sets the label and notSafe_. The next tick looks
 * at notSafe_ to decide on the popup, so the popup follows the reading by one tick.
 */
#include "devicewindows/fGUISafety.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "vcl/ControlColors.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

constexpr int32_t kSafetyWidth = 300;
constexpr int32_t kSafetyHeight = 240;
constexpr int32_t kSafetyHelpContext = 1309;

TFormGUISafety* safetyWindow = nullptr;

} // namespace

TFormGUISafety* FormGUISafety()
{
    return safetyWindow;
}

TFormGUISafety::TFormGUISafety(QWidget* parent) : TFormGUIDevice(parent)
{
    vcl::TForm::SetCaption("Safety monitor");
    safetyWindow = this;
}

TFormGUISafety::~TFormGUISafety()
{
    // Clears the pointer only if it is still this window's, so a window created later stays
    // reachable when an older one is destroyed.
    if (safetyWindow == this) safetyWindow = nullptr;
}

void TFormGUISafety::FormCreate()
{
    BuildSetupPage("Monitor", {"SIMULATOR", "ASCOM"}, kSafetyWidth, kSafetyHeight);
    LabSafe.SetText("Unknown");
    QFont big = LabSafe.font();
    big.setPointSize(16);
    big.setBold(true);
    LabSafe.setFont(big);
    LabSafe.setAlignment(Qt::AlignCenter);
    LabSafe.setGeometry(10, 30, kSafetyWidth - 40, 40);
    CBPopup.SetText("Popup if not Safe");
    CBPopup.setGeometry(8, 74, 160, 22);
    CBBeep.SetText("Beep if not Safe");
    CBBeep.setGeometry(8, 98, 160, 22);
    TimerSaf.SetInterval(1000);
    TimerSaf.SetEnabled(false);

    WirePatternControls();
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kSafetyHelpContext); };
    TimerSaf.OnTimer = [this](vcl::TComponent*) { TimerSafTimer(); };
    const TSafetyMonitorOptions& options = GlobalOptions.SafetyMonitor;
    SetupPollRow(&LabPoll, EdPoll, LabPollUnit, 92, 1, 1, options.ReadEvery);
    LoadModel(true);
    CBBeep.SetChecked(options.NotSafeBeep);
    CBPopup.SetChecked(options.NotSafePopup);
    CBModelChange();
    ShowUnknown();
    if (GlobalOptions.Camera.RememberWindowsDevices) PlaceAt(options.WindowX, options.WindowY);
    PrepareLook();
}

void TFormGUISafety::FormShow()
{
    UpdateControls();
    ReadState();
}

TGlobalSafetyMonitor* TFormGUISafety::Monitor()
{
    return GlobalSafetyMonitor();
}

TGlobalDevice* TFormGUISafety::Device()
{
    return Monitor();
}

bool TFormGUISafety::ConnectDevice(int32_t model, bool direct)
{
    TGlobalSafetyMonitor* monitor = Monitor();
    return monitor != nullptr && monitor->Connect(model, direct, false);
}

// The Properties button opens the driver's setup dialog, as the weather
// station's does.
void TFormGUISafety::DeviceSetupDialog()
{
    if (TGlobalSafetyMonitor* monitor = Monitor()) monitor->SetupDialog();
}

TFormGUISafety::TModelOptions TFormGUISafety::ModelOptions() const
{
    auto& options = GlobalOptions.SafetyMonitor;
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

void TFormGUISafety::SaveOptions()
{
    TSafetyMonitorOptions& options = GlobalOptions.SafetyMonitor;
    options.ReadEvery = EdPoll.GetIntValue();
    options.NotSafeBeep = CBBeep.Checked();
    options.NotSafePopup = CBPopup.Checked();
}

void TFormGUISafety::ButConnectClick()
{
    TFormGUIDevice::ButConnectClick();
    // Reads at once, so that the label does not wait a whole interval. If the connection failed,
    // this call just clears notSafe_.
    ReadState();
    if (DeviceConnected()) PCDevice.setCurrentWidget(&TSDevice);
}

void TFormGUISafety::ShowUnknown()
{
    LabSafe.SetText("Unknown");
    vcl::SetControlFontColor(LabSafe, GrayTextColor());
}

void TFormGUISafety::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    // Restarts the count, so the next timed reading comes a full interval after the change.
    ticks_ = 0;
    if (!DeviceConnected()) ShowUnknown();
}

void TFormGUISafety::TimerSafTimer()
{
    // With the popup off, a hidden window leaves before the counter and takes no readings. With it
    // on, readings go on while hidden, because the popup depends on them.
    if (!isVisible()) {
        if (!CBPopup.Checked()) return;
        if (DeviceConnected() && notSafe_) {
            PCDevice.setCurrentWidget(&TSDevice);
            Show();
        }
    }
    // With an interval of 5, ticks 1 to 4 return here and the fifth reads, which is one reading in
    // 5 s.
    if (++ticks_ < EdPoll.GetIntValue()) return;
    ticks_ = 0;
    ReadState();
}

void TFormGUISafety::ReadState()
{
    TGlobalSafetyMonitor* monitor = Monitor();
    if (monitor == nullptr || !DeviceConnected()) {
        // Without a connection an old unsafe reading must not bring the window up later.
        notSafe_ = false;
        return;
    }
    TSafetyMonitor* driver = monitor->Monitor();
    if (driver != readerOf_) {
        // A different driver makes the running poll and the old reader stale, so both are replaced
        // before anything is read.
        poll_.Drop();
        readerOf_ = driver;
        reader_ = AscomReaderOf<TAscomSafetyMonitor>(driver);
    }
    if (!reader_) {
        ShowState(monitor->IsSafe());
        return;
    }
    // A monitor that does not answer would hold the window for a time-out
    // at every reading: it is asked on a worker and shown when it answers.
    auto state = std::make_shared<int32_t>(SafetyUnknown);
    poll_.Start(
        [reader = reader_, state](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*reader, stop);
            *state = reader->IsSafe();
        },
        [this, state, driver] {
            // The driver may have been exchanged while the worker waited. The pointer is only
            // compared, and an answer from a former driver is dropped.
            TGlobalSafetyMonitor* now = Monitor();
            if (now != nullptr && now->Monitor() == driver) ShowState(now->TakeState(*state));
        });
}

void TFormGUISafety::ShowState(int32_t state)
{
    // Cleared first, so an unknown state also ends a former alarm; only state 0 sets it again.
    notSafe_ = false;
    switch (state) {
    case 0:
        LabSafe.SetText("NOT SAFE");
        vcl::SetControlFontColor(LabSafe, RedTextColor());
        if (CBBeep.Checked()) vcl::Beep();
        notSafe_ = true;
        break;
    case 1:
        LabSafe.SetText("Safe");
        vcl::SetControlFontColor(LabSafe, BlueTextColor());
        break;
    default:
        ShowUnknown();
        break;
    }
}

} // namespace ov
