// The telescope window's Move and AO pages, and the guiding operations that
// the guide windows and scripts call, forwarded to the engine.
#include "devicewindows/fGUITelescope.h"

#include "base/options/TOVOptions.h"
#include "devices/TTelescope.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "platform/Clock.h"
#include "ui/RadioGroups.h"
#include "vcl/KeyCodes.h"
#include "vcl/LookControl.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace ov {

namespace {

// Pitch of the compass rose in pixels. The buttons are made 4 smaller, so they are 36 wide with a
// gap of 4 between them.
constexpr int32_t kMoveCell = 40;
// The test move of the active-optics unit from its labels, as a fraction of
// its travel.
constexpr double kAOTestTravel = 0.94;

void SetupMoveEdit(TNumEdit& edit, double lo, double hi, double increment)
{
    edit.MinValue = lo;
    edit.MaxValue = hi;
    edit.Increment = increment;
}

} // namespace

// One slot shared by all instances, created empty on the first call. It is returned by reference
// so that other code can assign the calibration to it; ButCalibrateBumpsClick tests it for content
// before calling.
std::function<void()>& TFormGUITelescope::CalibrateBumpsSlot()
{
    static std::function<void()> slot;
    return slot;
}

// Builds both pages in one go: the rose and timed steps, the speed and emulation choices, then the
// AO and bump controls. The handlers are attached before the stored options are loaded, so the
// loading at the end has to run under loading_.
void TFormGUITelescope::BuildMovePages()
{
    // The compass rose as the sky is seen: north up, east left.
    const std::array<std::pair<TMoveButton*, const char*>, 8> rose = {{{&ButNE, "NE"},
                                                                       {&ButN, "N"},
                                                                       {&ButNW, "NW"},
                                                                       {&ButE, "E"},
                                                                       {&ButW, "W"},
                                                                       {&ButSE, "SE"},
                                                                       {&ButS, "S"},
                                                                       {&ButSW, "SW"}}};
    // Column and row of each button, in the same order as the rose table. The middle cell 1,1 is
    // left out because ButStop goes there. ButE, at index 3, has cell 0,1 and so lands at x 8, y
    // 48.
    const std::array<std::pair<int32_t, int32_t>, 8> cells = {
        {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}};
    for (size_t i = 0; i < rose.size(); ++i) {
        TMoveButton& button = *rose[i].first;
        button.SetText(rose[i].second);
        // The tag is the direction code handed to the engine by ButNMouseDown: 1 for NE, 2 for N,
        // up to 8 for SW. Reordering the table would therefore change where the telescope moves,
        // not just the layout.
        button.Tag = static_cast<int32_t>(i) + 1;
        button.setGeometry(8 + cells[i].first * kMoveCell, 8 + cells[i].second * kMoveCell, kMoveCell - 4,
                           kMoveCell - 4);
        button.OnMouseDown = [this](vcl::TComponent* sender, vcl::TMouseButton mouse, vcl::TShiftState shift,
                                    int32_t, int32_t) { ButNMouseDown(sender, mouse, shift); };
        button.OnMouseUp = [this](vcl::TComponent* sender, vcl::TMouseButton mouse, vcl::TShiftState, int32_t,
                                  int32_t) { ButNMouseUp(sender, mouse); };
    }
    ButStop.SetText("STOP");
    ButStop.setGeometry(8 + kMoveCell, 8 + kMoveCell, kMoveCell - 4, kMoveCell - 4);
    ButStop.OnClick = [this](vcl::TComponent*) { ButStopClick(); };

    RGStep.SetText("Step (seconds)");
    RGStep.setGeometry(140, 4, 214, 116);
    const std::array<std::pair<vcl::TButton*, const char*>, 4> steps = {
        {{&But_N, "N"}, {&But_S, "S"}, {&But_E, "E"}, {&But_W, "W"}}};
    for (size_t i = 0; i < steps.size(); ++i) {
        vcl::TButton& button = *steps[i].first;
        button.SetText(steps[i].second);
        // These codes differ from those of the rose: N, S, E and W are 1 to 4 here, while N is 2
        // and E is 4 there. They go to StepClicked and must not be mixed with the codes for
        // DirectionPressed.
        button.Tag = static_cast<int32_t>(i) + 1;
        button.OnClick = [this](vcl::TComponent* sender) { But_NClick(sender); };
    }
    But_N.setGeometry(44, 20, 32, 26);
    But_S.setGeometry(44, 82, 32, 26);
    But_E.setGeometry(8, 51, 32, 26);
    But_W.setGeometry(80, 51, 32, 26);
    // Both edits serve two units, seconds for timed steps and degrees when GOTO emulation is on;
    // CBMEmuGotoClick changes the caption of the box to match.
    SetupMoveEdit(EDMStepX, 0.0, 999.0, 0.5);
    SetupMoveEdit(EDMStepY, 0.0, 999.0, 0.5);
    EDMStepX.setToolTip("RA");
    EDMStepY.setToolTip("Dec");
    EDMStepX.setGeometry(124, 36, 80, 24);
    EDMStepY.setGeometry(124, 68, 80, 24);

    // Speed and emulation step share one place; the emulation box picks.
    GBMoveSpeed.SetText("Speed");
    GBMoveSpeed.setGeometry(8, 128, 346, 48);
    GBEmuStep.SetText("Step");
    GBEmuStep.setGeometry(8, 128, 346, 48);
    const std::array<std::pair<TMyRadButton*, const char*>, 4> speeds = {
        {{&RBSpeed1, "Guide"}, {&RBSpeed2, "Center"}, {&RBSpeed3, "Find"}, {&RBSpeed4, "Slew"}}};
    const std::array<std::pair<TMyRadButton*, const char*>, 4> emuSteps = {{{&RBEmuStep1, "5 degrees"},
                                                                            {&RBEmuStep2, "1 degree"},
                                                                            {&RBEmuStep3, "15 arcmin"},
                                                                            {&RBEmuStep4, "3 arcmin"}}};
    for (size_t i = 0; i < 4; ++i) {
        // Four columns 84 apart: the last starts at 260 and ends at 340, just inside the 346 wide
        // box. Speed and step buttons with the same index lie on the same spot, but their boxes
        // are never shown together.
        const int32_t left = 8 + static_cast<int32_t>(i) * 84;
        TMyRadButton& speed = *speeds[i].first;
        speed.SetText(speeds[i].second);
        speed.Tag = static_cast<int32_t>(i) + 1;
        speed.setGeometry(left, 20, 80, 20);
        speed.OnClick = [this](vcl::TComponent* sender) { RGMSpeedClick(sender); };
        TMyRadButton& step = *emuSteps[i].first;
        step.SetText(emuSteps[i].second);
        step.Tag = static_cast<int32_t>(i) + 1;
        step.setGeometry(left, 20, 80, 20);
        step.OnClick = [this](vcl::TComponent*) { RBEmuStep1Click(); };
    }
    CBMEmuGoto.SetText("Emulate with GOTO");
    CBMEmuGoto.setGeometry(8, 184, 200, 22);
    CBMEmuGoto.OnClick = [this](vcl::TComponent*) { CBMEmuGotoClick(); };

    ButAOCenter.SetText("Center");
    ButAOCenter.setGeometry(8, 8, 100, 26);
    ButAOCenter.OnClick = [this](vcl::TComponent*) { ButAOCenterClick(); };
    CBFastAO.SetText("Fast");
    CBFastAO.setGeometry(116, 10, 80, 22);
    CBFastAO.OnClick = [this](vcl::TComponent*) {
        // Clicks raised before the window was first shown, or while options are being loaded, are
        // not the user's and are not stored.
        if (!engine_.ShownOnce || loading_) return;
        StoreSetupOptions();
        GlobalOptions.Telescope.AOFastCenter = CBFastAO.Checked();
    };
    ButCalibrateBumps.SetText("Calibrate Bumps");
    ButCalibrateBumps.setGeometry(204, 8, 150, 26);
    ButCalibrateBumps.OnClick = [this](vcl::TComponent*) { ButCalibrateBumpsClick(); };

    GBBump.SetText("Bump");
    GBBump.setGeometry(8, 42, 346, 180);
    CBBumpEnable.SetText("Enable bumps");
    CBBumpEnable.setGeometry(8, 20, 150, 22);
    LabBumpPerc.SetText("Bump at % of the travel");
    LabBumpPerc.setGeometry(170, 20, 120, 22);
    EdBumpPerc.setGeometry(290, 20, 50, 22);
    SetupMoveEdit(EdBumpPerc, 1.0, 100.0, 5.0);
    const std::array<std::tuple<TMouseLabel*, const char*, TNumEdit*>, 3> rates = {
        {{&LabBumpRA, "RA rate (px/s)", &EdX2},
         {&LabBumpDE, "Dec rate (px/s)", &EdY2},
         {&LabBumpAngle, "Angle", &EdAngle2}}};
    for (size_t i = 0; i < rates.size(); ++i) {
        const auto& [label, caption, edit] = rates[i];
        const int32_t top = 48 + static_cast<int32_t>(i) * 28;
        label->SetText(caption);
        label->setGeometry(8, top, 120, 22);
        edit->setGeometry(130, top, 80, 22);
    }
    SetupMoveEdit(EdX2, 0.01, 1000.0, 0.1);
    SetupMoveEdit(EdY2, 0.01, 1000.0, 0.1);
    SetupMoveEdit(EdAngle2, -360.0, 360.0, 1.0);
    CbInvX2.SetText("Invert X");
    CbInvX2.setGeometry(220, 48, 110, 22);
    CbInvY2.SetText("Invert Y");
    CbInvY2.setGeometry(220, 76, 110, 22);
    RBBumpCableAO.SetText("Use AO cable");
    RBBumpCableAO.setGeometry(8, 140, 150, 22);
    RBBumpCableTel.SetText("Use telescope cable");
    RBBumpCableTel.setGeometry(170, 140, 170, 22);

    // All bump controls lead to one handler, which stores the whole set each time. It makes no
    // difference there which control changed.
    for (TNumEdit* edit : {&EdBumpPerc, &EdX2, &EdY2, &EdAngle2})
        edit->OnChange = [this](vcl::TComponent*) { EdBumpPercChange(); };
    for (vcl::TCheckBox* box : {&CBBumpEnable, &CbInvX2, &CbInvY2})
        box->OnClick = [this](vcl::TComponent*) { EdBumpPercChange(); };
    for (TMyRadButton* radio : {&RBBumpCableAO, &RBBumpCableTel})
        radio->OnClick = [this](vcl::TComponent*) { EdBumpPercChange(); };
    // Hidden test moves: Ctrl on a rate label moves the tip-tilt to that
    // edge (the other one with Shift too); Ctrl and Shift on the angle one
    // bump.
    LabBumpRA.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState shift, int32_t,
                                   int32_t) {
        if (!shift.Contains(vcl::ssCtrl)) return;
        // Moves one axis and sends 0 for the other: plus 0.94 with Ctrl alone, minus 0.94 with
        // Shift as well.
        engine_.AOTestMove(shift.Contains(vcl::ssShift) ? -kAOTestTravel : kAOTestTravel, 0.0);
    };
    LabBumpDE.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState shift, int32_t,
                                   int32_t) {
        if (!shift.Contains(vcl::ssCtrl)) return;
        engine_.AOTestMove(0.0, shift.Contains(vcl::ssShift) ? -kAOTestTravel : kAOTestTravel);
    };
    LabBumpAngle.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton, vcl::TShiftState shift, int32_t,
                                      int32_t) {
        if (shift.Contains(vcl::ssCtrl) && shift.Contains(vcl::ssShift)) engine_.BumpPulse(false);
    };

    // The old value is kept and put back instead of simply clearing the flag, so loading inside
    // another load does not end the outer one early. While it is set, the handlers attached above
    // do not write half-loaded controls back to the options.
    const bool wasLoading = std::exchange(loading_, true);
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    EDMStepX.SetValue(options.MoveX);
    EDMStepY.SetValue(options.MoveY);
    SetRadioGroupValue(GBMoveSpeed, options.MoveSpeedIndex, 1);
    SetRadioGroupValue(GBEmuStep, options.EmulateStepIndex, 1);
    CBFastAO.SetChecked(options.AOFastCenter);
    CBMEmuGoto.SetChecked(options.MoveEmulateGoto);
    loading_ = wasLoading;
    // Run by hand after loading, so that the right one of the two overlapping boxes and the right
    // step caption show even if setting the check box raised no click. It needs the restored check
    // box, so it cannot move above the load.
    CBMEmuGotoClick();
    ShowBumpOptions();
}

