/*
 * Shows and drives a focuser in a three-page window, with one class serving both the first and the
 * second focuser. The focuser logic sits in control_: button handlers pass the typed values to it,
 * and the window then shows again what control_ reports. While connected, a timer calls control_'s
 * Tick and repaints just the parts flagged in the answer; readings delivered through OnRead take
 * the same path. FormCreate builds the controls, loads the settings into them and only then wires
 * the events, so loading triggers no handler. UpdateControls brings buttons, timer and readouts in
 * line with the connection state, and is called on showing and after connecting or disconnecting.
 */
#include "devicewindows/fGUIFocuser.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/TAskText.h"
#include "documents/forms/IFormGUIMain.h"
#include "vcl/ControlColors.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QPoint>

namespace ov {

namespace {

// Wide enough for the second focuser's "Autofocus (subframe, for the guide
// camera)".
constexpr int32_t kFocuserWidth = 296;
// BuildLayout derives the page and group sizes from these two, so changing them also resizes the
// tabs, the compensation groups and the log.
constexpr int32_t kFocuserHeight = 318;
constexpr int32_t kFocuserHelpContext = 1301;
constexpr int32_t kTimerFocuserMs = 500;
// The entry of CBModel that means ASCOM.
constexpr int32_t kAscomModel = 2;
// Follows the order of the addTab calls in BuildLayout: Control is 0, Compensation 1, Setup 2.
constexpr int32_t kSetupPage = 2;

// Each pointer is set at the end of FormCreate and cleared in FormDestroy, so it is null while its
// window is still being built. Neither owns the window.
TFormGUIFocuser* focuserWindow = nullptr;
TFormGUIFocuser2* focuser2Window = nullptr;

// For step counts and positions: whole numbers from 0 up to maximum.
void SetupIntegerEdit(TNumEdit& edit, double maximum, double increment)
{
    edit.MinValue = 0.0;
    edit.MaxValue = maximum;
    edit.Increment = increment;
    edit.AlwaysInteger = true;
}

// For values with one decimal. The minimum is passed in because a slope may be negative.
void SetupRealEdit(TNumEdit& edit, double minimum, double maximum, double increment)
{
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    edit.Increment = increment;
    edit.SetDecimals(1);
}

} // namespace

TFormGUIFocuser* FormGUIFocuser()
{
    return focuserWindow;
}

TFormGUIFocuser2* FormGUIFocuser2()
{
    return focuser2Window;
}

TFormGUIFocuser::TFormGUIFocuser(QWidget* parent) : TFormGUIFocuser(1, parent) {}

// Sets just the caption; the controls are filled in later, by FormCreate. The number also decides
// the readout colour, the autofocus group and which window pointer is set.
TFormGUIFocuser::TFormGUIFocuser(int32_t number, QWidget* parent) : TForm(parent), control_(number)
{
    vcl::TForm::SetCaption(number > 1 ? "Focuser (2)" : "Focuser");
}

TFormGUIFocuser::~TFormGUIFocuser() = default;

TFormGUIFocuser2::TFormGUIFocuser2(QWidget* parent) : TFormGUIFocuser(2, parent) {}

// Sets texts, places, ranges and tags, without loading settings or wiring handlers. The tags given
// here are what ButPlus1Click and LoadPresetsMenu later work with.
void TFormGUIFocuser::BuildLayout()
{
    PCFocuser.addTab(&TSControl, "Control");
    PCFocuser.addTab(&TSCompensation, "Compensation");
    PCFocuser.addTab(&TSSetup, "Setup");
    PCFocuser.setGeometry(4, 4, kFocuserWidth - 8, kFocuserHeight - 8);

    // --- Control ---
    LabPosition.SetText("Position");
    LabPosition.setGeometry(8, 12, 70, 20);
    QFont big = LabPos.font();
    big.setPointSize(14);
    big.setBold(true);
    LabPos.setFont(big);
    LabPos.setGeometry(84, 6, 140, 28);
    vcl::TButton* steps[][2] = {{&ButMinus1, &ButPlus1}, {&ButMinus2, &ButPlus2}, {&ButMinus3, &ButPlus3}};
    TNumEdit* stepEdits[] = {&EdStep1, &EdStep2, &EdStep3};
    const double increments[] = {1.0, 5.0, 20.0};
    // Each row is a minus button, a step size and a plus button. The tag carries both row and
    // direction: minus gets 0 to 2, plus gets 4 to 6. The middle row, for example, lies at 44 + 30
    // = 74, with tags 1 and 5 and an increment of 5.
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t top = 44 + row * 30;
        vcl::TButton& down = *steps[row][0];
        vcl::TButton& up = *steps[row][1];
        down.SetText("-");
        down.Tag = row;
        down.setGeometry(8, top, 40, 24);
        TNumEdit& edit = *stepEdits[row];
        SetupIntegerEdit(edit, 50000.0, increments[row]);
        edit.setGeometry(56, top, 120, 24);
        up.SetText("+");
        up.Tag = row + 4;
        up.setGeometry(184, top, 40, 24);
    }
    ButMove.SetText(" Move");
    ButMove.setGeometry(8, 144, 70, 24);
    SetupIntegerEdit(EdStepMove, 1000000.0, 10.0);
    EdStepMove.setGeometry(84, 144, 92, 24);
    ButPresets.SetText("...");
    ButPresets.setGeometry(184, 144, 40, 24);

