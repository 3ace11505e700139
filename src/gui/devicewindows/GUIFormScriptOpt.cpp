/*
 * Asks how a target list is to become a script, writes that script and shows it in the script
 * window. CreateScriptedSequence lends the form the telescope's target list and a resolver, runs
 * it modally and takes the loan back. The form is kept between calls, so its mode and check boxes
 * are remembered, while the altitude limit is reloaded from the options at each showing. After OK
 * the form turns its controls into a choice, and the script is built into Output.
 */
#include "devicewindows/GUIFormScriptOpt.h"

#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUITelescope.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/fScript.h"
#include "tools/DialogControls.h"
#include "vcl/MessageBoxes.h"

#include <QPointer>

namespace ov {

namespace {

constexpr int32_t kScriptOptWidth = 300;
constexpr int32_t kScriptOptRow = 26;

// Holds the one form without owning it. If the form is destroyed, the pointer turns null and the
// next call makes a new one.
QPointer<TFormGUIScriptOpt>& ScriptOptSlot()
{
    static QPointer<TFormGUIScriptOpt> form;
    return form;
}

} // namespace

TFormGUIScriptOpt* FormGUIScriptOpt()
{
    return ScriptOptSlot().data();
}

TFormGUIScriptOpt::TFormGUIScriptOpt(QWidget* parent) : TForm(parent)
{
    SetCaption("Create scripted sequence");
    Position = vcl::poMainFormCenter;

    const std::pair<TMyRadButton*, const char*> modes[] = {
        {&RBFixed, "Fixed objects, fixed coordinates"},
        {&RBDynamic, "Fixed objects, dynamic coordinates"},
        {&RBVarFixed, "Variable objects, fixed coordinates"},
        {&RBVarDynamic, "Variable objects, dynamic coordinates"}};
    // The modes stand at 12, 38, 64 and 90; the later controls go on from the same running top, so
    // an added mode moves them down.
    int32_t top = 12;
    for (const auto& [button, caption] : modes) {
        button->SetText(caption);
        button->setGeometry(16, top, kScriptOptWidth - 32, 20);
        top += kScriptOptRow;
    }
    RBFixed.SetChecked(true);

    top += 10;
    CBCenter.SetText("Centering with plate solve");
    CBCenter.setGeometry(16, top, kScriptOptWidth - 32, 20);
    top += kScriptOptRow;
    CBSkipBelow.SetText("Skip objects below");
    CBSkipBelow.setGeometry(16, top, 150, 20);
    CBSkipBelow.OnClick = [this](vcl::TComponent*) { CBSkipBelowClick(); };
    EdAltitude.setGeometry(170, top - 2, 70, 24);
    SetUpNumEdit(EdAltitude, -90, 90, 5, 10, true, 0);
    EdAltitude.SetValue(10);
    LabAltitude.SetText("°  ");
    LabAltitude.setGeometry(244, top, 30, 20);

    top += kScriptOptRow + 16;
    ButOK.SetText("OK");
    ButOK.SetDefault(true);
    ButOK.ModalResult = vcl::mrOk;
    ButOK.setGeometry(kScriptOptWidth - 172, top, 78, 26);
    XMButton2.SetText("Cancel");
    XMButton2.Cancel = true;
    XMButton2.ModalResult = vcl::mrCancel;
    XMButton2.setGeometry(kScriptOptWidth - 88, top, 78, 26);
    setFixedSize(kScriptOptWidth, top + 26 + 10);
}

void TFormGUIScriptOpt::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormGUIScriptOpt::FormShow()
{
    // A table of no targets would be a script that does nothing.
    const bool hasTargets = TargetList != nullptr && TargetList->Count() > 0;
    RBFixed.setEnabled(hasTargets);
    RBDynamic.setEnabled(hasTargets);
    // A disabled button stays checked, and the form remembers the last choice, so a fixed mode
    // must be replaced here. A variable mode already chosen is kept.
    if (!hasTargets && (RBFixed.Checked() || RBDynamic.Checked())) RBVarFixed.SetChecked(true);
    EdAltitude.SetValue(GlobalOptions.Sequencer.TargetSkipAltitude);
    // Brings the edit's enabled state in line with the remembered check box.
    CBSkipBelowClick();
}

void TFormGUIScriptOpt::CBSkipBelowClick()
{
    EdAltitude.setEnabled(CBSkipBelow.Checked());
}

TTargetScriptChoice TFormGUIScriptOpt::Choice()
{
    TTargetScriptChoice choice;
    // Fixed is the fallback, chosen when none of the other three is checked.
    choice.Mode = RBDynamic.Checked()      ? tsmDynamic
                  : RBVarFixed.Checked()   ? tsmVarFixed
                  : RBVarDynamic.Checked() ? tsmVarDynamic
                                           : tsmFixed;
    choice.Center = CBCenter.Checked();
    choice.SkipBelow = CBSkipBelow.Checked();
    choice.MinAltitude = EdAltitude.GetIntValue();
    return choice;
}

bool TFormGUIScriptOpt::WriteTargetScript()
{
    // The limit is the target runner's too, kept also when no check is asked.
    GlobalOptions.Sequencer.TargetSkipAltitude = EdAltitude.GetIntValue();
    // Emptied first, so a failure cannot leave the script of an earlier run.
    Output.clear();
    if (TargetList == nullptr) return false;
    std::string unresolved;
    // The "ov::" is needed: inside the class the plain name means this method, which hides the
    // free function.
    if (ov::WriteTargetScript(*TargetList, Choice(), Resolve, Output, unresolved)) return true;
    // The box appears only when a target's coordinates were not found; other failures just answer
    // false.
    if (!unresolved.empty())
        vcl::ShowErrorBox("MPC database", "MPCOrb, cannot find coordinates for: " + unresolved);
    return false;
}

void CreateScriptedSequence(TFormGUITelescope& telescope)
{
    if (!ScriptOptSlot()) ScriptOptSlot() = vcl::CreateForm<TFormGUIScriptOpt>(nullptr);
    TFormGUIScriptOpt& form = *ScriptOptSlot();
    TTelescopeControl& engine = telescope.Engine();
    // List and resolver must be set before ShowModal, because FormShow counts the targets to
    // decide which modes are allowed.
    form.TargetList = &engine.TargetList;
    form.Resolve = [&engine](const std::string& name, double& raHours, double& dec) {
        return engine.ResolveTarget(name, raHours, dec);
    };
    // On Cancel the second part is not run, so neither the altitude limit nor Output changes.
    const bool written = form.ShowModal() == vcl::mrOk && form.WriteTargetScript();
    // The dialog outlives the telescope window; it keeps no hold on it.
    form.TargetList = nullptr;
    form.Resolve = {};
    // Leaves only after the loan is taken back, so Cancel and failure clear it too.
    if (!written) return;
    ShowScriptWindow(dynamic_cast<vcl::TCustomForm*>(FormGUIMain()), false);
    // Asked for after ShowScriptWindow, and the text is dropped if there is still no window.
    if (TFormScript* script = ScriptWindow()) script->SetSource(form.Output);
}

} // namespace ov