// Fits the page to the connection and to what the mount can do: the motion buttons need a
// connection, while emulation and speed depend on the engine's capabilities.
void TFormGUITelescope::ShowMoveConnection()
{
    const bool connected = engine_.IsConnected();
    for (QWidget* button : std::initializer_list<QWidget*>{&ButNE, &ButN, &ButNW, &ButE, &ButW, &ButSE, &ButS,
                                                           &ButSW, &But_N, &But_S, &But_E, &But_W, &ButStop})
        button->setEnabled(connected);
    // Emulation has to know where the telescope is as well as send it somewhere, so both
    // capabilities are required. Disabling the box leaves its tick alone, and MoveEmulating then
    // counts it as off.
    const bool emulation = engine_.Capability(CanGoto) && engine_.Capability(CanReadCoordinates);
    CBMEmuGoto.setEnabled(emulation);
    GBEmuStep.setEnabled(emulation);
    GBMoveSpeed.setEnabled(engine_.Capability(CanChooseSpeed));
    // Sends the speed chosen on the page to the engine, so the mount and the buttons agree from
    // the start. The null sender marks a call from code, which passes the visibility test in
    // RGMSpeedClick.
    if (connected && GBMoveSpeed.isEnabled()) RGMSpeedClick(nullptr);
}

// The tick alone is not enough: it is a remembered wish that may have been made with another
// mount. It counts only while ShowMoveConnection has the box enabled. Use this instead of reading
// the check box when deciding how to move.
bool TFormGUITelescope::MoveEmulating() const
{
    return CBMEmuGoto.Checked() && CBMEmuGoto.isEnabled();
}