    // --- Compensation: the group of the chosen kind, both at one place ---
    QFont temperature = LabTemp.font();
    temperature.setPointSize(14);
    temperature.setBold(true);
    LabTemp.setFont(temperature);
    LabTemp.setGeometry(8, 6, 120, 28);
    RBAscom.setText("ASCOM");
    RBAscom.setGeometry(136, 4, 100, 18);
    RBSoftware.setText("Software");
    RBSoftware.setGeometry(136, 22, 100, 18);
    RBAscom.setChecked(true);
    // Both groups get this same rectangle, 272 wide and 218 high, and ShowCompensationKind shows
    // one of them at a time. The log below fills what is left: 218 - 112 = 106 high from 104,
    // which leaves 8 at the bottom.
    const QRect groups(4, 44, kFocuserWidth - 24, kFocuserHeight - 100);
    GBAscom.SetText("ASCOM temperature compensation");
    GBAscom.setGeometry(groups);
    LabAscomNote.SetText("(manual movement may be blocked)");
    LabAscomNote.setGeometry(8, 22, groups.width() - 16, 20);
    ButAscomStart.SetText("Start");
    ButAscomStart.setGeometry(8, 48, 70, 24);
    ButAscomStop.SetText("Stop");
    ButAscomStop.setGeometry(86, 48, 70, 24);
    GBSoftware.SetText("Software temperature compensation");
    GBSoftware.setGeometry(groups);
    LabSlope.SetText("Slope (step/\u00b0)");
    LabSlope.setGeometry(8, 22, 110, 20);
    SetupRealEdit(EdSlope, -20000.0, 20000.0, 0.1);
    EdSlope.ErrValue = TFocuserControl::kSlopeOfInvalidEntry;
    EdSlope.setGeometry(120, 20, 90, 22);
    LabThreshold.SetText("Threshold (\u00b0)");
    LabThreshold.setGeometry(8, 48, 110, 20);
    SetupRealEdit(EdThreshold, 0.2, 10.0, 0.1);
    EdThreshold.setGeometry(120, 46, 90, 22);
    ButSoftwareStart.SetText("Start");
    ButSoftwareStart.setGeometry(8, 74, 70, 24);
    ButSoftwareStop.SetText("Stop");
    ButSoftwareStop.setGeometry(86, 74, 70, 24);
    MemoLog.setReadOnly(true);
    MemoLog.setGeometry(8, 104, groups.width() - 16, groups.height() - 112);

