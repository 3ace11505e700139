/*
 * Shows a dome's shutter, azimuth, slaving, park, home and motion states, and sends it commands. A
 * timer tick, a connect or a finished command leads to ReadAll, which asks the dome either
 * directly or, when the driver offers a status reader, on a worker. Both ways end in ShowStatus.
 * FollowDriver ties the reader to the current driver and must run before reader_ is used. Worker
 * results are matched against the driver that was current when they were asked for, so an answer
 * from a replaced dome is not shown. Commands take a similar double path through RunCommand.
 */
#include "devicewindows/fGUIDome.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalDome.h"
#include "devicewindows/ObservatoryTexts.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ov {

namespace {

constexpr int32_t kDomeWidth = 330;
constexpr int32_t kDomeHeight = 280;
constexpr int32_t kDomeHelpContext = 1306;
// These are positions in the model list filled by FormCreate, where 0 is the simulator. Reordering
// that list means changing these numbers too.
constexpr int32_t kDomeHubModel = 1;
constexpr int32_t kDomePothModel = 2;
constexpr int32_t kDomeOtherModel = 3;
// The state labels' grey while disconnected.
constexpr vcl::TColor kDomeGrey = 0x888888;

// Set by the constructor and cleared by the destructor; it does not own the window.
TFormGUIDome* domeWindow = nullptr;

std::string DomeCommandName(TDomeCommand command)
{
    switch (command) {
    case TDomeCommand::OpenShutter:
        return "Open shutter";
    case TDomeCommand::CloseShutter:
        return "Close shutter";
    case TDomeCommand::SlavedOn:
        return "Slaved ON";
    case TDomeCommand::SlavedOff:
        return "Slaved OFF";
    case TDomeCommand::FindHome:
        return "Home";
    case TDomeCommand::Park:
        return "Park";
    }
    return {};
}

} // namespace

TFormGUIDome* FormGUIDome()
{
    return domeWindow;
}

TFormGUIDome::TFormGUIDome(QWidget* parent) : TFormGUIDevice(parent)
{
    vcl::TForm::SetCaption("Dome");
    domeWindow = this;
}

TFormGUIDome::~TFormGUIDome()
{
    // The comparison keeps the destruction of an older window from clearing the pointer to a newer
    // one.
    if (domeWindow == this) domeWindow = nullptr;
}

