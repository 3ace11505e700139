// The camera window's Focus/Guide page: the buttons that start the focus
// and guide windows for either camera, the full-frame windows, and the
// centring panel that asks for a star when none is selected.

#include "devicewindows/fGUIMain.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/fGUIOptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Row height in pixels shared by the whole page and the centring panel. PlaceFocusControl starts
// row n at 6 + 24n and keeps 4 of the 24 pixels as the gap to the next row.
constexpr int32_t kFocusRow = 24;
constexpr int32_t kFocusHelpContext = 1006;
// Limits given to the exposure fields of both cameras, in seconds like the exposures handed to
// TakeGuideFrame and SetFocusExposure.
constexpr double kShortestFocusExposure = 0.01;
constexpr double kLongestFocusExposure = 9.0;

// Takes x and width in pixels but the vertical place in grid rows: row 2 gives y = 6 + 2 * 24 = 54
// with a height of 20.
void PlaceFocusControl(QWidget& widget, int32_t x, int32_t row, int32_t width)
{
    widget.setGeometry(x, 6 + row * kFocusRow, width, kFocusRow - 4);
}

QString FocusText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Replaces the whole list, so it can be called again whenever the binning names change. Without
// the clearing, a second call would append the names to the old ones.
void FillBinningCombo(vcl::TComboBox& combo, const std::vector<std::string>& names, int32_t index)
{
    combo.ClearItems();
    for (const std::string& name : names)
        combo.AddItem(FocusText(name));
    combo.SetIndexClamped(index);
}

} // namespace