    // --- Setup ---
    ButConnect.SetText("Connect");
    ButConnect.setGeometry(8, 8, 90, 24);
    ButDisconnect.SetText("Disconnect");
    ButDisconnect.setGeometry(104, 8, 90, 24);
    // The order matters: the index of the entry goes to control_.Connect, is compared with the
    // stored Protocol and must agree with kAscomModel.
    for (const char* model : {"SIMULATOR", "LX200 analogic", "ASCOM"})
        CBModel.AddItem(model);
    CBModel.SetItemIndex(0);
    CBModel.setGeometry(8, 40, 150, 22);
    CBAscomChooser.SetText("ASCOM Chooser");
    CBAscomChooser.SetChecked(true);
    CBAscomChooser.setGeometry(8, 66, 130, 22);
    ButAscomProps.SetText("Properties ..");
    ButAscomProps.setGeometry(144, 66, 90, 24);
    const bool second = control_.Number() > 1;
    GBAutofocus.SetText(second ? "Autofocus (subframe, for the guide camera)" : "Autofocus");
    GBAutofocus.setGeometry(4, 96, kFocuserWidth - 24, 130);
    ButAutofocus.SetText("Full-frame autofocus");
    ButAutofocus.setGeometry(8, 22, 150, 24);
    CBAutoStart.SetText("Start automatically");
    CBAutoStart.setGeometry(8, 50, 200, 22);
    // Without the button and the start box above them, the two boxes move up: to 22 and 46 for the
    // second focuser, against 74 and 98 for the first.
    const int32_t boxesTop = second ? 22 : 74;
    CBAutoBacklash.SetText("Backlash correction");
    CBAutoBacklash.setGeometry(8, boxesTop, 200, 22);
    CBAutoInvertStep.SetText("Invert movements");
    CBAutoInvertStep.setGeometry(8, boxesTop + 24, 200, 22);
    // The subframe autofocus is started from the focus window.
    ButAutofocus.setVisible(!second);
    CBAutoStart.setVisible(!second);
    ButClose.SetText("Close");
    ButClose.setGeometry(8, 236, 80, 24);
    ButHelp.SetText("Help");
    ButHelp.setGeometry(96, 236, 80, 24);

    // --- Presets menu ---
    vcl::TMenuItem* presets[] = {&MenuPreset1, &MenuPreset2, &MenuPreset3,
                                 &MenuPreset4, &MenuPreset5, &MenuPreset6};
    // Tags count from 1, so LoadPresetsMenu takes line Tag - 1 for an item.
    int32_t tag = 1;
    for (vcl::TMenuItem* item : presets) {
        item->Tag = tag++;
        PMPresets.Items().Add(item);
    }
    MenuConfigure1.SetCaption("Configure ..");
    PMPresets.Items().Add(&MenuConfigure1);

    TimerFocuser.SetInterval(kTimerFocuserMs);
    // Stays off until UpdateControls finds a connection.
    TimerFocuser.SetEnabled(false);
    setFixedSize(kFocuserWidth, kFocuserHeight);
}