// Starts a move that lasts until ButNMouseUp. Only the left button counts, and the direction comes
// from the sender's tag, so a null sender is refused. The state of Ctrl is passed on for the
// engine to interpret.
void TFormGUITelescope::ButNMouseDown(vcl::TComponent* sender, vcl::TMouseButton button,
                                      vcl::TShiftState shift)
{
    if (button != vcl::mbLeft || !engine_.IsConnected() || !sender) return;
    engine_.DirectionPressed(sender->Tag, MoveEmulating(), GlobalOptions.Telescope.EmulateStepIndex,
                             shift.Contains(vcl::ssCtrl));
}

void TFormGUITelescope::ButNMouseUp(vcl::TComponent*, vcl::TMouseButton button)
{
    platform::SleepMs(20);
    // Unlike the press, the release is not held back by a connection test, so the engine still
    // hears that the button was let go if the connection dropped during the move.
    if (button == vcl::mbLeft) engine_.DirectionReleased(MoveEmulating());
}

// Needs no connection test of its own, because ShowMoveConnection disables the button while
// nothing is connected.
void TFormGUITelescope::ButStopClick()
{
    engine_.StopMoves(MoveEmulating());
}

// Makes one step of the size in the edits, in the direction of the sender's tag. Both axis values
// are always passed, and the engine picks by the direction code.
void TFormGUITelescope::But_NClick(vcl::TComponent* sender)
{
    if (!engine_.IsConnected() || !sender) return;
    double sx = EDMStepX.GetValue();
    double sy = EDMStepY.GetValue();
    // Ctrl makes a fine step of one eighth, so 2.0 becomes 0.25. Only the local copies shrink; the
    // edits, and the values stored below, keep the full step.
    if (vcl::UiServices().IsKeyDown(vcl::VK_CONTROL)) {
        sx /= 8.0;
        sy /= 8.0;
    }
    // Read once, so that the move and the decision to remember the step use the same answer.
    const bool emulate = MoveEmulating();
    engine_.StepClicked(sender->Tag, sx, sy, emulate);
    // Timed steps are remembered; the degrees of the emulation are not.
    if (!emulate) {
        GlobalOptions.Telescope.MoveX = EDMStepX.GetValue();
        GlobalOptions.Telescope.MoveY = EDMStepY.GetValue();
    }
}