void TFormGUIDome::FormCreate()
{
    BuildSetupPage("Monitor", {"SIMULATOR", "ASCOM Device Hub", "ASCOM POTH", "ASCOM other ..."}, kDomeWidth,
                   kDomeHeight);
    CBAscomChooser.SetText("Chooser");
    const std::tuple<vcl::TLabel*, vcl::TLabel*, const char*> states[] = {
        {&LabShutterCaption, &LabShutter, "Shutter:"},
        {&LabAzimuthCaption, &LabAzimuth, "Azimuth:"},
        {&LabSlavedCaption, &LabSlaved, "Slaved:"},
        {&LabParkedCaption, &LabParked, "AtPark:"},
        {&LabHomedCaption, &LabHomed, "AtHome:"}};
    // Rows are 24 pixels apart: the five states stand at 10, 34, 58, 82 and 106. The loop leaves
    // row at 5, which puts the moving label at 130.
    int32_t row = 0;
    for (const auto& [caption, value, name] : states) {
        caption->SetText(name);
        caption->setGeometry(10, 10 + row * 24, 70, 20);
        value->SetText("-");
        value->setGeometry(84, 10 + row * 24, 110, 20);
        ++row;
    }
    LabMoving.SetText("moving ...");
    LabMoving.setGeometry(84, 10 + row * 24, 110, 20);
    LabMoving.hide();
    LabCommand.setGeometry(10, 192, 290, 20);
    ButShutterOpen.SetText("Open");
    ButShutterOpen.setGeometry(210, 8, 90, 24);
    ButShutterClose.SetText("Close");
    ButShutterClose.setGeometry(210, 36, 90, 24);
    ButAscomControl.SetText("ASCOM control ...");
    ButAscomControl.setGeometry(10, 160, 140, 26);
    ButOrveticaControl.SetText("Park && Home ...");
    ButOrveticaControl.setGeometry(160, 160, 140, 26);
    PanelOVControl.setGeometry(0, 0, 120, 180);
    PanelOVControl.setAutoFillBackground(true);
    vcl::SetControlColor(PanelOVControl, vcl::clBtnFace);
    const std::pair<vcl::TButton*, const char*> panel[] = {{&ButSlavedON, "Slaved ON"},
                                                           {&ButSlavedOFF, "Slaved OFF"},
                                                           {&ButHome, "Home"},
                                                           {&ButPark, "Park"},
                                                           {&ButOVClose, "OK"}};
    // The last of the five buttons starts at 6 + 4 * 34 = 142 and ends at 170, inside the panel's
    // height of 180. A sixth would need a taller panel.
    row = 0;
    for (const auto& [button, caption] : panel) {
        button->SetText(caption);
        button->setGeometry(8, 6 + row * 34, 104, 28);
        SetFontSize(*button, 9);
        ++row;
    }
    PanelOVControl.hide();
    for (vcl::TButton* button :
         {&ButShutterOpen, &ButShutterClose, &ButAscomControl, &ButOrveticaControl, &ButClose, &ButHelp})
        SetFontSize(*button, 9);
    // This is only the rate at which the clock is checked. TimerDomeTimer compares the time passed
    // with the edit's period, so a changed period takes effect without touching the timer.
    TimerDome.SetInterval(500);
    TimerDome.SetEnabled(false);

    WirePatternControls();
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kDomeHelpContext); };
    ButAscomControl.OnClick = [this](vcl::TComponent*) { ButAscomPropsClick(); };
    ButOrveticaControl.OnClick = [this](vcl::TComponent*) {
        PanelOVControl.show();
        PanelOVControl.raise();
    };
    ButOVClose.OnClick = [this](vcl::TComponent*) { PanelOVControl.hide(); };
    ButShutterOpen.OnClick = [this](vcl::TComponent*) { ButShutterOpenClick(); };
    ButShutterClose.OnClick = [this](vcl::TComponent*) { ButShutterCloseClick(); };
    ButSlavedON.OnClick = [this](vcl::TComponent*) { ButSlavedClick(true); };
    ButSlavedOFF.OnClick = [this](vcl::TComponent*) { ButSlavedClick(false); };
    ButHome.OnClick = [this](vcl::TComponent*) { ButHomeClick(); };
    ButPark.OnClick = [this](vcl::TComponent*) { ButParkClick(); };
    TimerDome.OnTimer = [this](vcl::TComponent*) { TimerDomeTimer(); };

    const TDomeOptions& options = GlobalOptions.Dome;
    SetupPollRow(&LabPoll, EdPoll, LabPollUnit, 92, 1, 0.5, options.ReadEvery);
    // The stored model is selected first, then CBModelChange brings the chooser, the properties
    // button and the group caption in line with it.
    LoadModel(false);
    CBModelChange();
    if (GlobalOptions.Camera.RememberWindowsDevices) PlaceAt(options.WindowX, options.WindowY);
    PrepareLook();
}

void TFormGUIDome::FormShow()
{
    UpdateControls();
    // Restarting the period here keeps the timer from reading again right after the reading made
    // on showing the window.
    lastRead_ = platform::TickCount();
    ReadAll();
}

TGlobalDome* TFormGUIDome::Dome()
{
    return GlobalDome();
}

TGlobalDevice* TFormGUIDome::Device()
{
    return Dome();
}

// The driver's own word: an ASCOM dome that stopped answering counts as
// disconnected rather than stopping the window. A dome read off the GUI
// thread is as its last reading told (connected right after its connect).
bool TFormGUIDome::DeviceConnected()
{
    TGlobalDome* dome = Dome();
    if (dome == nullptr) return false;
    // Has to come before the test of reader_, which could otherwise still belong to the previous
    // driver and report that one's connection.
    FollowDriver(dome->Dome());
    if (reader_) return readerConnected_;
    try {
        return dome->IsConnected();
    } catch (const EOrvetica&) {
        return false;
    }
}

bool TFormGUIDome::ConnectDevice(int32_t, bool direct)
{
    // The model argument is not used: ButConnectClick has already put the model, and for the fixed
    // choices the driver name, into the options.
    TGlobalDome* dome = Dome();
    return dome != nullptr && dome->Connect(true, direct, false, false);
}