// Has to run after LoadSettings. Wired earlier, the edits could report the loaded values as
// changes made by the user.
void TFormGUIFocuser::WireEvents()
{
    ButConnect.OnClick = [this](vcl::TComponent*) { ButConnectClick(); };
    ButDisconnect.OnClick = [this](vcl::TComponent*) { ButDisconnectClick(); };
    ButAscomProps.OnClick = [this](vcl::TComponent*) { ButAscomPropsClick(); };
    ButAutofocus.OnClick = [this](vcl::TComponent*) { ButAutofocusClick(); };
    ButMove.OnClick = [this](vcl::TComponent*) { ButMoveClick(); };
    // The six buttons share one handler, which tells them apart by their Tag. The pointer is
    // captured by value, since the loop variable is gone when the click comes.
    for (vcl::TButton* button : {&ButMinus1, &ButMinus2, &ButMinus3, &ButPlus1, &ButPlus2, &ButPlus3})
        button->OnClick = [this, button](vcl::TComponent*) { ButPlus1Click(*button); };
    CBAutoBacklash.OnClick = [this](vcl::TComponent*) { CBAutoBacklashClick(); };
    CBAutoInvertStep.OnClick = [this](vcl::TComponent*) { CBAutoInvertStepClick(); };
    CBModel.OnChange = [this](vcl::TComponent*) { CBModelChange(); };
    EdSlope.OnChange = [this](vcl::TComponent*) { EdSlopeChange(); };
    EdThreshold.OnChange = [this](vcl::TComponent*) { EdSlopeChange(); };
    // Qt emits clicked for a user's click but not for setChecked, so loading the settings never
    // looks like a choice.
    for (QRadioButton* button : {&RBAscom, &RBSoftware})
        QObject::connect(button, &QRadioButton::clicked, this, [this] { RBAscomClick(); });
    TimerFocuser.OnTimer = [this](vcl::TComponent*) { TimerFocuserTimer(); };
    control_.OnRead = [this](const TFocuserTick& read) { ShowTick(read); };
    ButAscomStart.OnClick = [this](vcl::TComponent*) { ButAscomStartClick(); };
    ButAscomStop.OnClick = [this](vcl::TComponent*) { ButAscomStopClick(); };
    ButSoftwareStart.OnClick = [this](vcl::TComponent*) { ButSoftwareStartClick(); };
    ButSoftwareStop.OnClick = [this](vcl::TComponent*) { ButSoftwareStopClick(); };
    ButPresets.OnClick = [this](vcl::TComponent*) { ButPresetsClick(); };
    for (vcl::TMenuItem* item :
         {&MenuPreset1, &MenuPreset2, &MenuPreset3, &MenuPreset4, &MenuPreset5, &MenuPreset6})
        item->OnClick = [this, item](vcl::TComponent*) { MenuPreset1Click(*item); };
    MenuConfigure1.OnClick = [this](vcl::TComponent*) { MenuConfigure1Click(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ButHelpClick(); };
}

// The order of the steps counts: the layout gives the controls their ranges and tags, the settings
// fill them, and the handlers are connected last.
void TFormGUIFocuser::FormCreate()
{
    BuildLayout();
    control_.AttachLog([this](const std::string& line, bool replace) { LogLine(line, replace); });
    LoadSettings();
    LoadPresetsMenu();
    ShowCompensationKind();
    const TFocuserOptions& options = control_.Options();
    CBAscomChooser.SetChecked(options.AscomChooser);
    // A stored index outside the list, negative or 3 and above, is ignored and the first entry set
    // by BuildLayout stays chosen.
    if (options.Protocol >= 0 && options.Protocol < CBModel.ItemCount())
        CBModel.SetItemIndex(options.Protocol);
    WireEvents();
    // Called by hand, because the model was chosen before its handler was wired; it shows or hides
    // the two ASCOM controls.
    CBModelChange();
    PCFocuser.SetActivePageIndex(kSetupPage);
    // Until a reading replaces it, ShowPosition has this 0 to show, in grey while not connected.
    control_.LastPosition = 0;
    control_.LastTemperature = 0.0;
    if (GlobalOptions.Camera.RememberWindowsDevices) PlaceAt(options.WindowX, options.WindowY);
    // The steps are typed or come from the options: no spin buttons.
    for (TNumEdit* edit : {&EdStep1, &EdStep2, &EdStep3, &EdStepMove})
        edit->SetButtonsHidden(true);
    // From here on FormGUIFocuser or FormGUIFocuser2 returns this window, and changeEvent begins
    // to act on palette changes.
    if (control_.Number() > 1)
        focuser2Window = static_cast<TFormGUIFocuser2*>(this);
    else
        focuserWindow = this;
    PrepareLook();
}

void TFormGUIFocuser::FormShow()
{
    UpdateControls();
}

// Clears a pointer only if it refers to this window, so destroying one focuser window leaves the
// other registered.
void TFormGUIFocuser::FormDestroy()
{
    if (focuserWindow == this) focuserWindow = nullptr;
    if (focuser2Window == this) focuser2Window = nullptr;
}

void TFormGUIFocuser::FormClose(vcl::TCloseAction& action)
{
    // The window lives on with the camera window; closing it stores nothing.
    action = vcl::caHide;
}

// The readout colours are set explicitly from the text colour functions, so they are set again
// when the palette changes. The pointer test skips events that come before FormCreate has finished
// or after FormDestroy.
void TFormGUIFocuser::changeEvent(QEvent* event)
{
    vcl::TForm::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && (focuserWindow == this || focuser2Window == this)) {
        ShowPosition();
        ShowTemperature();
    }
}