// Lays out the page, wires its buttons and hooks the form into focusGuide_. The final update also
// asks both cameras for their state, so focusGuide_, mainCamera_ and guideCamera_ must exist
// before this runs.
void TFormGUIMain::BuildFocusGuidePage()
{
    // One row of controls per camera.
    struct TCameraRow
    {
        // Null for the main camera's row, which has no label of its own; the layout loop tests for
        // that before using Caption.
        vcl::TLabel* Label;
        const char* Caption;
        TNumEdit* Exposure;
        vcl::TComboBox* Binning;
        vcl::TCheckBox* Dark;
        vcl::TCheckBox* HotPixels;
        // Left to right on the page; Captions holds the text for the button at the same index, so
        // both arrays must be kept in step.
        vcl::TButton* Buttons[3];
        const char* Captions[3];
    };
    const TCameraRow rows[2] = {{nullptr,
                                 nullptr,
                                 &EDFocusExpo1,
                                 &CBFocusBin1,
                                 &CBFocusDark1,
                                 &CBFocusHotPixels1,
                                 {&ButFocus1S, &ButGuide1, &ButFocus1F},
                                 {"Foc/Cen", "Guide", "FF.Focus"}},
                                {&LabGUD1,
                                 "Guide camera",
                                 &EDFocusExpo2,
                                 &CBFocusBin2,
                                 &CBFocusDark2,
                                 &CBFocusHotPixels2,
                                 {&ButFocus2, &ButGuide2S, &ButGuide2F},
                                 {"Focus", "Guide", "FF.Guide"}}};
    for (int32_t i = 0; i < 2; ++i) {
        const TCameraRow& row = rows[i];
        // Each camera takes three grid rows: exposure and binning, then the check boxes, then the
        // buttons. The second camera therefore starts at row 3, which is y = 6 + 3 * 24 = 78.
        const int32_t top = 3 * i;
        if (row.Label) {
            row.Label->SetText(row.Caption);
            PlaceFocusControl(*row.Label, 8, top, 100);
        }
        row.Exposure->MinValue = kShortestFocusExposure;
        row.Exposure->MaxValue = kLongestFocusExposure;
        row.Exposure->Increment = 0.1;
        row.Exposure->SetDecimals(2);
        // A starting value only; LoadFocusGuideSettings replaces it with the stored exposure of
        // that camera.
        row.Exposure->SetValue(0.3);
        PlaceFocusControl(*row.Exposure, 110, top, 70);
        PlaceFocusControl(*row.Binning, 186, top, 100);
        row.Dark->SetText("Dark frame");
        PlaceFocusControl(*row.Dark, 8, top + 1, 100);
        row.HotPixels->SetText("Hot pixels");
        PlaceFocusControl(*row.HotPixels, 110, top + 1, 100);
        // A step of 96 with a width of 90 puts the buttons at x = 8, 104 and 200, with 6 pixels
        // between them.
        for (int32_t b = 0; b < 3; ++b) {
            row.Buttons[b]->SetText(row.Captions[b]);
            PlaceFocusControl(*row.Buttons[b], 8 + 96 * b, top + 2, 90);
        }
    }

    // The centring panel lies over the page.
    PanelFocCen.setGeometry(0, 0, 300, 5 * kFocusRow + 8);
    // Qt child widgets do not paint a background by default, so without this the page's controls
    // would show through the panel that covers them.
    PanelFocCen.setAutoFillBackground(true);
    PanelFocCen.setToolTip("To select a star, draw a small rectangle around the star.");
    PlaceFocusControl(CBCenBin1, 8, 0, 90);
    CBCenBin1.setToolTip("Binning");
    // This range also bounds what LoadFocusGuideSettings puts in: the spin box clamps, so a stored
    // subframe of 3 percent would appear as 5.
    EdCenSubframe.setRange(5, 100);
    EdCenSubframe.setSingleStep(5);
    EdCenSubframe.setSuffix(" %");
    EdCenSubframe.setToolTip("Subframe %");
    EdCenSubframe.setValue(30);
    PlaceFocusControl(EdCenSubframe, 104, 0, 70);
    ButFocCenSelected.SetText("Focus on selected");
    // Stays disabled until ShowFocusGuidePanel finds FocusOnSelectedEnabled set in the page's
    // state.
    ButFocCenSelected.setEnabled(false);
    PlaceFocusControl(ButFocCenSelected, 8, 1, 284);
    ButFocCenBrightest.SetText("Focus on brightest");
    PlaceFocusControl(ButFocCenBrightest, 8, 2, 284);
    ButFocCenLiveview.SetText("Manual centering with live view");
    PlaceFocusControl(ButFocCenLiveview, 8, 3, 284);
    ButFocCenHelp.SetText("?");
    PlaceFocusControl(ButFocCenHelp, 8, 4, 40);
    ButFocCenClose.SetText("Close");
    PlaceFocusControl(ButFocCenClose, 212, 4, 80);
    // Starts hidden; ShowFocusGuidePanel brings it up once the page's state has CenterPanelVisible
    // set.
    PanelFocCen.hide();

    ButFocus1S.OnClick = [this](vcl::TComponent*) { ButFocus1SClick(); };
    ButGuide1.OnClick = [this](vcl::TComponent*) { ButGuide1Click(); };
    ButFocus1F.OnClick = [this](vcl::TComponent*) { ButFocus1FClick(); };
    ButFocus2.OnClick = [this](vcl::TComponent*) { ButFocus2Click(); };
    ButGuide2S.OnClick = [this](vcl::TComponent*) { ButGuide2SClick(); };
    ButGuide2F.OnClick = [this](vcl::TComponent*) { ButGuide2FClick(); };
    ButFocCenSelected.OnClick = [this](vcl::TComponent*) { ButFocCenSelectedClick(); };
    ButFocCenBrightest.OnClick = [this](vcl::TComponent*) { ButFocCenBrightestClick(); };
    ButFocCenLiveview.OnClick = [this](vcl::TComponent*) { ButFocCenLiveviewClick(); };
    ButFocCenHelp.OnClick = [this](vcl::TComponent*) { ButFocCenHelpClick(); };
    ButFocCenClose.OnClick = [this](vcl::TComponent*) { ButFocCenCloseClick(); };

    // Lets focusGuide_ run the Qt event loop from inside its own work. Clicks and timers can then
    // be handled before the running action has returned, so handlers on this form may be entered
    // while another is still in progress.
    focusGuide_->ProcessMessages = [] { QCoreApplication::processEvents(); };
    // Gives focusGuide_ a way to bring the controls up to date in the middle of an action, before
    // FocusGuideAction does so at its end.
    focusGuide_->OnPanel = [this] { ShowFocusGuidePanel(); };
    focusGuide_->OnSubframeWindow = [this] {
        // The pointer is tested at the time of the call, not when the hook is set, so an options
        // window made later is still reached and a missing one is skipped.
        if (options_) options_->FocusLive = true;
    };
    UpdateFocusGuideControls();
}

// Fills only the controls. The values reach focusGuide_ when ReadFocusGuidePanel next runs, which
// FocusGuideAction does before each action.
void TFormGUIMain::LoadFocusGuideSettings()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    EDFocusExpo1.SetValue(options.ShortExposureCamera1);
    EDFocusExpo2.SetValue(options.ShortExposureCamera2);
    // The option can hold a fraction but the spin box takes whole percents. Rounding to nearest
    // turns 32.7 into 33, where a plain cast would give 32.
    EdCenSubframe.setValue(static_cast<int32_t>(std::lrint(options.CenteringSubframe)));
    CBFocusHotPixels1.SetChecked(options.HotPixelsCamera1);
    CBFocusHotPixels2.SetChecked(options.HotPixelsCamera2);
}

