/*
 * Edits the simulator settings and test switches held in GlobalOptions and reports a few system
 * facts. Showing the form copies the options into the controls; Set copies the controls back. The
 * three option edits and the two pattern boxes also write on their own when they change, which is
 * why filling them needs care. The other buttons act at once: some put their answer in the window
 * title or on the button itself, others change the look of the forms or the first-run flags.
 * ShowDiagnostics keeps to one form, which the main window owns.
 */
#include "app/dialogs/fDebugOpt.h"

#include "app/dialogs/DiagnosticsFacts.h"
#include "app/link/OrveticaLink.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/DisplayScale.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/DialogLayout.h"
#include "platform/InstanceChannel.h"
#include "tools/DialogControls.h"
#include "ui/ButtonLook.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"
#include "vcl/SystemMetrics.h"
#include "vcl/TCustomForm.h"
#include "vcl/TLabel.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ov {

namespace {

} // namespace

TFormDebugOpt::TFormDebugOpt(QWidget* parent) : vcl::TForm(parent)
{
    setWindowTitle("DebugOpt");
    PageControl1.setGeometry(6, 6, 420, 330);
    PageControl1.addTab(&TabSimulator, "Simulator");
    PageControl1.addTab(&TabMisc, "Misc");

    QWidget* s = &TabSimulator;
    AddLabelAt(s, "Telescope speeds and angle", 8, 6, 170);
    PlaceControl(EdTelSpeedX, nullptr, 180, 6, 60);
    PlaceControl(EdTelSpeedY, nullptr, 244, 6, 60);
    PlaceControl(EdTelAngle, nullptr, 308, 6, 60);
    PlaceControl(CBTelInvY, "Tel Inv Y", 8, 32, 120, 20);
    PlaceControl(CBTelPulseBackground, "Pulse in background", 140, 32, 200, 20);
    AddLabelAt(s, "AO speeds and angle", 8, 58, 170);
    PlaceControl(EdAOSpeedX, nullptr, 180, 58, 60);
    PlaceControl(EdAOSpeedY, nullptr, 244, 58, 60);
    PlaceControl(EdAOAngle, nullptr, 308, 58, 60);
    PlaceControl(CBAOInvY, "AO Inv Y", 8, 84, 120, 20);
    AddLabelAt(s, "SideOfPier", 8, 110, 170);
    PlaceControl(EdSideOfPier, nullptr, 180, 110, 60);
    AddLabelAt(s, "Camera dimming", 8, 136, 170);
    PlaceControl(EdCamDimming, nullptr, 180, 136, 60);
    AddLabelAt(s, "Dual stars", 8, 162, 170);
    PlaceControl(EdCamDualStars, nullptr, 180, 162, 60);
    PlaceControl(CBCamErrDownload, "Error Download", 8, 190, 130, 20);
    PlaceControl(CBCamErrStartexpo, "Error Startexpo", 140, 190, 130, 20);
    PlaceControl(CBCamCrazyStars, "Crazy stars", 272, 190, 130, 20);
    AddLabelAt(s, "Focuser  temperature", 8, 216, 170);
    PlaceControl(EdFocTemp, nullptr, 180, 216, 60);
    PlaceControl(CBShowAdapt, "Show adapt", 8, 244, 130, 20);

    PlaceControl(CBGeneric, "CBGeneric", 8, 8, 160, 20);
    PlaceControl(CBSkinPages, "Skin pages", 8, 30, 160, 20);
    PlaceControl(CBSkinControls, "Skin controls", 8, 52, 160, 20);
    const std::pair<const char*, TNumEdit*> options[] = {
        {"Option 1", &EdOpt1}, {"Option 2", &EdOpt2}, {"Option 3", &EdOpt3}};
    // The edits take rows 80, 106 and 132, which leaves room for the pattern boxes that start at
    // 162.
    int32_t y = 80;
    for (const auto& [caption, edit] : options) {
        AddLabelAt(&TabMisc, caption, 8, y, 80);
        PlaceControl(*edit, nullptr, 90, y, 80);
        y += 26;
    }
    PlaceControl(CBTriPattern, "Triangle pattern [Imm]", 8, 162, 200, 20);
    PlaceControl(CBSegPattern, "Segment pattern [Imm]", 8, 184, 200, 20);

    struct TNumSetup
    {
        TNumEdit* Edit;
        double Min, Max, Step;
        bool Whole;
        int32_t Decimals;
    };
    // One row per numeric field, so a new TNumEdit needs an entry here as well as lines in
    // LoadFromOptions and StoreToOptions.
    const TNumSetup setups[] = {
        {&EdTelSpeedX, 0.1, 20, 0.1, false, 0},
        {&EdTelSpeedY, 0.1, 20, 0.1, false, 0},
        {&EdTelAngle, -180, 180, 1, false, 0},
        {&EdAOSpeedX, 0.1, 20, 0.1, false, 0},
        {&EdAOSpeedY, 0.1, 20, 0.1, false, 0},
        {&EdAOAngle, -180, 180, 1, false, 0},
        {&EdSideOfPier, -1, 1, 1, true, 0},
        {&EdCamDimming, 0.1, 10, 0.1, false, 1},
        {&EdCamDualStars, 0, 1000, 0.5, false, 0},
        {&EdFocTemp, -50, 50, 0.1, false, 1},
        {&EdOpt1, 0, 0, 1, true, 0},
        {&EdOpt2, 0, 0, 1, true, 0},
        {&EdOpt3, 0, 0, 1, true, 0},
    };
    // Runs before OnChange is attached further down, so the starting values cannot overwrite the
    // options.
    for (const TNumSetup& n : setups)
        SetUpNumEdit(*n.Edit, n.Min, n.Max, n.Step, n.Min, n.Whole, n.Decimals);
    EdFocTemp.AlwaysSign = true;

    const struct
    {
        TXMButton* Button;
        const char* Caption;
        std::function<void()> Action;
    } buttons[] = {
        {&ButSet, "Set", [this] { ButSetClick(); }},
        {&But8087, "8087 CW", [this] { But8087Click(); }},
        {&ButMemory, "Memory", [this] { ButMemoryClick(); }},
        {&ButDisplay, "DisplaySetting", [this] { ButDisplayClick(); }},
        {&ButMenuFont, "Menu font", [this] { ButMenuFontClick(); }},
        {&ButFirstExec, "Set first exec", [this] { ButFirstExecClick(); }},
        {&ButFindWindow, "FindWindow", [this] { ButFindWindowClick(); }},
        {&ButLookAuto, "Auto", [this] { ButLookClick(0); }},
        {&ButLookW7, "W7", [this] { ButLookClick(5000); }},
        {&ButLookW10, "W10", [this] { ButLookClick(15000); }},
        {&ButLookW11, "W11", [this] { ButLookClick(25000); }},
        {&ButDark, "Drk", [this] { ButDarkClick(true); }},
        {&ButNormal, "Norm", [this] { ButDarkClick(false); }},
    };
    y = 10;
    for (const auto& b : buttons) {
        // The look and dark mode buttons are told apart by address, not by caption, and get 60
        // instead of 124 in width.
        const bool small = b.Button == &ButLookAuto || b.Button == &ButLookW7 || b.Button == &ButLookW10 ||
                           b.Button == &ButLookW11 || b.Button == &ButDark || b.Button == &ButNormal;
        PlaceControl(*b.Button, b.Caption, 436, y, small ? 60 : 124, 24);
        // Captures a copy of the action: the table is local to the constructor, while the handler
        // runs long after it is gone.
        b.Button->OnClick = [action = b.Action](vcl::TComponent*) { action(); };
        y += 26;
    }
    for (TNumEdit* edit : {&EdOpt1, &EdOpt2, &EdOpt3})
        edit->OnChange = [this](vcl::TComponent*) {
            // A change in one edit stores all three, so code that fills the edits one by one must
            // first save the options it still needs; LoadFromOptions does so.
            TDebugOptions& debug = GlobalOptions.Debug;
            debug.Option1 = EdOpt1.GetIntValue();
            debug.Option2 = EdOpt2.GetIntValue();
            debug.Option3 = EdOpt3.GetIntValue();
        };
    CBTriPattern.OnClick = [this](vcl::TComponent*) {
        // The box's option is passed by reference, so PatternClick writes straight into
        // GlobalOptions.
        PatternClick(CBTriPattern, GlobalOptions.Debug.ForceTriPattern);
    };
    CBSegPattern.OnClick = [this](vcl::TComponent*) {
        PatternClick(CBSegPattern, GlobalOptions.Debug.ForceSegPattern);
    };
    SetMainTag = [](int32_t tag) {
        // Asks for the main form at each call, and does nothing when there is none.
        if (TMainForm* main = MainForm()) main->Tag = tag;
    };
    setFixedSize(570, 344);
}