void TFormGUIFocuser::LoadSettings()
{
    const TFocuserSettings settings = control_.LoadSettings();
    CBAutoBacklash.SetChecked(settings.AutoFocusBacklash);
    CBAutoInvertStep.SetChecked(settings.AutoFocusInvertStep);
    EdStep1.SetValue(settings.Step1);
    EdStep2.SetValue(settings.Step2);
    EdStep3.SetValue(settings.Step3);
    EdStepMove.SetValue(settings.StepMove);
    EdSlope.SetValue(settings.TempCompSlope);
    EdThreshold.SetValue(settings.TempCompThreshold);
    // Both buttons are set, because Qt does not let the checked button of an exclusive group be
    // unchecked directly. Going from software to ASCOM, it is the setChecked(true) on RBAscom that
    // makes the switch.
    RBSoftware.setChecked(settings.TempCompSoftware);
    RBAscom.setChecked(!settings.TempCompSoftware);
}

// Collects the whole set from the controls, not just the value that changed. LoadSettings must
// have filled them before, or the layout's starting values would be stored over the user's.
void TFormGUIFocuser::StoreSettings()
{
    TFocuserSettings settings;
    settings.AutoFocusBacklash = CBAutoBacklash.Checked();
    settings.AutoFocusInvertStep = CBAutoInvertStep.Checked();
    settings.Step1 = EdStep1.GetIntValue();
    settings.Step2 = EdStep2.GetIntValue();
    settings.Step3 = EdStep3.GetIntValue();
    settings.StepMove = EdStepMove.GetIntValue();
    settings.TempCompSlope = EdSlope.GetValue();
    settings.TempCompThreshold = EdThreshold.GetValue();
    settings.TempCompSoftware = RBSoftware.isChecked();
    control_.StoreSettings(settings);
}

// Fits the six fixed items to the preset lines: with four lines, items 1 to 4 get a caption and
// items 5 and 6 are emptied and hidden. Lines beyond the sixth do not appear in the menu.
void TFormGUIFocuser::LoadPresetsMenu()
{
    const std::vector<std::string> lines = PresetMenuLines(control_.Options().Presets);
    for (vcl::TMenuItem* item :
         {&MenuPreset1, &MenuPreset2, &MenuPreset3, &MenuPreset4, &MenuPreset5, &MenuPreset6}) {
        const size_t line = static_cast<size_t>(item->Tag - 1);
        const bool shown = line < lines.size();
        item->SetCaption(shown ? QString::fromStdString(lines[line]) : QString());
        item->SetVisible(shown);
    }
}

void TFormGUIFocuser::ShowCompensationKind()
{
    const bool software = RBSoftware.isChecked();
    GBSoftware.setVisible(software);
    GBAscom.setVisible(!software);
}

// Compares the page widgets rather than tab indexes, so it does not depend on the tab order.
// Whatever is neither Control nor Compensation counts as Setup.
TFocuserPage TFormGUIFocuser::PageShown() const
{
    const QWidget* page = PCFocuser.currentWidget();
    if (page == &TSControl) return TFocuserPage::Control;
    if (page == &TSCompensation) return TFocuserPage::Compensation;
    return TFocuserPage::Setup;
}

// Tells the two windows apart at a glance: red readouts for the second focuser, blue for the
// first.
vcl::TColor TFormGUIFocuser::InformationColor() const
{
    return control_.Number() > 1 ? RedTextColor() : BlueTextColor();
}

// Safe to repeat at any time, since it derives everything from the present state of control_. A
// failed connection attempt also ends here, which leaves Connect enabled.
void TFormGUIFocuser::UpdateControls()
{
    const bool connected = control_.Connected();
    for (QWidget* control : std::initializer_list<QWidget*>{
             &ButDisconnect, &ButAutofocus, &CBAutoStart, &CBAutoBacklash, &CBAutoInvertStep, &ButMove,
             &ButMinus1, &ButMinus2, &ButMinus3, &ButPlus1, &ButPlus2, &ButPlus3, &ButPresets})
        control->setEnabled(connected);
    ButConnect.setEnabled(!connected);
    CBModel.setEnabled(!connected);
    // The step edits are only coloured like disabled ones; they stay enabled, so steps can be
    // typed before connecting.
    for (TNumEdit* edit : {&EdStep1, &EdStep2, &EdStep3, &EdStepMove})
        vcl::SetControlColor(*edit, connected ? vcl::clWindow : vcl::clBtnFace);
    TimerFocuser.SetEnabled(connected);
    ShowPosition();
    ShowTemperature();
    UpdateCompensationButtons();
}