void TFormGUIDome::DeviceSetupDialog()
{
    if (TGlobalDome* dome = Dome()) dome->SetupDialog();
}

TFormGUIDome::TModelOptions TFormGUIDome::ModelOptions() const
{
    auto& options = GlobalOptions.Dome;
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

void TFormGUIDome::SaveOptions()
{
    GlobalOptions.Dome.ReadEvery = EdPoll.Value();
}

void TFormGUIDome::CBModelChange()
{
    const int32_t model = CBModel.ItemIndex();
    // Unlike the base class, three list items are ASCOM models here. The chooser box belongs only
    // to the last, whose driver is not fixed, while the properties button serves all three.
    CBAscomChooser.setVisible(model == kDomeOtherModel);
    CBAscomChooserClick();
    ButAscomProps.setVisible(model >= kDomeHubModel && model <= kDomeOtherModel);
}

void TFormGUIDome::ButConnectClick()
{
    const int32_t model = CBModel.ItemIndex();
    TDomeOptions& options = GlobalOptions.Dome;
    // The two named models bring their own driver name, which must be in the options before
    // ConnectDevice runs. They connect directly, since chooser is false for them.
    if (model == kDomeHubModel) options.AscomName = "ASCOM.DeviceHub.Dome";
    if (model == kDomePothModel) options.AscomName = "POTH.Dome";
    options.Protocol = model;
    const bool chooser = model == kDomeOtherModel && CBAscomChooser.Checked();
    // A new driver may sit where the last one was: it is followed afresh.
    poll_.Drop();
    // FollowDriver compares addresses only. With null here, a new driver at the old address still
    // counts as a change and gets a fresh reader.
    readerDome_ = nullptr;
    reader_.reset();
    if (ConnectDevice(model, !chooser)) {
        SaveModel();
        SaveOptions();
    }
    // Runs whether or not the connect succeeded. The fixed driver name served this attempt and
    // does not stay in the options as the driver chosen last.
    if (model == kDomeHubModel || model == kDomePothModel) {
        CBAscomChooser.SetChecked(true);
        options.AscomName.clear();
    }
    UpdateControls();
    ReadAll();
}

void TFormGUIDome::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    const bool connected = DeviceConnected();
    TGlobalDome* dome = Dome();
    // Being connected is not enough for this button: the simulator, for one, need not be an ASCOM
    // dome with a dialog to open.
    ButAscomControl.setEnabled(connected && dome != nullptr && dome->IsAscom());
    for (vcl::TLabel* label : {&LabShutter, &LabAzimuth, &LabSlaved, &LabParked, &LabHomed})
        vcl::SetControlFontColor(*label, connected ? vcl::clWindowText : kDomeGrey);
    if (!connected) LabMoving.hide();
    // Any change of state starts a full period before the next timed reading.
    lastRead_ = platform::TickCount();
    if (!connected) PanelOVControl.hide();
}

void TFormGUIDome::ReadAll()
{
    TGlobalDome* dome = Dome();
    if (dome == nullptr) return;
    TDome* driver = dome->Dome();
    FollowDriver(driver);
    if (reader_) {
        // A dome that does not answer would hold the window for a time-out
        // per state: it is asked on a worker and shown when it answers.
        auto status = std::make_shared<TDomeStatus>();
        // The worker holds its own shared references to the reader and the status, so both outlive
        // a change of driver that resets reader_. The driver pointer is captured for comparison
        // and is not dereferenced.
        poll_.Start(
            [reader = reader_, status](const std::atomic<bool>& stop) {
                // The reader sees the worker's stop flag only during the reading. It is taken away
                // afterwards because the flag is the worker's, while the reader is kept for later
                // readings.
                reader->SetStop(&stop);
                *status = reader->Read();
                reader->SetStop(nullptr);
            },
            [this, status, driver] {
                TGlobalDome* now = Dome();
                // If the dome was changed or disconnected meanwhile, the addresses differ and the
                // answer is discarded.
                if (now != nullptr && now->Dome() == driver) ShowStatus(*status);
            });
        return;
    }
    if (!DeviceConnected()) return;
    // A state the driver does not answer reads as unknown, so a poll does
    // not raise a box every few seconds.
    const auto read = [](auto call, auto unknown) {
        // Each state is guarded separately, so one failing call does not cost the others.
        // Exceptions other than EOrvetica pass through.
        try {
            return call();
        } catch (const EOrvetica&) {
            return unknown;
        }
    };
    TDomeStatus status;
    status.Connected = true;
    status.Shutter = read([dome] { return dome->ShutterStatus(); }, ShutterError);
    status.Azimuth = read([driver] { return driver->ReadAzimuth(); }, std::optional<double>());
    status.Slaved = read([dome] { return dome->Slaved(); }, false);
    status.AtHome = read([dome] { return dome->AtHome(); }, false);
    status.AtPark = read([dome] { return dome->AtPark(); }, false);
    // Both returns of the lambda must have the same type, so the plain bool is wrapped in an
    // optional. An empty one means the dome could not tell.
    status.Slewing = read([dome] { return std::optional<bool>(dome->Slewing()); }, std::optional<bool>());
    ShowStatus(status);
}

