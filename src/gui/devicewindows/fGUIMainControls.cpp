// The camera window's controls that set how the next exposure is taken and
// how the sensor is cooled: the Temp. page, the subframe and binning of the
// Settings page, the exposure steps and the options dialog.

#include "devicewindows/fGUIMain.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TFilterWheelControl.h"
#include "devicewindows/fGUIOptions.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUIWheel.h"
#include "documents/DocumentResolution.h"
#include "ui/Look.h"
#include "vcl/ControlColors.h"
#include "vcl/Format.h"
#include "vcl/UiServices.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace ov {

namespace {

// The height of one layout row in pixels. PlaceControl puts row n at 6 + 24 * n and makes the
// control 20 high, so rows 0 to 3 start at 6, 30, 54 and 78 with 4 pixels between neighbours.
constexpr int32_t kControlRow = 24;
// The gauge of a ramp that warms, and of one that cools.
constexpr vcl::TColor kRampWarmColor = 0x3050E0;
constexpr vcl::TColor kRampColdColor = 0xE08030;

// The filter button's glyph: grey at rest, a gradient once a filter is
// chosen; other shades in the dark skin.
constexpr vcl::TColor kFilterGrey = 0x808080;
constexpr vcl::TColor kFilterGreyDark = 0x505050;
constexpr vcl::TColor kFilterGradient[3] = {0x0000C0, 0x00A000, 0xC00000};
constexpr vcl::TColor kFilterGradientDark[3] = {0x5050FF, 0x50E050, 0xFF7070};
constexpr int32_t kFilterGlyphSide = 16;

// A filter: a disc on a white background.
vcl::TBitmap FilterGlyph()
{
    // The side is even, so the centre falls between pixels at 7.5. Along the middle rows, x = 2
    // lies 5.5 from the centre and is black, while x = 1 gives 6.5² + 0.5² = 42.5, just over
    // 42.25, and stays white: the disc is 12 pixels wide. It is symmetric, so filling the rows
    // from the bottom makes no difference.
    vcl::TBitmap glyph(kFilterGlyphSide, kFilterGlyphSide, vcl::TPixelFormat::pf32bit);
    const double centre = (kFilterGlyphSide - 1) / 2.0;
    for (int32_t y = 0; y < kFilterGlyphSide; ++y)
        for (int32_t x = 0; x < kFilterGlyphSide; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            glyph.Pixels32FromBottom(y)[x] = dx * dx + dy * dy <= 6.5 * 6.5 ? 0x000000u : 0xFFFFFFu;
        }
    return glyph;
}

// Lays a control on the row grid of its parent: x and the row count from the parent's own corner,
// so row 0 inside a panel or group is not row 0 of the page.
void PlaceControl(QWidget& widget, int32_t x, int32_t row, int32_t width)
{
    widget.setGeometry(x, 6 + row * kControlRow, width, kControlRow - 4);
}

// Shared by the set points and the ramp targets, so both accept the same range, with one decimal
// and arrows that step by a whole degree.
void SetTemperatureRange(TNumEdit& edit, double low, double high)
{
    edit.MinValue = low;
    edit.MaxValue = high;
    edit.Increment = 1.0;
    edit.SetDecimals(1);
}

QString ControlText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Sets captions, ranges, positions and start values only; handlers are attached in
// WireControlEvents and stored values arrive through LoadControlSettings. PanelButExpo must
// already have its width, because the binning button is fitted into what the step buttons leave of
// it.
void TFormGUIMain::BuildControlPages()
{
    // Temp. page.
    RBTempSingle.setText("Single setpoint");
    PlaceControl(RBTempSingle, 8, 0, 130);
    RBTempRamp.setText("Software ramp");
    PlaceControl(RBTempRamp, 150, 0, 130);
    // The radio buttons exclude each other by parent, which is Qt's rule for siblings. The mode
    // pair on the page, the four presets and the two ramp ends are therefore three independent
    // groups, each with its own checked button. Moving one to another parent would merge or split
    // a group.
    RBTempSingle.setChecked(true);
    // The ramp panel lies over the single-setpoint panel.
    for (vcl::TPanel* panel : {&PanelTempSingle, &PanelTempRamp})
        panel->setGeometry(4, 28, 300, 130);
    // Matches the checked "Single setpoint" button; the two panels share one rectangle, so just
    // one of them may be visible at a time.
    PanelTempRamp.hide();
    const std::array<std::tuple<QRadioButton*, TNumEdit*, vcl::TLabel*>, 4> presets = {
        {{&RBTS1, &EdTS1, &LabTS1},
         {&RBTS2, &EdTS2, &LabTS2},
         {&RBTS3, &EdTS3, &LabTS3},
         {&RBTS4, &EdTS4, &LabTS4}}};
    // Indexed in step with the presets table, so the first preset starts at 15 and the fourth at
    // -15. LoadControlSettings later replaces these values with the stored ones.
    const double presetDefaults[] = {15.0, 5.0, -5.0, -15.0};
    for (int32_t i = 0; i < 4; ++i) {
        auto [radio, edit, label] = presets[i];
        radio->setText("");
        PlaceControl(*radio, 4, i, 20);
        SetTemperatureRange(*edit, -90.0, 90.0);
        edit->SetValue(presetDefaults[i]);
        // Room for "-15.0" beside the arrows.
        PlaceControl(*edit, 28, i, 66);
        label->SetText(QString::fromUtf8("\xC2\xB0 "));
        PlaceControl(*label, 98, i, 20);
    }
    RBTS1.setChecked(true);
    ButTempSendSingle.SetText("Send to camera");
    PlaceControl(ButTempSendSingle, 150, 1, 120);
    const std::array<std::tuple<QRadioButton*, TNumEdit*, vcl::TLabel*, TNumEdit*, vcl::TLabel*>, 2> ramps = {
        {{&RBTRamp1, &EdTRamp1, &LabTRamp1, &EdMinuRamp1, &LabMinuRamp1},
         {&RBTRamp2, &EdTRamp2, &LabTRamp2, &EdMinuRamp2, &LabMinuRamp2}}};
    const double rampDefaults[] = {15.0, -15.0};
    for (int32_t i = 0; i < 2; ++i) {
        auto [radio, temperature, degrees, minutes, minutesLabel] = ramps[i];
        radio->setText("");
        PlaceControl(*radio, 4, i, 20);
        SetTemperatureRange(*temperature, -90.0, 90.0);
        temperature->SetValue(rampDefaults[i]);
        PlaceControl(*temperature, 28, i, 60);
        degrees->SetText(QString::fromUtf8("\xC2\xB0 "));
        PlaceControl(*degrees, 92, i, 20);
        // A ramp lasts from 2 to 30 whole minutes. The value is read with GetIntValue, both for
        // the cooler and for the options.
        minutes->MinValue = 2.0;
        minutes->MaxValue = 30.0;
        minutes->Increment = 1.0;
        minutes->AlwaysInteger = true;
        minutes->SetValue(5.0);
        PlaceControl(*minutes, 116, i, 50);
        minutesLabel->SetText("min");
        PlaceControl(*minutesLabel, 170, i, 30);
    }
    RBTRamp1.setChecked(true);
    ButRampStart.SetText("Start");
    PlaceControl(ButRampStart, 4, 2, 80);
    ButRampStop.SetText("Stop");
    PlaceControl(ButRampStop, 90, 2, 80);
    // No ramp runs yet. From here on ShowCoolerState keeps Start and Stop opposite to each other.
    ButRampStop.setEnabled(false);
    GaRamp.setGeometry(4, 6 + 3 * kControlRow, 260, 18);
    // The gauge counts to 100, the scale on which the cooler's GaugePosition is shown.
    GaRamp.SetMaxValue(100);

    // Settings page: the subframe summary and its group, which lies over
    // the page when shown.
    ButSubShow.SetText("...");
    PlaceControl(ButSubShow, 294, 0, 22);
    // The frame of the page's own controls, which the subframe group hides.
    BevSetting.setGeometry(2, 2, 318, 78);
    BevSetting.lower();
    ButFilterGo.SetText("Move");
    // Kept as a member because both filter handlers recolour this same bitmap and hand it to the
    // button again. It is not put on the button here; that happens in ButFilterGoClick, which can
    // be called without a sender for this.
    filterGlyph_ = FilterGlyph();
    PlaceControl(ButFilterGo, 130, 2, 80);
    GBSubFrame.SetText("Subframe:  Size [%]  Offset [%]");
    GBSubFrame.setGeometry(2, 2, 310, 150);
    GBSubFrame.hide();
    // The low limit also tells the two kinds of field apart in the loop below: a size has 1 and an
    // offset has 0. The fields stand on screen as width, height, X, Y, whereas TSubframePercent
    // holds X, Y, W, H.
    const std::pair<TNumEdit*, double> sides[] = {
        {&EdSubW, 1.0}, {&EdSubH, 1.0}, {&EdSubX, 0.0}, {&EdSubY, 0.0}};
    int32_t column = 0;
    for (const auto& [edit, low] : sides) {
        edit->MinValue = low;
        // A size runs from 1 to 100 and starts at 100; an offset runs from 0 to 99.9 and starts at
        // 0, so it can never push the origin fully off the sensor. The start values together
        // describe the full frame.
        edit->MaxValue = low > 0.0 ? 100.0 : 99.9;
        edit->Increment = 1.0;
        edit->SetValue(low > 0.0 ? 100.0 : 0.0);
        PlaceControl(*edit, 8 + column * 74, 1, 66);
        ++column;
    }
    ButSubFull.SetText("Full image");
    PlaceControl(ButSubFull, 8, 2, 90);
    ButSubSel.SetText("From selection");
    PlaceControl(ButSubSel, 104, 2, 110);
    CBSubSave.SetText("Save settings");
    PlaceControl(CBSubSave, 8, 3, 120);
    ButSubOK.SetText("OK");
    PlaceControl(ButSubOK, 220, 3, 70);

    // The step buttons in strips of two, and the binning button.
    const std::pair<TXMButton*, const char*> steps[] = {{&ButExpo1, "-10"}, {&ButExpo2, "+10"},
                                                        {&ButExpo3, "-1"},  {&ButExpo4, "+1"},
                                                        {&ButExpo5, "-.1"}, {&ButExpo6, "+.1"}};
    // Parallel to the captions in steps: "-10" seconds goes with -10000 ms and "+.1" with 100 ms.
    // A change of order in one table needs the same change in the other, or a button would step by
    // something other than its caption says.
    const int32_t tags[] = {-10000, 10000, -1000, 1000, -100, 100};
    // Wide enough for "+10" in the buttons' font (the window's width allows
    // for the same).
    const int32_t stepWidth =
        std::max(25, QFontMetrics(ButExpo2.font()).horizontalAdvance(QStringLiteral("+10")) + 10);
    for (int32_t i = 0; i < 6; ++i) {
        steps[i].first->SetText(steps[i].second);
        steps[i].first->Tag = tags[i];
        // Buttons of a pair overlap by one pixel to share a border, and i / 2 adds 4 pixels for
        // each new pair. With a width of 25 the left edges are 0, 24, 52, 76, 104 and 128, which
        // leaves 3 pixels between the pairs.
        steps[i].first->setGeometry(i * (stepWidth - 1) + (i / 2) * 4, 0, stepWidth, 26);
        steps[i].first->setEnabled(false);
    }
    JoinButtons(ButExpo1, ButExpo2);
    JoinButtons(ButExpo3, ButExpo4);
    JoinButtons(ButExpo5, ButExpo6);
    ButBinning.SplitHalves = true;
    ButBinning.SetText(ControlText(BinningButtonText("")));
    // Continues the same spacing after the sixth button: with a step width of 25 that one ends at
    // 153 and the binning button starts at 156. Its width is the rest of the panel, held between
    // 40 and 66 pixels, so in a narrow panel it can reach past the edge rather than shrink
    // further.
    const int32_t binningLeft = 6 * (stepWidth - 1) + 12;
    ButBinning.setGeometry(binningLeft, 0, std::max(40, std::min(66, PanelButExpo.width() - binningLeft)),
                           26);
    ButBinning.setEnabled(false);

    // The filter letter and its bevel stay hidden until UpdateFilterList finds a connected wheel.
    BevelW.hide();
    StatusLabW.hide();
}

// Needs engine_ to exist, since the cooler's change callback is set here. That callback is how
// ramp progress reaches the page: the button handlers only give orders to the cooler, and
// ShowCoolerState draws the result.
void TFormGUIMain::WireControlEvents()
{
    QObject::connect(&RBTempSingle, &QRadioButton::clicked, this, [this] { RBTempSingleClick(); });
    QObject::connect(&RBTempRamp, &QRadioButton::clicked, this, [this] { RBTempRampClick(); });
    // One handler serves the presets and the ramp ends alike, because UpdateTemperatureEdits reads
    // both groups anew whichever button was clicked.
    for (QRadioButton* radio : {&RBTS1, &RBTS2, &RBTS3, &RBTS4, &RBTRamp1, &RBTRamp2})
        QObject::connect(radio, &QRadioButton::clicked, this, [this] { RBTS1Click(); });
    ButTempSendSingle.OnClick = [this](vcl::TComponent*) { ButTempSendSingleClick(); };
    ButRampStart.OnClick = [this](vcl::TComponent*) { ButRampStartClick(); };
    ButRampStop.OnClick = [this](vcl::TComponent*) { ButRampStopClick(); };
    ButSubShow.OnClick = [this](vcl::TComponent*) { ButSubShowClick(); };
    ButSubFull.OnClick = [this](vcl::TComponent*) { ButSubFullClick(); };
    ButSubSel.OnClick = [this](vcl::TComponent*) { ButSubSelClick(); };
    ButSubOK.OnClick = [this](vcl::TComponent* sender) { ButSubOKClick(sender); };
    CBBinning.OnChange = [this](vcl::TComponent* sender) { CBBinningChange(sender); };
    // Acts on the press, not on the completed click, and takes the pressed half from SplitPress at
    // that moment: a value above zero means the right half.
    QObject::connect(&ButBinning, &QPushButton::pressed, this,
                     [this] { ButBinningMouseDown(ButBinning.SplitPress > 0); });
    for (TXMButton* step : {&ButExpo1, &ButExpo2, &ButExpo3, &ButExpo4, &ButExpo5, &ButExpo6}) {
        // A step begins with the press and ends with the release, so both signals are needed;
        // without the second the engine would never hear that the button was let go. The button
        // pointer is captured by value, as the loop variable is gone by the time the signal fires.
        QObject::connect(step, &QPushButton::pressed, this, [this, step] { ButExpo1MouseDown(step->Tag); });
        QObject::connect(step, &QPushButton::released, this, [this] { ButExpo1MouseUp(); });
    }
    engine_->Cooler.OnChanged = [this] { ShowCoolerState(); };
    CBFilter.OnClick = [this](vcl::TComponent*) { CBFilterClick(); };
    ButFilterGo.OnClick = [this](vcl::TComponent* sender) { ButFilterGoClick(sender); };
}

// Fills the controls from the options. Setting a radio button from code does not emit clicked, so
// none of the click handlers run; the panels are switched and the edits enabled explicitly below.
void TFormGUIMain::LoadControlSettings()
{
    const TCameraOptions& options = GlobalOptions.Camera;
    TNumEdit* singles[] = {&EdTS1, &EdTS2, &EdTS3, &EdTS4};
    const double values[] = {options.TempSingle1, options.TempSingle2, options.TempSingle3,
                             options.TempSingle4};
    for (int32_t i = 0; i < 4; ++i)
        singles[i]->SetValue(values[i]);
    QRadioButton* presets[] = {&RBTS1, &RBTS2, &RBTS3, &RBTS4};
    // The stored index is used as a subscript, so it is clamped first: a stored 7 selects the
    // fourth preset and a negative number the first.
    presets[std::clamp(options.TempSingleIndex, 0, 3)]->setChecked(true);
    EdTRamp1.SetValue(options.TempRamp1);
    EdTRamp2.SetValue(options.TempRamp2);
    EdMinuRamp1.SetValue(options.TempMinu1);
    EdMinuRamp2.SetValue(options.TempMinu2);
    (options.TempRampIndex == 1 ? RBTRamp2 : RBTRamp1).setChecked(true);
    (options.TempMode == 1 ? RBTempRamp : RBTempSingle).setChecked(true);
    // Any mode other than 1 counts as single set point, the same test that picks the radio button
    // above, so button and panel cannot disagree.
    PanelTempSingle.setVisible(options.TempMode != 1);
    PanelTempRamp.setVisible(options.TempMode == 1);
    engine_->Cooler.StopRamp();
    UpdateTemperatureEdits();
    // Without a stored subframe the edits keep the full frame that BuildControlPages gave them.
    if (options.SubFrameActive) {
        CBSubSave.SetChecked(true);
        const TSubframePercent stored{options.SubFrameX, options.SubFrameY, options.SubFrameW,
                                      options.SubFrameH};
        SetSubframeEdits(stored);
        // The casts cut the decimals off, so a stored 49.9 by 33.3 shows as "49x33 %". The edits
        // keep the exact values.
        EdSubframe.SetText(ControlText(
            vcl::Format("%dx%d %%", {static_cast<int32_t>(stored.W), static_cast<int32_t>(stored.H)})));
    }
}

// The counterpart of LoadControlSettings for the Temp. page. It leaves the subframe out, because
// ButSubOKClick writes that to the options when the user confirms it.
void TFormGUIMain::SaveControlSettings()
{
    TCameraOptions& options = GlobalOptions.Camera;
    options.TempMode = RBTempRamp.isChecked() ? 1 : 0;
    options.TempSingle1 = EdTS1.GetValue();
    options.TempSingle2 = EdTS2.GetValue();
    options.TempSingle3 = EdTS3.GetValue();
    options.TempSingle4 = EdTS4.GetValue();
    const QRadioButton* presets[] = {&RBTS1, &RBTS2, &RBTS3, &RBTS4};
    // Exactly the checked preset's position is stored, counted from 0; were none checked, the
    // former index would stay.
    for (int32_t i = 0; i < 4; ++i)
        if (presets[i]->isChecked()) options.TempSingleIndex = i;
    options.TempRamp1 = EdTRamp1.GetValue();
    options.TempRamp2 = EdTRamp2.GetValue();
    options.TempMinu1 = EdMinuRamp1.GetIntValue();
    options.TempMinu2 = EdMinuRamp2.GetIntValue();
    options.TempRampIndex = RBTRamp2.isChecked() ? 1 : 0;
}

// --- Options ---

void TFormGUIMain::ButOptionsClick()
{
    if (!options_) return;
    // The dialog is told the present state before it opens: whether a focus or guide window is
    // open and which cameras are connected.
    options_->FocusLive = GuideWindowOpen() || FocusWindowOpen();
    options_->CameraConnected = mainCamera_->CameraOK();
    options_->GuiderConnected = guideCamera_->CameraOK();
    const bool ok = options_->ShowModal() == vcl::mrOk;
    // Both calls come before the test of the result, so they run after Cancel as well as after OK.
    // Everything below them is for OK only.
    connection_->ChooseCameraThreading();
    connection_->ChooseGuiderThreading();
    if (!ok) return;
    // Mode 1 makes this instance the master, 2 the slave, and any other value resets the session.
    // The role is then shown twice: with mode 2 the Sequence tab and the main camera's label both
    // read "Slave", and with mode 0 they return to "Sequence" and "Main camera".
    const int32_t mode = options_->SyncMode();
    if (mode == 1)
        BecomeMasterSession(Session);
    else if (mode == 2)
        BecomeSlaveSession(Session);
    else
        ResetSession(Session);
    const QString caption = mode == 1 ? "Master" : mode == 2 ? "Slave" : "Sequence";
    PGMain.setTabText(kPageSequence, caption);
    LabSetupCCD.SetText(mode == 0 ? QString("Main camera") : caption);
}

// --- Temp. page ---

void TFormGUIMain::RBTempSingleClick()
{
    PanelTempSingle.show();
    PanelTempRamp.hide();
}

void TFormGUIMain::RBTempRampClick()
{
    PanelTempRamp.show();
    PanelTempSingle.hide();
}

// Leaves only the fields of the checked preset and of the checked ramp end usable. It handles both
// panels, including the hidden one, so switching the mode needs no further update.
void TFormGUIMain::UpdateTemperatureEdits()
{
    const std::array<std::tuple<QRadioButton*, TNumEdit*, vcl::TLabel*>, 4> presets = {
        {{&RBTS1, &EdTS1, &LabTS1},
         {&RBTS2, &EdTS2, &LabTS2},
         {&RBTS3, &EdTS3, &LabTS3},
         {&RBTS4, &EdTS4, &LabTS4}}};
    for (auto [radio, edit, label] : presets) {
        edit->setEnabled(radio->isChecked());
        label->setEnabled(radio->isChecked());
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{&EdTRamp1, &LabTRamp1, &EdMinuRamp1, &LabMinuRamp1})
        control->setEnabled(RBTRamp1.isChecked());
    for (QWidget* control :
         std::initializer_list<QWidget*>{&EdTRamp2, &LabTRamp2, &EdMinuRamp2, &LabMinuRamp2})
        control->setEnabled(RBTRamp2.isChecked());
}

void TFormGUIMain::ButTempSendSingleClick()
{
    // EdTS1 is the fallback of the chain, so there is always a field to read, even if no preset
    // were checked.
    TNumEdit* edit = RBTS2.isChecked()   ? &EdTS2
                     : RBTS3.isChecked() ? &EdTS3
                     : RBTS4.isChecked() ? &EdTS4
                                         : &EdTS1;
    engine_->Cooler.SendSingle(edit->GetValue());
}

// Takes target and duration from the same checked end: with the second one at -15 and 5 minutes
// the cooler gets StartRamp(-15, 5). The buttons are not touched here; they follow in
// ShowCoolerState when the cooler reports a change.
void TFormGUIMain::ButRampStartClick()
{
    const bool first = RBTRamp1.isChecked();
    const double target = (first ? EdTRamp1 : EdTRamp2).GetValue();
    const int32_t minutes = (first ? EdMinuRamp1 : EdMinuRamp2).GetIntValue();
    engine_->Cooler.StartRamp(target, minutes);
}

void TFormGUIMain::ButRampStopClick()
{
    engine_->Cooler.StopRamp();
}

// Called through the cooler's OnChanged. While a ramp runs only Stop is usable, which keeps the
// user from sending a single set point or starting a second ramp into the running one.
void TFormGUIMain::ShowCoolerState()
{
    const TCoolerControl& cooler = engine_->Cooler;
    const bool running = cooler.RampRunning();
    ButRampStop.setEnabled(running);
    ButRampStart.setEnabled(!running);
    ButTempSendSingle.setEnabled(!running);
    GaRamp.SetForeColor(cooler.Warming ? kRampWarmColor : kRampColdColor);
    GaRamp.SetProgress(cooler.GaugePosition);
}

// --- Subframe ---

TSubframePercent TFormGUIMain::SubframeEdits()
{
    // The order here is X, Y, W, H, not the order of the fields on screen. Every brace-initialised
    // TSubframePercent in this code relies on it; swapping the pairs would compile and exchange
    // offset with size.
    return {EdSubX.GetValue(), EdSubY.GetValue(), EdSubW.GetValue(), EdSubH.GetValue()};
}

void TFormGUIMain::SetSubframeEdits(const TSubframePercent& subframe)
{
    EdSubX.SetValue(subframe.X);
    EdSubY.SetValue(subframe.Y);
    EdSubW.SetValue(subframe.W);
    EdSubH.SetValue(subframe.H);
}

void TFormGUIMain::ButSubShowClick()
{
    // The group covers the page's own controls, so it is raised above them and their frame is
    // taken away. ButSubOKClick undoes both.
    BevSetting.hide();
    GBSubFrame.show();
    GBSubFrame.raise();
}

void TFormGUIMain::ButSubFullClick()
{
    // Changes the four fields only; the summary text and the options follow when ButSubOKClick
    // runs.
    SetSubframeEdits({0.0, 0.0, 100.0, 100.0});
    SetStatus("OK", false);
}

void TFormGUIMain::ButSubSelClick()
{
    // Starts from the present fields, so whatever SubframeFromSelection leaves unchanged is
    // written back as it was. Its return value is the text for the status bar.
    TSubframePercent subframe = SubframeEdits();
    SetStatus(SubframeFromSelection(ActiveDocument(), lastSelection_, subframe), false);
    SetSubframeEdits(subframe);
}

void TFormGUIMain::ButSubOKClick(vcl::TComponent* sender)
{
    GBSubFrame.hide();
    BevSetting.show();
    const TSubframePercent subframe = SubframeEdits();
    TCameraOptions& options = GlobalOptions.Camera;
    EdSubframe.SetText(ControlText(SubframeSummary(subframe)));
    // A full frame never counts as active, even with "Save settings" ticked: it is the default
    // anyway. A subframe of 50 by 50 with the box ticked does count, and LoadControlSettings then
    // restores it.
    options.SubFrameActive = !IsFullFrame(subframe) && CBSubSave.Checked();
    if (options.SubFrameActive && sender != nullptr) {
        options.SubFrameX = subframe.X;
        options.SubFrameY = subframe.Y;
        options.SubFrameW = subframe.W;
        options.SubFrameH = subframe.H;
    }
}

// --- Binning ---

void TFormGUIMain::FillBinningLists()
{
    // Rebuilds the list from the engine's names before selecting, because the index refers to the
    // new entries. The button's caption is derived from the selected text and so has to come after
    // that.
    CBBinning.ClearItems();
    std::vector<std::string> names;
    for (const std::string& name : engine_->Panel.BinningNames) {
        CBBinning.AddItem(ControlText(name));
        names.push_back(name);
    }
    CBBinning.SetIndexClamped(engine_->Panel.BinningIndex);
    ButBinning.SetText(ControlText(BinningButtonText(CBBinning.Text().toStdString())));
    // An empty list is not passed on, so the sequencer keeps the names it had. It may also not
    // exist yet, hence the first test.
    if (sequencer_ && !names.empty()) sequencer_->SetBinningNames(names);
    FillFocusBinningLists();
}

void TFormGUIMain::SetBinningIndex(int32_t index, bool alsoFocus)
{
    CBBinning.SetIndexClamped(index);
    if (alsoFocus) {
        TBinningLists& lists = engine_->BinningLists;
        // The focus list can have a different length from the main one, so the index is clamped to
        // it separately: index 5 with four focus binnings becomes 3. The test for empty matters,
        // as std::clamp with an upper limit of -1 below its lower limit is undefined.
        if (!lists.Focus.empty())
            lists.FocusIndex = std::clamp(index, 0, static_cast<int32_t>(lists.Focus.size()) - 1);
    }
    ButBinning.SetText(ControlText(BinningButtonText(CBBinning.Text().toStdString())));
}

// The button's caption follows every change. The status message appears only with the main camera
// connected, and then only on the Settings page or when the binning button made the change, since
// that button is reachable from other pages too.
void TFormGUIMain::CBBinningChange(vcl::TComponent* sender)
{
    const std::string name = CBBinning.Text().toStdString();
    ButBinning.SetText(ControlText(BinningButtonText(name)));
    const bool fromButton = sender == static_cast<vcl::TComponent*>(&ButBinning);
    if (mainCamera_->CameraOK() && (PGMain.ActivePageIndex() == kPageSettings || fromButton))
        SetStatus("Binning: " + name, false);
}

void TFormGUIMain::ButBinningMouseDown(bool rightHalf)
{
    if (!mainCamera_->CameraOK() || CBBinning.ItemCount() == 0) return;
    // At either end this goes one past the list, to -1 or to the item count, and leaves the
    // limiting to SetIndexClamped. The handler is then called with the button as sender so that
    // the new binning is announced on whatever page is open.
    const int32_t index = CBBinning.ItemIndex() + (rightHalf ? 1 : -1);
    CBBinning.SetIndexClamped(index);
    CBBinningChange(&ButBinning);
}

// --- Exposure time ---

void TFormGUIMain::SetExposureText(double seconds)
{
    CBTime.SetText(ControlText(ExposureStepText(seconds)));
}

void TFormGUIMain::RememberExposureTime(double seconds)
{
    const QString text = ControlText(RememberedExposureText(seconds));
    // Compares the formatted texts, not the numbers, so two times that format alike share one
    // entry. findText returns -1 when there is no match.
    if (CBTime.findText(text, Qt::MatchExactly) < 0) CBTime.AddItem(text);
}

void TFormGUIMain::ButExpo1MouseDown(int32_t stepMs)
{
    // The engine steps from its own ExposureSeconds, so the box is read first; otherwise a time
    // the user has just typed would be ignored and the step would start from the old value.
    engine_->Panel.ExposureSeconds = ReadExposureTime();
    engine_->PressExposureStep(stepMs);
}

void TFormGUIMain::ButExpo1MouseUp()
{
    engine_->ReleaseExposureStep();
}

// --- Filter ---

void TFormGUIMain::UpdateFilterList()
{
    // The wheel window may not have been made yet, which is treated like a wheel that is not
    // connected.
    const IFormGUIWheel* wheel = wheel_ ? &wheel_->Engine() : nullptr;
    const bool connected = wheel != nullptr && wheel->IsConnected();
    CBFilter.ClearItems();
    if (connected) {
        // This prompt takes item 0, so item n is filter n and the index needs no conversion in
        // WheelEvent or ButFilterGoClick. Five filters give six items.
        CBFilter.AddItem("Select Filter ...");
        for (int32_t n = 1; n <= wheel->FilterCount(); ++n)
            CBFilter.AddItem(ControlText(wheel->FilterName(n)));
    } else {
        CBFilter.AddItem("Not connected");
    }
    CBFilter.SetItemIndex(0);
    for (QWidget* control : {static_cast<QWidget*>(&CBFilter), static_cast<QWidget*>(&ButFilterGo)}) {
        control->setEnabled(connected);
        vcl::SetControlColor(*control, connected ? vcl::clWindow : vcl::clBtnFace);
    }
    StatusLabW.SetText("");
    BevelW.setVisible(connected);
    StatusLabW.setVisible(connected);
    // Comes last because the status bar's layout depends on whether the filter letter is visible.
    LayoutStatusBar();
}

void TFormGUIMain::WheelEvent(int32_t code)
{
    // A failed move returns the list to its prompt, since the selected filter is no longer known,
    // and shows "E" in place of the filter letter.
    if (code == TFilterWheelControl::kMoveFailed) {
        CBFilter.SetItemIndex(0);
        StatusLabW.SetText("E");
        StatusLab2.SetText("ERROR");
    } else if (code == 0) {
        UpdateFilterList();
    } else if (code >= 1 && code < CBFilter.ItemCount()) {
        CBFilter.SetItemIndex(code);
        StatusLabW.SetText(ControlText(FilterListLetter(CBFilter.Item(code).toStdString())));
    }
}

// Choosing a filter does not move the wheel. It only colours the button and changes its caption to
// show that a move is waiting; the move itself starts in ButFilterGoClick.
void TFormGUIMain::CBFilterClick()
{
    if (!wheel_ || !wheel_->Engine().IsConnected() || PGMain.ActivePageIndex() != kPageSettings) return;
    TintButtonGlyph(filterGlyph_, kTintGradient, IsDarkSkin() ? kFilterGradientDark : kFilterGradient);
    ButFilterGo.SetBitmap(filterGlyph_);
    ButFilterGo.SetText("Move !");
}

void TFormGUIMain::ButFilterGoClick(vcl::TComponent* sender)
{
    // The glyph goes back to grey before any test, so a call that moves nothing still clears the
    // colours of a pending choice.
    TintButtonGlyph(filterGlyph_, IsDarkSkin() ? kFilterGreyDark : kFilterGrey, kFilterGradient);
    ButFilterGo.SetBitmap(filterGlyph_);
    // Item 0 is the prompt and -1 means no selection, so neither may reach GotoFilter, which takes
    // filter numbers from 1.
    if (sender == nullptr || CBFilter.ItemIndex() <= 0 || !wheel_ || !wheel_->Engine().IsConnected()) return;
    ButFilterGo.SetText("Move  ");
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
    wheel_->Engine().GotoFilter(CBFilter.ItemIndex());
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
}

} // namespace ov