// There are three cases: a known position in the window's colour, "no answer" in grey while
// connected without one, and the last position in grey when not connected.
void TFormGUIFocuser::ShowPosition()
{
    const bool known = control_.Connected() && !control_.PositionUnknown;
    vcl::SetControlFontColor(LabPos, known ? InformationColor() : GrayTextColor());
    // A read that got no answer is told, never shown as a position.
    LabPos.SetText(control_.Connected() && control_.PositionUnknown ? QStringLiteral("no answer")
                                                                    : QString::number(control_.LastPosition));
}

// The text comes from the last temperature in every case; the colour alone tells whether it is a
// known reading of a connected focuser.
void TFormGUIFocuser::ShowTemperature()
{
    const double degrees = control_.LastTemperature;
    const bool known = control_.Connected() && FocuserTemperatureKnown(degrees);
    vcl::SetControlFontColor(LabTemp, known ? InformationColor() : GrayTextColor());
    LabTemp.SetText(QString::fromStdString(FocuserTemperatureText(degrees)));
}

// control_ decides which starts and stops are possible. Each handler that may change the
// compensation calls this afterwards, whether or not the command succeeded.
void TFormGUIFocuser::UpdateCompensationButtons()
{
    const TCompensationButtons buttons = control_.CompensationButtons();
    ButAscomStart.setEnabled(buttons.HardwareStart);
    ButAscomStop.setEnabled(buttons.HardwareStop);
    ButSoftwareStart.setEnabled(buttons.SoftwareStart);
    ButSoftwareStop.setEnabled(buttons.SoftwareStop);
    MemoLog.setEnabled(buttons.LogEnabled);
}

// With replace, the line takes the place of the whole log, not just of its last line.
void TFormGUIFocuser::LogLine(const std::string& line, bool replace)
{
    if (replace)
        MemoLog.SetText(QString::fromStdString(line));
    else
        MemoLog.appendPlainText(QString::fromStdString(line));
}

// Does nothing when there is no focus window.
void TFormGUIFocuser::RefreshFocusWindow()
{
    if (IFormGUISubFocus* focus = FormGUISubFocus()) focus->UpdateFocuserTimer();
}

void TFormGUIFocuser::ButConnectClick()
{
    const TFocuserConnect result = control_.Connect(CBModel.ItemIndex(), CBAscomChooser.Checked());
    // Leaves before UpdateControls, so this answer changes nothing in the window and stores
    // nothing.
    if (result == TFocuserConnect::UseFocusWindow) return;
    if (result == TFocuserConnect::Connected) {
        StoreSettings();
        RefreshFocusWindow();
    }
    UpdateControls();
}

// Settings are stored and the focus window told only when control_ reports that it disconnected;
// the controls are refreshed in both cases.
void TFormGUIFocuser::ButDisconnectClick()
{
    if (control_.Disconnect()) {
        StoreSettings();
        RefreshFocusWindow();
    }
    UpdateControls();
}

void TFormGUIFocuser::ButAscomPropsClick()
{
    // The connection is checked first because Focuser() is dereferenced on the next line without a
    // test of its own.
    if (!control_.Connected()) return;
    control_.Focuser()->SetupDialog();
    UpdateCompensationButtons();
}

void TFormGUIFocuser::ButAutofocusClick()
{
    if (IFormGUIMain* camera = FormGUIMain()) camera->RunAutofocus(CBAutoStart.Checked());
}

void TFormGUIFocuser::ButMoveClick()
{
    control_.MoveTo(EdStepMove.GetIntValue());
}