// Sends the selected speed to the engine. The handlers pass the clicked button as sender, code
// passes null. Nothing is sent during loading, which lets SetMoveSpeed set the buttons without a
// second command to the mount.
void TFormGUITelescope::RGMSpeedClick(vcl::TComponent* sender)
{
    if (loading_ || !engine_.IsConnected()) return;
    // A click counts only where the user sees the choice; code sends at any time.
    if (sender && !(isVisible() && PageTele.currentWidget() == &TSMove)) return;
    engine_.SendMoveSpeed(GetRadioGroupValue(GBMoveSpeed, 1));
}

// Swaps the speed and step boxes, which occupy the same place, and sets the unit in the step
// caption. The display is updated even during loading; only the storing is skipped then. It
// follows the tick itself and not MoveEmulating, so the choice stays visible when the mount cannot
// emulate.
void TFormGUITelescope::CBMEmuGotoClick()
{
    const bool emulate = CBMEmuGoto.Checked();
    if (!loading_) GlobalOptions.Telescope.MoveEmulateGoto = emulate;
    GBEmuStep.setVisible(emulate);
    GBMoveSpeed.setVisible(!emulate);
    RGStep.SetText(emulate ? "Step (degrees)" : "Step (seconds)");
}

// Stores the new step size only. Nothing is sent, because ButNMouseDown reads the index from the
// options at the next press.
void TFormGUITelescope::RBEmuStep1Click()
{
    if (loading_ || !engine_.ShownOnce) return;
    GlobalOptions.Telescope.EmulateStepIndex = GetRadioGroupValue(GBEmuStep, 1);
}