// Writes the same five values that LoadFocusGuideSettings reads, into the options in memory. A
// fractional subframe comes back whole after a load and a save. Dark frame and binning choices are
// not part of either method.
void TFormGUIMain::SaveFocusGuideSettings()
{
    TCameraOptions& options = GlobalOptions.Camera;
    options.ShortExposureCamera1 = EDFocusExpo1.Value();
    options.ShortExposureCamera2 = EDFocusExpo2.Value();
    options.CenteringSubframe = EdCenSubframe.value();
    options.HotPixelsCamera1 = CBFocusHotPixels1.Checked();
    options.HotPixelsCamera2 = CBFocusHotPixels2.Checked();
}

// Three combos share two lists: the centring panel offers the main camera's focus binnings but
// keeps its own index, so centring can use another binning than focusing. Since the combos are
// refilled from the stored indices, a choice not yet taken over by ReadFocusGuidePanel is lost
// here.
void TFormGUIMain::FillFocusBinningLists()
{
    const TBinningLists& lists = engine_->BinningLists;
    FillBinningCombo(CBFocusBin1, lists.Focus, lists.FocusIndex);
    FillBinningCombo(CBFocusBin2, lists.Guide, lists.GuideIndex);
    FillBinningCombo(CBCenBin1, lists.Focus, lists.CenterIndex);
}

void TFormGUIMain::SetGuideHalfEnabled(bool enabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{&LabGUD1, &CBFocusBin2, &EDFocusExpo2, &ButFocus2, &ButGuide2S,
                                         &ButGuide2F, &CBFocusDark2, &CBFocusHotPixels2})
        control->setEnabled(enabled);
}

void TFormGUIMain::UpdateFocusGuideControls()
{
    const bool mainOK = mainCamera_->CameraOK();
    // The guide half also works without a connected guide camera when the main camera is connected
    // and the mode selects the guide sensor. In that case losing the main camera disables this
    // half too.
    SetGuideHalfEnabled(guideCamera_->CameraOK() ||
                        (mainOK && focusGuide_->GuideCameraMode() == kFocusCameraGuideSensor));
    if (!mainOK) {
        // The flag is cleared along with the widget; otherwise the next ShowFocusGuidePanel, for
        // example through the OnPanel hook, could bring the panel back.
        focusGuide_->Panel.CenterPanelVisible = false;
        PanelFocCen.hide();
    }
}

// Copies the controls into the state that focusGuide_ works from, and the binning choices into the
// engine's lists. It is the counterpart of ShowFocusGuidePanel, which writes back only part of
// this.
void TFormGUIMain::ReadFocusGuidePanel()
{
    TFocusGuidePanel& panel = focusGuide_->Panel;
    panel.FocusExpo1 = EDFocusExpo1.Value();
    panel.FocusExpo2 = EDFocusExpo2.Value();
    panel.FocusDark1 = CBFocusDark1.Checked();
    panel.FocusDark2 = CBFocusDark2.Checked();
    panel.FocusHotPixels1 = CBFocusHotPixels1.Checked();
    panel.FocusHotPixels2 = CBFocusHotPixels2.Checked();
    panel.CenSubframe = EdCenSubframe.value();
    panel.CenterPanelVisible = PanelFocCen.isVisible();
    panel.FocusOnSelectedEnabled = ButFocCenSelected.isEnabled();
    TBinningLists& lists = engine_->BinningLists;
    // An index below zero means that nothing is selected, as in an empty list; the stored index is
    // then kept instead of being overwritten with an invalid one.
    if (CBFocusBin1.ItemIndex() >= 0) lists.FocusIndex = CBFocusBin1.ItemIndex();
    if (CBFocusBin2.ItemIndex() >= 0) lists.GuideIndex = CBFocusBin2.ItemIndex();
    if (CBCenBin1.ItemIndex() >= 0) lists.CenterIndex = CBCenBin1.ItemIndex();
}