// Hands over all three step sizes with the tag and leaves the choice to control_.Step. The middle
// plus button, for example, sends tag 5 along with the three values. A refused step is answered
// with a beep.
void TFormGUIFocuser::ButPlus1Click(vcl::TButton& sender)
{
    const std::array<int32_t, 3> steps{EdStep1.GetIntValue(), EdStep2.GetIntValue(), EdStep3.GetIntValue()};
    if (!control_.Step(sender.Tag, steps)) vcl::UiServices().Beep();
}

// Takes over the box only when it has the focus in a visible window, which separates a user's
// click from a change made by code. The option takes effect at once, without StoreSettings.
void TFormGUIFocuser::CBAutoBacklashClick()
{
    if (isVisible() && CBAutoBacklash.hasFocus())
        control_.Options().AutoFocusBacklash = CBAutoBacklash.Checked();
}

void TFormGUIFocuser::CBAutoInvertStepClick()
{
    if (isVisible() && CBAutoInvertStep.hasFocus())
        control_.Options().AutoFocusInvertStep = CBAutoInvertStep.Checked();
}

void TFormGUIFocuser::CBModelChange()
{
    const bool ascom = CBModel.ItemIndex() == kAscomModel;
    ButAscomProps.setVisible(ascom);
    CBAscomChooser.setVisible(ascom);
}

// Serves both the slope and the threshold. A change is stored as it is typed, but only while the
// Compensation page is in view.
void TFormGUIFocuser::EdSlopeChange()
{
    if (isVisible() && PageShown() == TFocuserPage::Compensation) StoreSettings();
}

void TFormGUIFocuser::RBAscomClick()
{
    ShowCompensationKind();
    if (isVisible() && PageShown() == TFocuserPage::Compensation) StoreSettings();
}

// The page in view is passed along, so control_ knows what the user can see when it decides what
// to read.
void TFormGUIFocuser::TimerFocuserTimer()
{
    ShowTick(control_.Tick(PageShown()));
}

// Repaints only what the tick flags; the values themselves are taken from control_, not from the
// tick.
void TFormGUIFocuser::ShowTick(const TFocuserTick& tick)
{
    if (tick.Position) ShowPosition();
    if (tick.Temperature) ShowTemperature();
    if (tick.RefreshCompensation) UpdateCompensationButtons();
}

void TFormGUIFocuser::ButAscomStartClick()
{
    control_.SetHardwareCompensation(true);
    UpdateCompensationButtons();
}

void TFormGUIFocuser::ButAscomStopClick()
{
    control_.SetHardwareCompensation(false);
    UpdateCompensationButtons();
}

// A refused start beeps, and the buttons are refreshed either way so that they show the true
// state.
void TFormGUIFocuser::ButSoftwareStartClick()
{
    if (!control_.StartSoftwareCompensation()) vcl::UiServices().Beep();
    UpdateCompensationButtons();
}

void TFormGUIFocuser::ButSoftwareStopClick()
{
    control_.StopSoftwareCompensation();
    UpdateCompensationButtons();
}

// The menu opens at the button's lower left corner, converted to screen coordinates.
void TFormGUIFocuser::ButPresetsClick()
{
    const QPoint below = ButPresets.mapToGlobal(QPoint(0, ButPresets.height()));
    PMPresets.Popup(below.x(), below.y());
}

// Reads the position back out of the item's caption, so the format of the menu lines and
// PresetPosition must agree. It only fills the edit; the focuser moves when Move is clicked. A
// caption without a position changes nothing.
void TFormGUIFocuser::MenuPreset1Click(vcl::TMenuItem& sender)
{
    if (const std::optional<int32_t> position = PresetPosition(sender.Caption().toStdString()))
        EdStepMove.SetValue(*position);
}

void TFormGUIFocuser::MenuConfigure1Click()
{
    TFocuserOptions& options = control_.Options();
    TAskText& ask = AskTextSetup(control_.Number() > 1 ? "Focuser 2 presets" : "Focuser presets",
                                 options.Presets, DefaultFocuserPresets());
    // Any other end of the dialog leaves the presets and the menu as they were.
    if (ask.ShowModal() != vcl::mrOk) return;
    options.Presets = ask.Result;
    LoadPresetsMenu();
}

void TFormGUIFocuser::ButHelpClick()
{
    ShowHelpContext(kFocuserHelpContext);
}

void TFormGUIFocuser::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