void TFormGUIDome::FollowDriver(TDome* driver)
{
    // Makes repeated calls cheap, as DeviceConnected and ReadAll both come through here.
    if (driver == readerDome_) return;
    poll_.Drop();
    readerDome_ = driver;
    reader_ = driver ? driver->StatusReader() : nullptr;
    // Assumed until the first reading says otherwise; ShowStatus then corrects it.
    readerConnected_ = true;
}

void TFormGUIDome::ShowStatus(const TDomeStatus& status)
{
    if (reader_ && status.Connected != readerConnected_) {
        // Must be stored before UpdateControls, which asks DeviceConnected and gets this very
        // value back. The other way round, the controls would follow the old state.
        readerConnected_ = status.Connected;
        UpdateControls();
    }
    // The labels keep their last texts, which UpdateControls has turned grey.
    if (!status.Connected) return;
    // Values outside the known range go to the nearest end: 7 becomes 4, which is drawn in the
    // disabled colour.
    const int32_t shutter = std::clamp(status.Shutter, 0, 4);
    LabShutter.SetText(QString::fromStdString(ShutterText(shutter)));
    vcl::SetControlFontColor(LabShutter, shutter == 4 ? vcl::clGrayText : vcl::clWindowText);
    // An azimuth the dome did not tell is not shown as one.
    LabAzimuth.SetText(status.Azimuth ? QString::fromStdString(AltitudeText(*status.Azimuth, false))
                                      : QStringLiteral("no answer"));
    vcl::SetControlFontColor(LabAzimuth, status.Azimuth ? vcl::clWindowText : vcl::clGrayText);
    LabSlaved.SetText(status.Slaved ? "YES" : "-");
    LabHomed.SetText(status.AtHome ? "YES" : "-");
    LabParked.SetText(status.AtPark ? "YES" : "-");
    // A dome that could not tell whether it moves is not shown standing
    // still: "moving ?" in the disabled colour.
    const bool known = status.Slewing.has_value();
    LabMoving.SetText(known ? "moving ..." : "moving ?");
    vcl::SetControlFontColor(LabMoving, known ? vcl::clWindowText : vcl::clGrayText);
    // The order matters: the optional is dereferenced only when it holds a value.
    LabMoving.setVisible(!known || *status.Slewing);
}

void TFormGUIDome::ReadAfterCommand()
{
    // Holds the GUI thread for 50 ms, so that the states are read a moment after the command. Used
    // on the direct path only.
    platform::SleepMs(50);
    ReadAll();
    lastRead_ = platform::TickCount();
}

