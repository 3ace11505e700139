// The telescope window's "Center" page: the plate-solve panel ("Center
// only", "Exposure + Center") and the manual panel that moves a picked point
// to the field centre. The corrections themselves are the engine's.

#include "devicewindows/fGUITelescope.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "base/options/TPlateSolveOptions.h"
#include "devices/TTelescope.h"
#include "vcl/ControlColors.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SystemColors.h"

#include <QStringList>

#include <algorithm>

namespace ov {

namespace {

// The engine's strings are taken as UTF-8, which is what fromStdString decodes.
QString CenterText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The first selected point as fractions of the image; an information box
// when there is none.
bool CenterPointFraction(double& fx, double& fy)
{
    // A missing image master and a missing selection end alike, in the box and false. Callers must
    // then return, since fx and fy hold no usable point.
    if (OVMasterImage != nullptr && OVMasterImage->SelectedPointFraction(fx, fy, nullptr)) return true;
    vcl::ShowInfoBox("Center", "Select a point over the image");
    return false;
}

// Sets the limits and step along with the place, so each edit has its range before BuildCenterPage
// loads the stored value into it. The size is fixed at 56 x 22; only the position varies.
void PlaceCenterEdit(TNumEdit& edit, double low, double high, double increment, int32_t x, int32_t y)
{
    edit.MinValue = low;
    edit.MaxValue = high;
    edit.Increment = increment;
    edit.setGeometry(x, y, 56, 22);
}

} // namespace

// Runs in three stages whose order matters: lay out the controls and fill the lists, load the
// stored options, then attach the handlers. Loading therefore triggers none of the handlers
// attached at the end.
void TFormGUITelescope::BuildCenterPage()
{
    PanCenterPlateSolve.setGeometry(0, 0, 360, 140);
    LabCenterMode.SetText("Center");
    LabCenterMode.setGeometry(8, 10, 60, 22);
    // The item's index goes to the engine as the centring mode and is compared with
    // TTelescopeControl's constants, so the order here must stay in step with them.
    for (const char* mode : {"Telescope coordinates", "Last GOTO", "Selected point", "Reference image"})
        CBCenterMode.AddItem(mode);
    CBCenterMode.setGeometry(70, 8, 180, 24);
    CBCenterMode.SetItemIndex(0);
    ButCenterPlateOnly.SetText("Center only");
    ButCenterPlateOnly.setGeometry(8, 40, 160, 28);
    ButCenterPlateWindow.SetText("Exposure + Center");
    ButCenterPlateWindow.setGeometry(180, 40, 170, 28);
    for (vcl::TButton* button : {&ButCenterPlateOnly, &ButCenterPlateWindow}) {
        QFont font = button->font();
        font.setPointSize(9);
        button->setFont(font);
    }
    LabCenterStars.SetText("Reference stars");
    LabCenterStars.setGeometry(8, 78, 100, 22);
    PlaceCenterEdit(EdCenterStars, 4, 8, 1, 108, 76);
    EdCenterStars.AlwaysInteger = true;
    LabRegion.SetText("Search zone");
    LabRegion.setGeometry(172, 78, 80, 22);
    // The options keep the index, not the text: reordering or inserting zones changes what an
    // already stored CenterRegion selects.
    for (const char* zone : {"1 x 1 °", "2 x 2 °", "3 x 3 °", "4 x 4 °", "6 x 6 °", "10 x 10 °"})
        CBRegion.AddItem(zone);
    CBRegion.setGeometry(252, 76, 98, 24);

    GBCenterManual.setTitle("Manual centering");
    // Covers the same area as the plate-solve panel, so only one of the two may be visible at a
    // time. The memo starts at y = 156, below both (they end at 140 and 150), and serves either.
    GBCenterManual.setGeometry(8, 0, 342, 150);
    LabCenterGoto.SetText("Field (arcmin)");
    LabCenterGoto.setGeometry(8, 20, 100, 22);
    PlaceCenterEdit(EdCenterGotoX, 0.5, 6000, 0.5, 110, 18);
    PlaceCenterEdit(EdCenterGotoY, 0.5, 6000, 0.5, 170, 18);
    LabCenterPulse.SetText("Crossing (s)");
    LabCenterPulse.setGeometry(8, 46, 100, 22);
    PlaceCenterEdit(EdCenterPulseX, 0.5, 100, 0.5, 110, 44);
    PlaceCenterEdit(EdCenterPulseY, 0.5, 100, 0.5, 170, 44);
    // Stored by index as well, one less than the number shown: "3 - Find" is CenterSpeed 2.
    for (const char* speed : {"1 - Guide", "2 - Center", "3 - Find", "4 - Slew"})
        CBCenSpeed.AddItem(speed);
    CBCenSpeed.setGeometry(236, 44, 98, 24);
    CBCInvX.SetText("Inv.X");
    CBCInvX.setGeometry(8, 72, 70, 22);
    CBCInvY.SetText("Inv.Y");
    CBCInvY.setGeometry(80, 72, 70, 22);
    CBCSwapAxes.SetText("Swap X-Y");
    CBCSwapAxes.setGeometry(152, 72, 90, 22);
    CBCCosD.SetText("Correct Cos(dec)");
    CBCCosD.setGeometry(8, 96, 150, 22);
    ButCenterGoto.SetText("Center (GOTO)");
    ButCenterGoto.setGeometry(8, 120, 110, 24);
    ButCenterPulse.SetText(" Center (Pulse)");
    ButCenterPulse.setGeometry(124, 120, 110, 24);
    ButModeCenterPS.SetText("Close");
    ButModeCenterPS.setGeometry(260, 120, 74, 24);
    GBCenterManual.hide();
    ButModeCenterMan.SetText("Manual centering ...");
    ButModeCenterMan.setGeometry(8, 108, 160, 26);
    MemoCenter.setGeometry(8, 156, 342, 110);
    MemoCenter.setReadOnly(true);

    const TTelescopeOptions& options = GlobalOptions.Telescope;
    // While this is set, EdCenterStarsChange and CBRegionChange leave the options untouched, so
    // half-loaded controls can't overwrite them.
    loading_ = true;
    EdCenterStars.SetValue(options.CenterStars);
    EdCenterGotoX.SetValue(options.CenterGotoX);
    EdCenterGotoY.SetValue(options.CenterGotoY);
    EdCenterPulseX.SetValue(options.CenterPulseX);
    EdCenterPulseY.SetValue(options.CenterPulseY);
    CBCInvX.SetChecked(options.CenterInvX);
    CBCInvY.SetChecked(options.CenterInvY);
    CBCSwapAxes.SetChecked(options.CenterSwap);
    CBCCosD.SetChecked(options.CenterCosD);
    // A stored index outside the list is ignored and the combo box stays as it was. With four
    // speeds, 3 is accepted and 4 is not.
    if (options.CenterSpeed >= 0 && options.CenterSpeed < CBCenSpeed.ItemCount())
        CBCenSpeed.SetItemIndex(options.CenterSpeed);
    if (options.CenterRegion >= 0 && options.CenterRegion < CBRegion.ItemCount())
        CBRegion.SetItemIndex(options.CenterRegion);
    loading_ = false;
    // The change handler isn't attached yet, so the edit's first colour has to be set by this
    // direct call.
    EdCenterStarsChange();

    ButCenterPlateOnly.OnClick = [this](vcl::TComponent*) { ButCenterPlateClick(); };
    ButCenterPlateWindow.OnClick = [this](vcl::TComponent*) { ButCenterPlateWindowClick(); };
    ButModeCenterMan.OnClick = [this](vcl::TComponent* sender) { ButModeCenterPSClick(sender); };
    ButModeCenterPS.OnClick = [this](vcl::TComponent* sender) { ButModeCenterPSClick(sender); };
    ButCenterGoto.OnClick = [this](vcl::TComponent*) { ButCenterGotoClick(); };
    ButCenterPulse.OnClick = [this](vcl::TComponent*) { ButCenterPulseClick(); };
    EdCenterStars.OnChange = [this](vcl::TComponent*) { EdCenterStarsChange(); };
    CBRegion.OnChange = [this](vcl::TComponent*) { CBRegionChange(); };
    CBCenterMode.OnChange = [this](vcl::TComponent*) { CBCenterModeChange(); };
    // The engine is declared after MemoCenter in the class and so is destroyed before it; the memo
    // still exists for as long as the engine can hold this callback.
    engine_.OnCenterMemo = [this] { ShowCenterMemo(); };
}

// Copies the whole page except the centring mode, which isn't stored and goes to the engine as an
// argument. The button handlers call this first, so the options match the controls before the
// engine starts.
void TFormGUITelescope::StoreCenterOptions()
{
    TTelescopeOptions& options = GlobalOptions.Telescope;
    options.CenterStars = EdCenterStars.GetIntValue();
    // With nothing selected the index is -1; the maximum turns it into 0, the first zone, so a
    // negative index is never stored.
    options.CenterRegion = std::max(CBRegion.ItemIndex(), 0);
    options.CenterGotoX = EdCenterGotoX.GetValue();
    options.CenterGotoY = EdCenterGotoY.GetValue();
    options.CenterPulseX = EdCenterPulseX.GetValue();
    options.CenterPulseY = EdCenterPulseY.GetValue();
    options.CenterSpeed = std::max(CBCenSpeed.ItemIndex(), 0);
    options.CenterInvX = CBCInvX.Checked();
    options.CenterInvY = CBCInvY.Checked();
    options.CenterSwap = CBCSwapAxes.Checked();
    options.CenterCosD = CBCCosD.Checked();
}

// Rebuilds the full text from the engine's lines on every call instead of appending, so lines the
// engine has dropped disappear here too. The engine's flag picks the button-face or the window
// background.
void TFormGUITelescope::ShowCenterMemo()
{
    QStringList lines;
    for (const std::string& line : engine_.MemoCenter)
        lines.push_back(CenterText(line));
    MemoCenter.SetText(lines.join('\n'));
    vcl::SetControlColor(MemoCenter, engine_.MemoCenterFace ? vcl::clBtnFace : vcl::clWindow);
}

void TFormGUITelescope::ButCenterPlateClick()
{
    StoreCenterOptions();
    engine_.CenterPlateOnly(CBCenterMode.ItemIndex());
}

void TFormGUITelescope::ButCenterPlateWindowClick()
{
    StoreCenterOptions();
    engine_.CenterPlateWindow(CBCenterMode.ItemIndex());
}

// Serves both switching buttons: "Close" as sender brings back the plate-solve panel, and any
// other sender, null included, opens the manual one. The two visibilities are always set as
// opposites.
void TFormGUITelescope::ButModeCenterPSClick(vcl::TComponent* sender)
{
    StoreCenterOptions();
    const bool manual = sender != &ButModeCenterPS;
    GBCenterManual.setVisible(manual);
    PanCenterPlateSolve.setVisible(!manual);
}

void TFormGUITelescope::ButCenterGotoClick()
{
    // Stored before the point is checked, so edited values are kept even when no point is selected
    // and nothing moves.
    StoreCenterOptions();
    double fx = 0.0, fy = 0.0;
    if (!CenterPointFraction(fx, fy)) return;
    engine_.CenterGoto(fx, fy);
}

void TFormGUITelescope::ButCenterPulseClick()
{
    StoreCenterOptions();
    double fx = 0.0, fy = 0.0;
    if (!CenterPointFraction(fx, fy)) return;
    engine_.CenterPulse(fx, fy);
}

void TFormGUITelescope::EdCenterStarsChange()
{
    const int32_t stars = EdCenterStars.GetIntValue();
    const bool trusted = TPlateSolveOptions::MinStarsAcceptable(stars, GlobalOptions.PlateSolve.ErrorPercX);
    // The red background is only a warning: the number is still stored and the buttons stay as
    // they are.
    vcl::SetControlColor(EdCenterStars, trusted ? vcl::clWindow : RedBackColor());
    // Changes made while the window is hidden aren't written here; StoreCenterOptions has no such
    // condition and picks them up at the next button press.
    if (!loading_ && isVisible()) GlobalOptions.Telescope.CenterStars = stars;
}

void TFormGUITelescope::CBRegionChange()
{
    if (!loading_ && isVisible()) GlobalOptions.Telescope.CenterRegion = std::max(CBRegion.ItemIndex(), 0);
}

void TFormGUITelescope::CBCenterModeChange()
{
    const int32_t mode = CBCenterMode.ItemIndex();
    // The state of the Move page's emulation box is part of the test, so that box must be up to
    // date for the current mount before this runs.
    const bool usable = engine_.IsConnected() && CBMEmuGoto.isEnabled();
    // Each button excludes one mode: with "Selected point" only "Center only" can be enabled, with
    // "Reference image" only "Exposure + Center". The other two modes allow both.
    ButCenterPlateWindow.setEnabled(usable && mode != TTelescopeControl::CenterSelectedPoint);
    ButCenterPlateOnly.setEnabled(usable && mode != TTelescopeControl::CenterReferenceImage);
}

void TFormGUITelescope::ShowCenterConnection()
{
    const bool connected = engine_.IsConnected();
    const bool reads = engine_.Capability(CanReadCoordinates);
    ButCenterGoto.setEnabled(engine_.Capability(CanGoto) && reads);
    ButCenterPulse.setEnabled(connected);
    ButModeCenterMan.setEnabled(connected);
    CBCenSpeed.setEnabled(engine_.Capability(CanChooseSpeed));
    // The cosine correction needs a declination, which this mount can't report. The stored option
    // is cleared too, so after disconnecting the box reappears unchecked. A connected mount that
    // does report coordinates leaves the box as it is.
    if (connected && !reads) {
        GlobalOptions.Telescope.CenterCosD = false;
        CBCCosD.SetChecked(false);
        CBCCosD.hide();
    } else if (!connected) {
        CBCCosD.show();
    }
    // The two plate-solve buttons depend on the connection as well as the mode, so they are worked
    // out again here.
    CBCenterModeChange();
}

// Unlike the page's buttons, this doesn't store the controls first; the engine's text is returned
// unchanged.
std::string TFormGUITelescope::PlateSolveAndSync(TAstroDocument* document)
{
    return engine_.PlateSolveAtMount(document);
}

void TFormGUITelescope::ShowCalibration()
{
    engine_.ShowCalibration();
}

} // namespace ov