void TFormDebugOpt::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormDebugOpt::FormShow()
{
    // Controls changed without Set are overwritten here at the next showing, except for the
    // options and patterns, which were stored already.
    LoadFromOptions();
}

void TFormDebugOpt::LoadFromOptions()
{
    const TDebugOptions& d = GlobalOptions.Debug;
    EdTelSpeedX.SetValue(d.TelescopeSpeedX);
    EdTelSpeedY.SetValue(d.TelescopeSpeedY);
    EdTelAngle.SetValue(d.TelescopeAngle);
    CBTelInvY.SetChecked(d.TelescopeInvY);
    CBTelPulseBackground.SetChecked(d.TelescopePulseBackground);
    EdAOSpeedX.SetValue(d.AOSpeedX);
    EdAOSpeedY.SetValue(d.AOSpeedY);
    EdAOAngle.SetValue(d.AOAngle);
    CBAOInvY.SetChecked(d.AOInvY);
    EdSideOfPier.SetValue(d.SideOfPier);
    EdCamDimming.SetValue(d.CameraDimming);
    EdCamDualStars.SetValue(d.CameraDualStars);
    CBCamErrDownload.SetChecked(d.CameraErrorDownload);
    CBCamErrStartexpo.SetChecked(d.CameraErrorStartExpo);
    CBCamCrazyStars.SetChecked(d.CameraCrazyStars);
    EdFocTemp.SetValue(d.FocuserTemperature);
    CBShowAdapt.SetChecked(d.ShowAdapt);
    CBGeneric.SetChecked(d.Generic);
    CBSkinPages.SetChecked(GlobalOptions.Misc.SkinPages);
    CBSkinControls.SetChecked(GlobalOptions.Misc.SkinControls);
    // Filling the option edits stores them again: the same values.
    const int32_t options[] = {d.Option1, d.Option2, d.Option3};
    // The three values were copied out first because d refers to the live options. With 1, 2, 3
    // stored and the edits at 0, setting EdOpt1 to 1 runs OnChange, which stores 1, 0, 0; the
    // copies still hold 2 and 3, and after the third call the options are 1, 2, 3 again.
    EdOpt1.SetValue(options[0]);
    EdOpt2.SetValue(options[1]);
    EdOpt3.SetValue(options[2]);
    CBTriPattern.SetChecked(d.ForceTriPattern);
    CBSegPattern.SetChecked(d.ForceSegPattern);
}