void TFormGUIDome::RunCommand(TDomeCommand command)
{
    TGlobalDome* dome = Dome();
    if (dome == nullptr) return;
    TDome* driver = dome->Dome();
    // Without a commander for this driver the command runs right here through the facade, and the
    // window waits for it.
    std::shared_ptr<TAscomDome> commander = AscomReaderOf<TAscomDome>(driver);
    if (!commander) {
        RunCommandHere(*dome, command);
        return;
    }
    // A dome that does not answer would hold the window for a time-out (a
    // park or a search for home for minutes): the command is sent from a
    // worker and its end shown when the dome answered.
    auto result = std::make_shared<TDomeCommandResult>();
    const bool started = command_.Start(
        [commander, command, result](const std::atomic<bool>& stop) {
            const TAscomStopScope stopScope(*commander, stop);
            *result = RunDomeCommand(*commander, command);
        },
        [this, command, result, driver] {
            TGlobalDome* now = Dome();
            // The command's end belongs to a dome no longer in use, so its progress text is
            // cleared and nothing is logged or read.
            if (now == nullptr || now->Dome() != driver) {
                LabCommand.SetText({});
                return;
            }
            if (!result->Connected) {
                LabCommand.SetText("Dome not connected");
                vcl::ShowErrorBox("ERROR", "Dome not connected");
                return;
            }
            // The worker spoke to the commander and not to the facade, so the facade is told of
            // the outcome here.
            now->LogCommand(command, result->Ok);
            ShowCommandEnd(command, result->Ok);
            ReadAll();
            lastRead_ = platform::TickCount();
        });
    if (!started) {
        // One command at a time: the one asked meanwhile is not sent, and
        // the window says so rather than dropping it unseen.
        LabCommand.SetText(QString::fromStdString(DomeCommandName(command) + ": busy, " +
                                                  DomeCommandName(commandUnderWay_) + " under way"));
        return;
    }
    // Set only after an accepted start, so a refused click cannot overwrite it. Clicking Park
    // during a search for home shows "Park: busy, Home under way".
    commandUnderWay_ = command;
    // The check keeps the progress text from replacing an end that is already on show.
    if (command_.Busy()) LabCommand.SetText(QString::fromStdString(DomeCommandName(command) + " ..."));
}

void TFormGUIDome::RunCommandHere(TGlobalDome& dome, TDomeCommand command)
{
    bool ok = false;
    switch (command) {
    case TDomeCommand::OpenShutter:
        ok = dome.OpenShutter();
        break;
    case TDomeCommand::CloseShutter:
        ok = dome.CloseShutter();
        break;
    case TDomeCommand::SlavedOn:
    case TDomeCommand::SlavedOff:
        // Both slaving commands share this call; the comparison gives true for SlavedOn and false
        // for SlavedOff.
        ok = dome.SetSlaved(command == TDomeCommand::SlavedOn);
        break;
    case TDomeCommand::FindHome:
        ok = dome.FindHome();
        break;
    case TDomeCommand::Park:
        ok = dome.Park();
        break;
    }
    ShowCommandEnd(command, ok);
    ReadAfterCommand();
}

void TFormGUIDome::ShowCommandEnd(TDomeCommand command, bool ok)
{
    LabCommand.SetText(QString::fromStdString(DomeCommandName(command) + (ok ? ": OK" : ": Error")));
}

void TFormGUIDome::ButShutterOpenClick()
{
    RunCommand(TDomeCommand::OpenShutter);
}

void TFormGUIDome::ButShutterCloseClick()
{
    RunCommand(TDomeCommand::CloseShutter);
}

void TFormGUIDome::ButSlavedClick(bool on)
{
    RunCommand(on ? TDomeCommand::SlavedOn : TDomeCommand::SlavedOff);
    // Hides the panel through the OK button's own handler. For a command sent from a worker this
    // happens before the dome has answered, and the outcome appears later in LabCommand.
    ButOVClose.Click();
}

void TFormGUIDome::ButHomeClick()
{
    RunCommand(TDomeCommand::FindHome);
    ButOVClose.Click();
}

void TFormGUIDome::ButParkClick()
{
    RunCommand(TDomeCommand::Park);
    ButOVClose.Click();
}

void TFormGUIDome::TimerDomeTimer()
{
    // A closed window is only hidden and its timer may still tick, but the dome is not asked then.
    // FormShow reads again at once.
    if (!isVisible()) return;
    const uint32_t now = platform::TickCount();
    // Widened to 64 bits before subtracting. When the 32-bit tick count wraps, say from 4294967000
    // to 200, the difference is negative; its absolute value is large, so a reading follows at
    // once instead of none for weeks.
    const int64_t passed = std::llabs(static_cast<int64_t>(now) - static_cast<int64_t>(lastRead_));
    // With a period of 2 s, exactly 2000 ms still waits for the next tick, so readings come up to
    // about half a second late.
    if (passed <= std::llround(EdPoll.Value() * 1000.0)) return;
    // Set before the reading, so the period counts from its start and not from the answer.
    lastRead_ = now;
    ReadAll();
}

} // namespace ov