// Copies the page into the options without testing loading_, so the controls must already have
// been filled by BuildMovePages, or defaults would replace the stored values.
void TFormGUITelescope::StoreMoveOptions()
{
    TTelescopeOptions& options = GlobalOptions.Telescope;
    options.MoveX = EDMStepX.GetValue();
    options.MoveY = EDMStepY.GetValue();
    options.MoveSpeedIndex = GetRadioGroupValue(GBMoveSpeed, 1);
    options.MoveEmulateGoto = CBMEmuGoto.Checked();
    options.EmulateStepIndex = GetRadioGroupValue(GBEmuStep, 1);
}

void TFormGUITelescope::ButAOCenterClick()
{
    engine_.CenterAO();
}

// Runs the calibration that was put into CalibrateBumpsSlot, which needs a guide window of either
// kind to be open. Without one the user is told and nothing starts.
void TFormGUITelescope::ButCalibrateBumpsClick()
{
    if (!GuideWindowOpen() && !AutoguideWindowOpen()) {
        vcl::ShowInfoBox("Calibrate Bumps", "Please open the Guide Window");
        return;
    }
    // The flag covers exactly the call to the slot, so the calibration is seen as running until
    // that call returns. With an empty slot it is set and cleared again with no other effect.
    engine_.BumpCalibrating = true;
    if (CalibrateBumpsSlot()) CalibrateBumpsSlot()();
    engine_.BumpCalibrating = false;
}

void TFormGUITelescope::UpdateBumpControls()
{
    const bool enabled = CBBumpEnable.Checked();
    // The enable box itself is not in the list: it has to stay usable, or bumps could not be
    // switched on again.
    vcl::SetControlsEnabledLook({&LabBumpPerc, &EdBumpPerc, &LabBumpRA, &EdX2, &LabBumpDE, &EdY2,
                                 &LabBumpAngle, &EdAngle2, &CbInvX2, &CbInvY2, &RBBumpCableAO,
                                 &RBBumpCableTel},
                                enabled);
}

// The look is refreshed before the loading test, so greying follows the enable box in all cases,
// while storing waits until the controls hold a complete set.
void TFormGUITelescope::EdBumpPercChange()
{
    UpdateBumpControls();
    if (loading_) return;
    TGuideOptions& guide = GlobalOptions.Guide;
    guide.EnableBump = CBBumpEnable.Checked();
    guide.BumpPercent2 = EdBumpPerc.GetValue();
    // The true passed to these setters must match the one ShowBumpOptions passes when reading. If
    // they differed, the page would store to one set of values and show another.
    guide.SetCalRA(EdX2.GetValue(), true);
    guide.SetCalDE(EdY2.GetValue(), true);
    guide.SetCalAngle(EdAngle2.GetValue(), true);
    guide.SetCalInvX(CbInvX2.Checked(), true);
    guide.SetCalInvY(CbInvY2.Checked(), true);
    // One flag stands for the pair of buttons: true for the telescope cable, false for the AO
    // cable.
    GlobalOptions.Telescope.AOBumpMainConnection = RBBumpCableTel.Checked();
}