void TFormDebugOpt::StoreToOptions()
{
    TDebugOptions& d = GlobalOptions.Debug;
    d.TelescopeSpeedX = EdTelSpeedX.GetValue();
    d.TelescopeSpeedY = EdTelSpeedY.GetValue();
    d.TelescopeAngle = EdTelAngle.GetValue();
    d.TelescopeInvY = CBTelInvY.Checked();
    d.TelescopePulseBackground = CBTelPulseBackground.Checked();
    d.AOSpeedX = EdAOSpeedX.GetValue();
    d.AOSpeedY = EdAOSpeedY.GetValue();
    d.AOAngle = EdAOAngle.GetValue();
    d.AOInvY = CBAOInvY.Checked();
    d.SideOfPier = EdSideOfPier.GetIntValue();
    d.CameraDimming = EdCamDimming.GetValue();
    d.CameraDualStars = EdCamDualStars.GetValue();
    d.CameraErrorDownload = CBCamErrDownload.Checked();
    d.CameraErrorStartExpo = CBCamErrStartexpo.Checked();
    d.CameraCrazyStars = CBCamCrazyStars.Checked();
    d.FocuserTemperature = EdFocTemp.GetValue();
    d.ShowAdapt = CBShowAdapt.Checked();
    d.Generic = CBGeneric.Checked();
    // These two live in Misc, not in Debug like the rest.
    GlobalOptions.Misc.SkinPages = CBSkinPages.Checked();
    GlobalOptions.Misc.SkinControls = CBSkinControls.Checked();
    // Stored already by their own handlers; writing them again makes Set cover the whole form.
    d.Option1 = EdOpt1.GetIntValue();
    d.Option2 = EdOpt2.GetIntValue();
    d.Option3 = EdOpt3.GetIntValue();
    d.ForceTriPattern = CBTriPattern.Checked();
    d.ForceSegPattern = CBSegPattern.Checked();
}