// Writes back just the exposures, the state of the selected-star button and the panel's
// visibility. The check boxes, binnings and subframe keep what the user set.
void TFormGUIMain::ShowFocusGuidePanel()
{
    const TFocusGuidePanel& panel = focusGuide_->Panel;
    // The field is written only on a real difference, so repeated refreshes leave an unchanged
    // exposure alone; the tolerance absorbs floating-point noise.
    if (std::fabs(EDFocusExpo1.Value() - panel.FocusExpo1) > 1e-9) EDFocusExpo1.SetValue(panel.FocusExpo1);
    if (std::fabs(EDFocusExpo2.Value() - panel.FocusExpo2) > 1e-9) EDFocusExpo2.SetValue(panel.FocusExpo2);
    ButFocCenSelected.setEnabled(panel.FocusOnSelectedEnabled);
    PanelFocCen.setVisible(panel.CenterPanelVisible);
    if (panel.CenterPanelVisible) PanelFocCen.raise();
}

// Common path for nearly all buttons and public calls of this page. The controls are read first so
// that the action works with what the user sees, and the results are shown afterwards. Without the
// first read, ShowFocusGuidePanel would put older exposures from the page's state back over newly
// typed ones.
void TFormGUIMain::FocusGuideAction(const std::function<void(TFocusGuide&)>& action)
{
    ReadPanel();
    ReadFocusGuidePanel();
    action(*focusGuide_);
    ShowFocusGuidePanel();
    ShowEngine();
}

void TFormGUIMain::ButFocus1SClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.MainCameraButton(false); });
}

void TFormGUIMain::ButGuide1Click()
{
    FocusGuideAction([](TFocusGuide& page) { page.MainCameraButton(true); });
}

void TFormGUIMain::ButFocus1FClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.FullFrameFocusButton(); });
}

void TFormGUIMain::ButFocus2Click()
{
    // The arguments are guide, guideCamera, fromScript and star: this focuses with the guide
    // camera, by hand and without a given star. ButGuide2SClick differs only in the first one.
    FocusGuideAction([](TFocusGuide& page) { page.StartFocusGuide(false, true, false, nullptr); });
}

void TFormGUIMain::ButGuide2SClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.StartFocusGuide(true, true, false, nullptr); });
}

void TFormGUIMain::ButGuide2FClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.ShowAutoguide(); });
}

void TFormGUIMain::ButFocCenSelectedClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.FocusOnSelected(); });
}

void TFormGUIMain::ButFocCenBrightestClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.FocusOnBrightest(); });
}

void TFormGUIMain::ButFocCenLiveviewClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.ManualCentering(); });
}

// Opens help directly, since no page state has to be read or shown for it.
void TFormGUIMain::ButFocCenHelpClick()
{
    ShowHelpContext(kFocusHelpContext);
}

void TFormGUIMain::ButFocCenCloseClick()
{
    FocusGuideAction([](TFocusGuide& page) { page.CloseCenterPanel(); });
}

void TFormGUIMain::StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star)
{
    // Capturing by reference is sound because FocusGuideAction runs the action before it returns.
    // The star pointer is passed on unchanged, and the buttons pass null for it.
    FocusGuideAction([&](TFocusGuide& page) { page.StartFocusGuide(guide, guideCamera, fromScript, star); });
}

void TFormGUIMain::TakeGuideFrame(int32_t cameraMode, double seconds)
{
    FocusGuideAction([&](TFocusGuide& page) { page.TakeGuideFrame(cameraMode, seconds); });
}

bool TFormGUIMain::StartFocusExposure(double seconds)
{
    // The action returns nothing, so the result is carried out through this captured variable.
    bool taken = false;
    FocusGuideAction([&](TFocusGuide& page) { taken = page.StartFocusExposure(seconds); });
    return taken;
}

void TFormGUIMain::SetFocusExposure(double seconds)
{
    // The old field value is read before the action runs, so it cannot overwrite the new exposure
    // within the same call.
    FocusGuideAction([&](TFocusGuide& page) { page.SetFocusExposure(seconds); });
}

// Goes straight to focusGuide_, as does ClearGuideChipPending: neither reads the controls first
// nor refreshes the form afterwards.
void TFormGUIMain::ClearGuideChip()
{
    focusGuide_->ClearGuideChip();
}

bool TFormGUIMain::ClearGuideChipPending()
{
    return focusGuide_->ClearGuideChipPending();
}

void TFormGUIMain::ShowAutofocus()
{
    FocusGuideAction([](TFocusGuide& page) { page.ShowAutofocus(); });
}

void TFormGUIMain::RunAutofocus(bool run)
{
    FocusGuideAction([&](TFocusGuide& page) { page.RunAutofocus(run); });
}

void TFormGUIMain::ShowAutoguide()
{
    FocusGuideAction([](TFocusGuide& page) { page.ShowAutoguide(); });
}

} // namespace ov
