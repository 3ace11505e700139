/*
 * Builds and runs the motion part of the preprocessing window: a choice of follow mode, one panel
 * for an angular rate with camera scales, and one for a pixel rate measured between two images. A
 * change by the user goes through OptionChanged(), which stores all controls in the shared
 * session; MotionSessionToControls() carries the session back. The Find, Calculate and "..."
 * buttons write their results into the number edits rather than into the session. Code that fills
 * controls without wanting that storing step sets syncing_ meanwhile.
 */
#include "preprocessing/fPreproc.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "atlas/IFormOptions.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/fGoto.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "imagefiles/FitsFiles.h"
#include "preprocessing/PreprocMotionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"

#include <algorithm>

namespace ov {

namespace {

QString MotionText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The kept motion controls: their names for the control-state store.
struct TMotionKeptEdit
{
    TNumEdit TFormPreproc::*Edit;
    const char* Name;
};
constexpr TMotionKeptEdit kMotionKeptEdits[] = {{&TFormPreproc::EdMm, "EdMm"},
                                                {&TFormPreproc::EdMa, "EdMa"},
                                                {&TFormPreproc::EdMotX, "EdMotX"},
                                                {&TFormPreproc::EdMotY, "EdMotY"}};

} // namespace

// Has to run after BuildOptionsPage(), which gives the align and active groups their first
// geometry and would otherwise undo the heights set here.
void TFormPreproc::BuildMotionPanels()
{
    // The align group grows downwards to hold the motion panels; the
    // "Active options" group below it gives up that room.
    GBAlign.setGeometry(GBAlign.x(), GBAlign.y(), GBAlign.width(), 328);
    const int32_t activeTop = GBAlign.y() + GBAlign.height() + 6;
    // The bottom edge stays at 534: with the align group at y 8, the top is 8 + 328 + 6 = 342 and
    // the height 192.
    GBActive.setGeometry(GBActive.x(), activeTop, GBActive.width(), 534 - activeTop);
    MemoOpt.setGeometry(10, 22, GBActive.width() - 20, GBActive.height() - 32);

    CBFollowMode.setGeometry(10, 190, 280, 24);
    RebuildFollowModes();

    PanFollowObs.setGeometry(4, 218, 292, 104);
    LabMm.SetText("Motion");
    LabMm.setGeometry(4, 4, 56, 20);
    EdMm.setGeometry(60, 2, 66, 22);
    LabMmUnit.SetText(MotionText("\u2033 / min"));
    LabMmUnit.setGeometry(130, 4, 48, 20);
    LabMa.SetText("Angle");
    LabMa.setGeometry(180, 4, 46, 20);
    EdMa.setGeometry(228, 2, 60, 22);
    LabScale.SetText("Pixel scale");
    LabScale.setGeometry(4, 30, 70, 20);
    EdSX.setGeometry(76, 28, 54, 22);
    EdSY.setGeometry(134, 28, 54, 22);
    LabSA.SetText("Angle");
    LabSA.setGeometry(192, 30, 36, 20);
    EdSA.setGeometry(228, 28, 48, 22);
    LabSADegree.SetText(MotionText("\u00b0"));
    LabSADegree.setGeometry(278, 30, 12, 20);
    LabObsName.setGeometry(4, 56, 220, 20);
    ButObsOpen.SetText("...");
    ButObsOpen.setGeometry(228, 54, 28, 22);
    ButMotFind.SetText("Find");
    ButMotFind.setGeometry(4, 78, 80, 24);
    CBMotFlipped.SetText("Images are flipped");
    CBMotFlipped.setGeometry(90, 80, 198, 20);

    // Both panels share one rectangle, so showing them together would put one over the other.
    PanFollowImg.setGeometry(PanFollowObs.geometry());
    LabImg1.setGeometry(4, 2, 284, 18);
    LabImg2.setGeometry(4, 20, 284, 18);
    LabMotPixel.SetText(MotionText("Motion  pixel / min"));
    LabMotPixel.setGeometry(4, 42, 200, 18);
    LabMotX.SetText("X");
    LabMotX.setGeometry(4, 66, 14, 20);
    EdMotX.setGeometry(20, 64, 80, 22);
    LabMotY.SetText("Y");
    LabMotY.setGeometry(106, 66, 14, 20);
    EdMotY.setGeometry(122, 64, 80, 22);
    ButMotCalc.SetText("Calculate");
    ButMotCalc.setGeometry(208, 62, 80, 26);

    // The arguments after the edit are minimum, maximum, step, default, whole-number flag and
    // decimals.
    SetUpNumEdit(EdMm, -1000, 1000, 0.5, 0, false, 1);
    SetUpNumEdit(EdMa, -1000, 1000, 0.5, 0, false, 1);
    SetUpNumEdit(EdSX, 0.01, 1000, 0.1, 1, false, 1);
    SetUpNumEdit(EdSY, 0.01, 1000, 0.1, 1, false, 1);
    SetUpNumEdit(EdSA, -360, 360, 0.1, 0, false, 1);
    SetUpNumEdit(EdMotX, -1000, 1000, 0.1, 0, false, 3);
    SetUpNumEdit(EdMotY, -1000, 1000, 0.1, 0, false, 3);
    for (TNumEdit* edit : {&EdMm, &EdMa, &EdSA, &EdMotX, &EdMotY})
        edit->SetValue(0);
    // The scales start at 1 because 0 lies below their minimum of 0.01.
    EdSX.SetValue(1);
    EdSY.SetValue(1);
    for (const TMotionKeptEdit& kept : kMotionKeptEdits) {
        (this->*kept.Edit).setObjectName(kept.Name);
        (this->*kept.Edit).Tag = AutosaveTag;
    }
    // The pixel scales and their angle get no autosave tag here; LoadObservatoryScales() fills
    // them from the observatory options.
    CBFollowMode.setObjectName("CBFollowMode");
    CBFollowMode.Tag = AutosaveTag;
    PanFollowObs.setVisible(false);
    PanFollowImg.setVisible(false);
}

void TFormPreproc::ConnectMotionHandlers()
{
    CBFollowMode.OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    for (TNumEdit* edit : {&EdMm, &EdMa, &EdSX, &EdSY, &EdSA, &EdMotX, &EdMotY})
        edit->OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    CBMotFlipped.OnClick = [this](vcl::TComponent*) { OptionChanged(); };
    ButMotFind.OnClick = [this](vcl::TComponent*) { ButMotFindClick(); };
    ButMotCalc.OnClick = [this](vcl::TComponent*) { ButMotCalcClick(); };
    ButObsOpen.OnClick = [this](vcl::TComponent*) { ButObsOpenClick(); };
}

void TFormPreproc::RebuildFollowModes()
{
    // Read the choice before ClearItems() discards it; a negative index becomes mode 0.
    const int32_t mode = std::clamp(CBFollowMode.ItemIndex(), 0, 2);
    const std::array<std::string, 3> names = FollowModeNames();
    // Putting back the former value, not false, lets this run inside a caller that has already set
    // the flag.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    CBFollowMode.ClearItems();
    for (const std::string& name : names)
        CBFollowMode.AddItem(MotionText(name));
    CBFollowMode.SetItemIndex(mode);
    syncing_ = wasSyncing;
}

// With syncing_ on, OptionChanged() returns at once, so the session receives these values only at
// the next ControlsToSession().
void TFormPreproc::LoadObservatoryScales()
{
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    const bool wasSyncing = syncing_;
    syncing_ = true;
    EdSX.SetValue(site.CCDScaleX);
    EdSY.SetValue(site.CCDScaleY);
    EdSA.SetValue(site.CCDAngle);
    syncing_ = wasSyncing;
    ShowObservatory(site.Origin);
}

void TFormPreproc::ShowObservatory(const std::string& name)
{
    LabObsName.SetText(MotionText(Translate("Observatory") + ": " + name));
    // The label must take its new width before the button is placed: at x 4 and 150 wide, it puts
    // the button at 158.
    LabObsName.adjustSize();
    ButObsOpen.move(LabObsName.x() + LabObsName.width() + 4, ButObsOpen.y());
}

void TFormPreproc::MotionControlsToSession()
{
    TPreprocSession& s = PreprocSession();
    s.CBFollowMode = std::clamp(CBFollowMode.ItemIndex(), 0, 2);
    s.EdMm = EdMm.GetValue();
    s.EdMa = EdMa.GetValue();
    s.EdSX = EdSX.GetValue();
    s.EdSY = EdSY.GetValue();
    s.EdSA = EdSA.GetValue();
    s.EdMotX = EdMotX.GetValue();
    s.EdMotY = EdMotY.GetValue();
    s.CBMotFlipped = CBMotFlipped.Checked();
}

// Sets no guard of its own, so the caller must have syncing_ on, as OptionsToControls() does.
// Otherwise a change handler could copy edits not yet filled over the session being read.
void TFormPreproc::MotionSessionToControls()
{
    const TPreprocSession& s = PreprocSession();
    CBFollowMode.SetIndexClamped(s.CBFollowMode);
    EdMm.SetValue(s.EdMm);
    EdMa.SetValue(s.EdMa);
    EdSX.SetValue(s.EdSX);
    EdSY.SetValue(s.EdSY);
    EdSA.SetValue(s.EdSA);
    EdMotX.SetValue(s.EdMotX);
    EdMotY.SetValue(s.EdMotY);
    CBMotFlipped.SetChecked(s.CBMotFlipped);
}

void TFormPreproc::UpdateMotionPanels()
{
    const TMotionPanels panels =
        MotionPanels(CBMinorPn.Checked(), std::clamp(CBFollowMode.ItemIndex(), 0, 2));
    PanFollowImg.setVisible(panels.Images);
    PanFollowObs.setVisible(panels.Rate);
    // These sit on the rate panel but follow their own flag, so the rate can show without the
    // scales.
    for (QWidget* control : std::initializer_list<QWidget*>{&LabScale, &EdSX, &EdSY, &LabSA, &EdSA,
                                                            &LabSADegree, &LabObsName, &ButObsOpen})
        control->setVisible(panels.Scales);
    CBMotFlipped.setVisible(panels.Flipped);
}

void TFormPreproc::PrepareMotionCalc()
{
    LabImg1.SetText({});
    LabImg2.SetText({});
    ButMotCalc.SetEnabled(true);
    if (CountImageWindows() < 2) {
        LabImg2.SetText(MotionText(Translate("Two images are required for this operation")));
        ButMotCalc.SetEnabled(false);
    }
}

void TFormPreproc::ButMotCalcClick()
{
    // Checked again on each click, since image windows may have been closed after the button was
    // enabled.
    PrepareMotionCalc();
    if (!ButMotCalc.Enabled() || OVMasterImages == nullptr) return;
    const TTwoImageMotion motion = MeasureTwoImageMotion(*OVMasterImages);
    LabImg1.SetText(MotionText(motion.Label1));
    LabImg2.SetText(MotionText(motion.Label2));
    // The labels are already set at this point, so their text shows even without a result, while
    // the edits keep their former rates.
    if (!motion.Found) return;
    EdMotX.SetValue(motion.RateX);
    EdMotY.SetValue(motion.RateY);
}

void TFormPreproc::ButMotFindClick()
{
    const std::vector<std::string>& images = PreprocSession().Lists[kListImages];
    PreprocImageName() = PreprocSession().ListItem(kListImages, 0);
    const vcl::TModalResult result = ShowGotoDialog(this, 0.0, 0.0);
    TFormGoto* dialog = FormGoto();
    if (dialog == nullptr) return;
    // Done before the result is tested, so a changed observatory is taken over even when the
    // dialog is cancelled.
    if (dialog->ObservatoryChanged) LoadObservatoryScales();
    // The body of this showing's find: the dialog finds again whenever it is
    // shown, while the program-wide last body may be an earlier session's.
    const int32_t index = dialog->MinorPlanetIndex;
    if ((result != vcl::mrOk && result != vcl::mrIgnore) || index < 0) return;
    const double minutes =
        MotionFindSpanMinutes(images, [](const std::string& entry) { return FitsFileJD(entry); });
    double rate = 0.0, angle = 0.0;
    // A failed calculation leaves the former rate and angle in the edits.
    if (!OrbitMotion(GlobalMinorPlanets, index, dialog->GetJulianDate(), minutes, rate, angle)) return;
    EdMm.SetValue(rate);
    EdMa.SetValue(angle);
}

// Takes the scales from a chosen file into the edits and assigns nothing to
// GlobalOptions.Observatory. Unlike LoadObservatoryScales() it leaves syncing_ alone, so the
// change handlers can store the values.
void TFormPreproc::ButObsOpenClick()
{
    IFormOptions* options = vcl::FindForm<IFormOptions>();
    if (options == nullptr) return;
    TObservatoryOptions record;
    if (!options->LoadObservatoryFile(record, false)) return;
    EdSX.SetValue(record.CCDScaleX);
    EdSY.SetValue(record.CCDScaleY);
    EdSA.SetValue(record.CCDAngle);
    ShowObservatory(record.Origin);
}

} // namespace ov