void TFormDebugOpt::PatternClick(TMyChkBox& box, bool& field)
{
    // Focus and visibility stand for a click by the user: a box filled by LoadFromOptions while it
    // is hidden or unfocused does not write to the options. A box changed by code while it has the
    // focus does count as clicked.
    if (box.hasFocus() && isVisible()) field = box.Checked();
}

void TFormDebugOpt::ButSetClick()
{
    vcl::UiServices().Beep();
    StoreToOptions();
}

void TFormDebugOpt::But8087Click()
{
    But8087.SetText(QString::fromStdString(ControlWordText(X87ControlWord())));
}

void TFormDebugOpt::ButMemoryClick()
{
    vcl::AppMessageBox(windowTitle().toStdString(), MemoryStatusText(SystemMemoryStatus()), 0);
}

void TFormDebugOpt::ButDisplayClick()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt gives the size in scaled units: 1536 at a ratio of 1.25 is 1920 physical pixels. The
    // product is rounded, since ratios may be fractional, and 0 stands for no primary screen.
    const int32_t physical =
        screen != nullptr
            ? static_cast<int32_t>(std::lround(screen->size().width() * screen->devicePixelRatio()))
            : 0;
    setWindowTitle(QString::fromStdString(
        DisplaySettingText(physical, vcl::GetSystemMetrics(vcl::SM_CXSCREEN), GetDisplayScalePercent())));
}

void TFormDebugOpt::ButMenuFontClick()
{
    // There is no Windows version to report: 0 says so.
    setWindowTitle(QString::fromStdString(MenuFontText(QApplication::font("QMenu").family().toStdString(), 0,
                                                       vcl::GetSystemMetrics(vcl::SM_CYCAPTION))));
}

void TFormDebugOpt::ButFirstExecClick()
{
    GlobalOptions.Misc.FirstExecution = true;
    GlobalOptions.Camera.IsFirstConnection = true;
    // Calling an empty std::function throws, hence the check before use.
    if (SetMainTag) SetMainTag(FirstExecutionAgainTag);
}

void TFormDebugOpt::ButFindWindowClick()
{
    // The result is empty when no peer is found, and the title then says so; otherwise it gives
    // the process id and caption.
    const std::optional<platform::TInstancePeer> peer =
        FindPeerLinkWindow(platform::InstanceFolder(SystemTempFolder()));
    setWindowTitle(
        peer ? QString("FindWindow: %1 %2").arg(peer->Pid).arg(QString::fromStdString(peer->Caption))
             : QString("FindWindow: none"));
}

void TFormDebugOpt::ButLookClick(int32_t build)
{
    // The build has to be set before the refresh, or the buttons would be drawn again with the old
    // look. Auto passes 0, the other three a fixed number each.
    SetLookBuild(build);
    vcl::RefreshAllDrawnButtons();
}

void TFormDebugOpt::ButDarkClick(bool dark)
{
    vcl::SetAllFormsEditorsDark(dark);
}

void ShowDiagnostics()
{
    // A form closed earlier is only hidden, so it is found again here; creating a second one would
    // leave two sets of controls for the same options.
    TFormDebugOpt* form = vcl::FindForm<TFormDebugOpt>();
    // Owned by the main window, so that it lives to the end of the program.
    if (form == nullptr) form = vcl::CreateForm<TFormDebugOpt>(MainForm());
    form->Show();
}

} // namespace ov