// The reverse of EdBumpPercChange: copies the options into the controls. Each setter may raise
// that handler, and without loading_ the first one would store the old contents of the controls
// not yet set.
void TFormGUITelescope::ShowBumpOptions()
{
    const bool wasLoading = std::exchange(loading_, true);
    const TGuideOptions& guide = GlobalOptions.Guide;
    CBBumpEnable.SetChecked(guide.EnableBump);
    EdBumpPerc.SetValue(guide.BumpPercent2);
    EdX2.SetValue(guide.CalRA(true));
    EdY2.SetValue(guide.CalDE(true));
    EdAngle2.SetValue(guide.CalAngle(true));
    CbInvX2.SetChecked(guide.CalInvX(true));
    CbInvY2.SetChecked(guide.CalInvY(true));
    if (GlobalOptions.Telescope.AOBumpMainConnection)
        RBBumpCableTel.SetChecked(true);
    else
        RBBumpCableAO.SetChecked(true);
    loading_ = wasLoading;
    // Called explicitly because setting a control to the value it already has may raise no event,
    // which would leave the greying out of date.
    UpdateBumpControls();
}

// --- Guiding operations ---

bool TFormGUITelescope::GuideRA(double errorPixels, double decDeg, int32_t& waitMs)
{
    // waitMs goes by reference, so what the engine writes there reaches the guiding code that
    // called.
    return engine_.GuideRA(errorPixels, decDeg, waitMs);
}

bool TFormGUITelescope::GuideDec(double errorPixels, int32_t& waitMs)
{
    return engine_.GuideDec(errorPixels, waitMs);
}

void TFormGUITelescope::MoveDirection(const std::string& direction, int32_t milliseconds, bool guidePort)
{
    engine_.MoveDirection(direction, milliseconds, guidePort);
}

// Sets the speed from code and moves the buttons to match. What counts is the number the engine
// returns, not the one asked for, and it is also the result for the caller.
int32_t TFormGUITelescope::SetMoveSpeed(int32_t speed)
{
    const int32_t n = engine_.SetMoveSpeed(speed);
    const bool wasLoading = std::exchange(loading_, true);
    // The engine's speeds start at 1 and the group's value at 0, so speed 3 selects value 2.
    // loading_ is set around this, since RGMSpeedClick would otherwise send the speed again.
    SetRadioGroupValue(GBMoveSpeed, n - 1, 1);
    loading_ = wasLoading;
    return n;
}

// Puts the speed back to 1 only when the engine reports that guiding goes through the main
// telescope. In other setups the user's chosen speed is left untouched.
void TFormGUITelescope::ResetSpeedIfShared()
{
    if (engine_.GuideIsMain()) SetMoveSpeed(1);
}

void TFormGUITelescope::SetStarLost(bool lost)
{
    engine_.SetStarLost(lost);
}

bool TFormGUITelescope::IsStarLost()
{
    return engine_.IsStarLost();
}

void TFormGUITelescope::ResetGuideBuffers()
{
    engine_.ResetGuideBuffers();
}

void TFormGUITelescope::BlindDither(int32_t packed)
{
    engine_.BlindDither(packed);
}

void TFormGUITelescope::ResetDither()
{
    engine_.ResetDither();
}

bool TFormGUITelescope::HasAO()
{
    return engine_.HasAO();
}

bool TFormGUITelescope::AOActive()
{
    return engine_.AOActive();
}

bool TFormGUITelescope::ReadAOOffsets(double& x, double& y)
{
    // x and y are filled by the engine, if at all; the result has to be checked before they are
    // used.
    return engine_.ReadAOOffsets(x, y);
}

void TFormGUITelescope::CenterAO()
{
    engine_.CenterAO();
}

int32_t TFormGUITelescope::BumpMount(bool invertRA)
{
    return engine_.BumpMount(invertRA);
}

} // namespace ov
