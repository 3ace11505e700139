/*
 * Collects the centre, region, image properties and search settings for a plate solve and hands
 * them out through Values. Each showing goes through PrepareShow, which loads the stored options
 * the first time and resolves the centre text every time. Edits pass through ParameterChanged,
 * which offers saving and refreshes the tints, once ready_ is set. Numbers changed by their limits
 * are noted in limitNotes_, either when an edit loses the focus or on OK, and OK closes the dialog
 * only when there is no note left to tell. Options files are read and written through a separate
 * options object, so the global options stay as they are.
 */
#include "astrometry/fFindCenter.h"

#include "app/HelpTopics.h"
#include "astrometry/FindCenterParameters.h"
#include "astrometry/fFovCalc.h"
#include "atlas/CentreLookup.h"
#include "base/Colors.h"
#include "base/ParallelFor.h"
#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/NumEditLogic.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov {

namespace {

QString FindCenterText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

// The limits, step and decimals go in before the value, so that the value is set under them.
void SetupFindCenterEdit(TNumEdit& edit, TFindCenterRange range, double value, double step, int32_t decimals,
                         bool integer)
{
    edit.MinValue = range.Min;
    edit.MaxValue = range.Max;
    edit.Increment = step;
    edit.AlwaysInteger = integer;
    edit.SetDecimals(decimals);
    edit.SetValue(value);
}

TColor FindCenterTintColor(TFindCenterTint tint)
{
    switch (tint) {
    case TFindCenterTint::Yellow:
        return YellowTintColor();
    case TFindCenterTint::Red:
        return RedTintColor();
    default:
        return vcl::clWindow;
    }
}

// What the limits of Edit made of the number typed in it, in words, or
// empty when they left it alone (or nothing readable was typed).
std::string FindCenterLimitNote(TNumEdit& edit, const QString& name)
{
    const std::string text = edit.Text().trimmed().toStdString();
    double typed = 0.0;
    // Text that does not read as a number gives no note.
    if (!ReadNumEditText(text, typed)) return {};
    // CheckRange comes first because InRange takes no argument and reports on the number just
    // checked. With 8 processors, 12 typed for the cores gives a used value of 8, and the note
    // says 12 is above the largest value allowed, 8.
    const double used = edit.CheckRange(typed);
    if (edit.InRange()) return {};
    const std::string bound = vcl::Format("%g", {used});
    return name.toStdString() + ": " + text + " " +
           Translate(typed < used ? "is below the smallest value allowed,"
                                  : "is above the largest value allowed,") +
           " " + bound + "; " + Translate("it was set to") + " " + bound + ".";
}

} // namespace

TFormFindCenter::TFormFindCenter(QWidget* parent) : TForm(parent)
{
    const std::string caption = Translate("Plate solve");
    // A translated caption keeps the English term in brackets; an untranslated one is not doubled.
    setWindowTitle(QString::fromStdString(caption == "Plate solve" ? caption : caption + " (plate solve)"));
    setFixedSize(470, 400);

    CBObject.setGeometry(12, 12, 240, 26);
    LabCoords.setGeometry(12, 42, 440, 20);
    ButCurrent.SetText(FindCenterText("Get from image"));
    ButCurrent.setGeometry(260, 12, 130, 26);

    LabSize.SetText(FindCenterText("Search region (°)"));
    LabSize.setGeometry(12, 72, 130, 22);
    SetupFindCenterEdit(EdSizeRA, kSizeRARange, 3.0, 1.0, 1, false);
    EdSizeRA.setGeometry(150, 70, 70, 24);
    SetupFindCenterEdit(EdSizeDe, kSizeDeRange, 3.0, 1.0, 1, false);
    EdSizeDe.setGeometry(226, 70, 70, 24);
    const std::pair<vcl::TButton*, const char*> sizes[] = {
        {&ButSize3, " 3°"}, {&ButSize10, " 10°"}, {&ButSize30, " 30°"}, {&ButSize60, " 90°"}};
    // Four buttons 38 wide at a pitch of 40 start at 302, 342, 382 and 422; the last ends at 460,
    // inside the form's width of 470.
    int32_t x = 302;
    for (const auto& [button, text] : sizes) {
        button->SetText(QString::fromUtf8(text));
        button->setGeometry(x, 70, 38, 24);
        x += 40;
    }

    LabField.SetText(FindCenterText("Field (arcmin)"));
    LabField.setGeometry(12, 106, 130, 22);
    SetupFindCenterEdit(EdFieldX, kFieldXRange, 15.0, 0.1, 1, false);
    EdFieldX.setGeometry(150, 104, 80, 24);
    LabError.SetText("+-  %");
    LabError.setGeometry(236, 106, 40, 22);
    SetupFindCenterEdit(EdErrorPerc, kErrorPercRange, 2.0, 2.0, 0, false);
    EdErrorPerc.setGeometry(276, 104, 60, 24);
    ButSetLast.setGeometry(342, 104, 116, 24);
    ButEstimate.SetText(" " + FindCenterText("Estimate") + " ...");
    ButEstimate.setGeometry(342, 132, 116, 24);
    // The order matters: the item index is what Values returns as FlippedMode and what LoadOptions
    // sets, and the two tints below go by index as well.
    for (const char* item : {"Not flipped", "Flipped", "Unknown"})
        CBFlippedMode.AddItem(FindCenterText(item));
    CBFlippedMode.setItemData(1, vcl::ToQColor(YellowTintColor()), Qt::BackgroundRole);
    CBFlippedMode.setItemData(2, vcl::ToQColor(RedTintColor()), Qt::BackgroundRole);
    CBFlippedMode.SetItemIndex(0);
    CBFlippedMode.setGeometry(150, 132, 186, 24);

    GBOptions.SetText(FindCenterText("Options"));
    GBOptions.setGeometry(12, 166, 446, 150);
    // Lets eventFilter see mouse presses on the group box, which is how the hidden CBManualStars
    // gets shown.
    GBOptions.installEventFilter(this);
    LabMinStars.SetText(FindCenterText("Minimum stars"));
    LabMinStars.setGeometry(10, 24, 130, 22);
    SetupFindCenterEdit(EdMinStars, kMinStarsRange, 5.0, 1.0, 0, true);
    EdMinStars.setGeometry(140, 22, 70, 24);
    LabCores.SetText(FindCenterText("CPU cores"));
    LabCores.setGeometry(230, 24, 120, 22);
    SetupFindCenterEdit(EdCores, kCoresRange, 2.0, 1.0, 0, true);
    EdCores.setGeometry(360, 22, 70, 24);
    LabMaxRot.SetText(FindCenterText("Maximum rotation (°)"));
    LabMaxRot.setGeometry(10, 56, 130, 22);
    SetupFindCenterEdit(EdMaxRot, kMaxRotRange, 180.0, 5.0, 0, true);
    EdMaxRot.setGeometry(140, 54, 70, 24);
    LabPixelRatio.SetText(FindCenterText("Pixel ratio"));
    LabPixelRatio.setGeometry(230, 56, 120, 22);
    SetupFindCenterEdit(EdPixelRatio, kPixelRatioRange, 1.0, 0.01, 2, false);
    EdPixelRatio.setGeometry(360, 54, 70, 24);
    CBMeridian.SetText(FindCenterText("Allow meridian flips"));
    CBMeridian.setGeometry(10, 88, 200, 22);
    CBMeridian.SetEnabled(false);
    CBManualStars.SetText(FindCenterText("Reference stars: Manual"));
    CBManualStars.setGeometry(230, 88, 200, 22);
    CBManualStars.SetVisible(false);

    ButSaveParams.SetText(FindCenterText("Save parameters"));
    ButSaveParams.setGeometry(12, 326, 150, 26);
    ButSaveFile.SetText(FindCenterText("Save"));
    ButSaveFile.setGeometry(170, 326, 80, 26);
    ButOpenFile.SetText(FindCenterText("Open"));
    ButOpenFile.setGeometry(256, 326, 80, 26);
    // Unlike Cancel, this button has no ModalResult, since ButOkClick must be able to keep the
    // dialog open.
    ButOk.SetText("OK");
    ButOk.setGeometry(198, 364, 80, 28);
    ButOk.SetDefault(true);
    ButCancel.SetText(FindCenterText("Cancel"));
    ButCancel.setGeometry(286, 364, 80, 28);
    ButCancel.ModalResult = vcl::mrCancel;
    ButCancel.Cancel = true;
    ButHelp.SetText(FindCenterText("Help"));
    ButHelp.setGeometry(374, 364, 80, 28);

    LastField = GlobalOptions.PlateSolve.FieldX;

    // The text is turned to upper case while it is typed. Replacing it moves the cursor, so the
    // position is saved and put back; without that, typing in the middle would jump to the end.
    // Text already in upper case is not set again, so the replacement cannot repeat itself.
    CBObject.OnChange = [this](vcl::TComponent*) {
        const QString text = CBObject.currentText();
        const QString upper = text.toUpper();
        if (upper != text) {
            QLineEdit* line = CBObject.lineEdit();
            const int position = line != nullptr ? line->cursorPosition() : 0;
            CBObject.setEditText(upper);
            if (line != nullptr) line->setCursorPosition(position);
        }
        ResolveObject();
    };
    for (TNumEdit* edit : {&EdFieldX, &EdErrorPerc})
        edit->OnChange = [this](vcl::TComponent*) {
            ParameterChanged();
            // Before the dialog is visible, UpdateLastFieldButton alone decides whether this
            // button is enabled.
            if (ready_ && isVisible()) ButSetLast.SetEnabled(true);
        };
    for (TNumEdit* edit : {&EdMaxRot, &EdPixelRatio})
        edit->OnChange = [this](vcl::TComponent*) { ParameterChanged(); };
    // The minimum of stars only affects a tint. It does not enable ButSaveParams, and LoadOptions
    // does not write this edit.
    EdMinStars.OnChange = [this](vcl::TComponent*) { UpdateTints(); };
    // The cores have no tint, so enabling the save button is enough here.
    EdCores.OnChange = [this](vcl::TComponent*) {
        if (ready_) ButSaveParams.SetEnabled(true);
    };
    CBFlippedMode.OnChange = [this](vcl::TComponent*) { ParameterChanged(); };
    CBMeridian.OnClick = [this](vcl::TComponent*) { ParameterChanged(); };
    ButSize3.OnClick = [this](vcl::TComponent*) { SetSizes(3.0); };
    ButSize10.OnClick = [this](vcl::TComponent*) { SetSizes(10.0); };
    ButSize30.OnClick = [this](vcl::TComponent*) { SetSizes(30.0); };
    ButSize60.OnClick = [this](vcl::TComponent*) { SetSizes(90.0); };
    ButSetLast.OnClick = [this](vcl::TComponent*) { ButSetLastClick(); };
    ButEstimate.OnClick = [this](vcl::TComponent*) { ButEstimateClick(); };
    ButCurrent.OnClick = [this](vcl::TComponent*) { ButCurrentClick(); };
    ButSaveParams.OnClick = [this](vcl::TComponent*) { ButSaveParamsClick(); };
    ButSaveFile.OnClick = [this](vcl::TComponent*) { ButSaveFileClick(); };
    ButOpenFile.OnClick = [this](vcl::TComponent*) { ButOpenFileClick(); };
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kHelpTopic); };
    // A number the limits change is said, not taken silently: what a focus
    // change rewrote is kept until OK tells it. The box is rewritten here
    // whatever changed its text (a Delete key or a paste types nothing the
    // edit counts), so that OK finds nothing more to say about it.
    for (const auto& [edit, name] : LimitedEdits())
        edit->OnExit = [this, edit, name](vcl::TComponent*) {
            // The handler holds its own copies of the edit pointer and the name, because the list
            // from LimitedEdits is gone once the loop ends.
            const std::string note = FindCenterLimitNote(*edit, name);
            if (note.empty()) return;
            limitNotes_.push_back(note);
            edit->SetValue(edit->GetValue());
        };
    ready_ = true;
    // Called directly and not through ParameterChanged, which would enable ButSaveParams before
    // anything has changed.
    UpdateTints();
}

TFindCenterValues TFormFindCenter::Values() const
{
    // The method is const, but the number edits are read through getters that need a non-const
    // object; the cast is for reading only.
    auto& self = const_cast<TFormFindCenter&>(*this);
    TFindCenterValues v;
    v.FieldX = self.EdFieldX.GetValue();
    v.ErrorPerc = self.EdErrorPerc.GetValue();
    v.MaxRot = self.EdMaxRot.GetValue();
    v.PixelRatio = self.EdPixelRatio.GetValue();
    v.FlippedMode = CBFlippedMode.ItemIndex();
    // A tick counts only while the box is enabled. UpdateTints disables the box by the maximum
    // rotation and leaves the tick in place, so the tick alone is not enough.
    v.Meridian = CBMeridian.Checked() && CBMeridian.isEnabled();
    v.SizeRA = self.EdSizeRA.GetValue();
    v.SizeDe = self.EdSizeDe.GetValue();
    v.MinStars = self.EdMinStars.GetValue();
    v.Cores = self.EdCores.GetIntValue();
    v.ManualStars = CBManualStars.Checked();
    return v;
}

std::string TFormFindCenter::ParametersText() const
{
    // The ov:: is needed because the member of the same name hides the free function; LoadOptions
    // and SaveOptions do the same.
    return ov::ParametersText(Values(), CentreRA, CentreDec, Translate("Flipped"));
}

// PrepareShow has to run first: its ResolveObject writes CentreRA and CentreDec from the text in
// the box and would overwrite the centre given here.
void TFormFindCenter::SetCentre(double ra, double dec)
{
    PrepareShow();
    CentreRA = ra;
    CentreDec = dec;
}

void TFormFindCenter::FormShow()
{
    PrepareShow();
}

// Lists every number edit of the dialog, so a new one must be added here for its limits to be
// reported. The names come from the labels, which must have their texts before the constructor
// calls this. The tolerance gets a name of its own because its label is only a sign, and the two
// sizes share a label and are told apart by RA and Dec.
std::vector<std::pair<TNumEdit*, QString>> TFormFindCenter::LimitedEdits()
{
    return {{&EdFieldX, LabField.Text()},        {&EdErrorPerc, FindCenterText("Tolerance (%)")},
            {&EdSizeRA, LabSize.Text() + " RA"}, {&EdSizeDe, LabSize.Text() + " Dec"},
            {&EdMinStars, LabMinStars.Text()},   {&EdCores, LabCores.Text()},
            {&EdMaxRot, LabMaxRot.Text()},       {&EdPixelRatio, LabPixelRatio.Text()}};
}

void TFormFindCenter::PrepareShow()
{
    // Notes left from an earlier showing, for example one that was cancelled, must not hold up
    // this one.
    limitNotes_.clear();
    if (!WasShown) {
        WasShown = true;
        // The limit is set before the options are loaded, so the stored number of cores meets the
        // real one. It is at least 1, even if the processor count comes back as 0.
        EdCores.MaxValue = std::max(ProcessorCount(), 1);
        LoadOptions(GlobalOptions.PlateSolve);
        const QString name = QString::fromStdString(GlobalOptions.PlateSolve.SearchName);
        if (CBObject.findText(name) < 0) CBObject.AddItem(name);
        CBObject.setEditText(name);
        // This follows LoadOptions because a change handler run during the load would enable the
        // button, and values just loaded need no saving.
        ButSaveParams.SetEnabled(false);
    }
    ResolveObject();
    TAstroDocument* document = ActiveDocument();
    // The null test comes first, so without an active document nothing is asked and the button for
    // the image's coordinates is hidden.
    const bool hasTarget = document != nullptr && document->GetTargetCoordinates(ImageRA, ImageDec);
    ButCurrent.SetVisible(hasTarget);
    UpdateLastFieldButton();
}

void TFormFindCenter::LoadOptions(const TPlateSolveOptions& options)
{
    // Starts from the present control values, then lets the options replace theirs. The region
    // sizes, the minimum of stars and the manual mark are not written back, so they stay as the
    // user left them.
    TFindCenterValues v = Values();
    ov::LoadOptions(options, v, std::max(ProcessorCount(), 1));
    EdFieldX.SetValue(v.FieldX);
    EdErrorPerc.SetValue(v.ErrorPerc);
    EdMaxRot.SetValue(v.MaxRot);
    EdPixelRatio.SetValue(v.PixelRatio);
    CBFlippedMode.SetItemIndex(v.FlippedMode);
    CBMeridian.SetChecked(v.Meridian);
    EdCores.SetValue(v.Cores);
    UpdateTints();
}

void TFormFindCenter::SaveOptions(TPlateSolveOptions& options) const
{
    ov::SaveOptions(Values(), options);
}

// When the text cannot be resolved, CentreRA, CentreDec and the label keep the last centre found,
// and the label turns grey to show that it does not belong to the text.
void TFormFindCenter::ResolveObject()
{
    const TCentreLookup found = ResolveCentreText(CBObject.currentText().toStdString());
    if (found.Found) {
        CentreRA = found.RA;
        CentreDec = found.Dec;
        LabCoords.SetText(QString::fromStdString(CentreLabelText(found)));
        vcl::SetControlFontColor(LabCoords, vcl::clWindowText);
    } else {
        vcl::SetControlFontColor(LabCoords, vcl::clGrayText);
    }
}

void TFormFindCenter::UpdateLastFieldButton()
{
    ButSetLast.SetText(QString::fromStdString(LastFieldCaption(LastField)));
    ButSetLast.SetEnabled(
        LastFieldButtonEnabled(EdFieldX.Text().toStdString(), EdErrorPerc.GetValue(), LastField));
}

void TFormFindCenter::ParameterChanged()
{
    if (!ready_) return;
    ButSaveParams.SetEnabled(true);
    UpdateTints();
}

// Has no ready_ test, so the constructor can call it directly. The tint of the minimum stars
// depends on the tolerance as well, so a change of either must come through here. It also enables
// the meridian flip box according to the maximum rotation.
void TFormFindCenter::UpdateTints()
{
    const double percent = EdErrorPerc.GetValue();
    vcl::SetControlColor(EdErrorPerc, FindCenterTintColor(ErrorPercTint(percent)));
    vcl::SetControlColor(EdPixelRatio, FindCenterTintColor(PixelRatioTint(EdPixelRatio.GetValue())));
    vcl::SetControlColor(EdMinStars, FindCenterTintColor(MinStarsTint(EdMinStars.GetIntValue(), percent)));
    CBMeridian.SetEnabled(MeridianFlipAllowed(EdMaxRot.GetValue()));
}

void TFormFindCenter::SetSizes(double degrees)
{
    EdSizeRA.SetValue(degrees);
    EdSizeDe.SetValue(degrees);
}

void TFormFindCenter::ButSetLastClick()
{
    EdFieldX.SetValue(RoundFieldSize(LastField));
    EdErrorPerc.SetValue(2.0);
    // This comes last, because the changes above go through a handler that enables the button
    // again.
    ButSetLast.SetEnabled(false);
}

void TFormFindCenter::ButOkClick()
{
    // Values still as typed (the focus never left them) are limited here.
    for (const auto& [edit, name] : LimitedEdits()) {
        const std::string note = FindCenterLimitNote(*edit, name);
        // An edit already rewritten when it lost the focus gives no second note here; its first
        // one is still in limitNotes_.
        if (note.empty()) continue;
        limitNotes_.push_back(note);
        edit->SetValue(edit->GetValue());
    }
    if (!limitNotes_.empty()) {
        // The dialog stays, showing what will be used.
        std::string text;
        for (const std::string& note : limitNotes_)
            text += note + "\r";
        // Clearing the notes lets the next OK go through, unless a number is out of its limits
        // again.
        limitNotes_.clear();
        vcl::ShowInfoBox(Translate("Plate solve"),
                         text + "\r" + Translate("Please check the values and press OK again."));
        return;
    }
    // Reached only when no limit changed anything, so what is stored is what the user has seen.
    GlobalOptions.PlateSolve.CPUCores = EdCores.GetIntValue();
    const QString text = CBObject.currentText();
    GlobalOptions.PlateSolve.SearchName = text.toStdString();
    // Empty text and text already listed are not added, so the list gains no blank or repeated
    // entry.
    if (!text.isEmpty() && CBObject.findText(text) < 0) {
        CBObject.AddItem(text);
        CBObject.setEditText(text);
    }
    TelescopeShowCalibration();
    SetModalResult(vcl::mrOk);
}

void TFormFindCenter::ButSaveParamsClick()
{
    SaveOptions(GlobalOptions.PlateSolve);
    ButSaveParams.SetEnabled(false);
    TelescopeShowCalibration();
}

void TFormFindCenter::ButSaveFileClick()
{
    SaveDialog.Filter = kPlateSolveFileFilter;
    SaveDialog.DefaultExt = "txt";
    SaveDialog.OverwritePrompt = true;
    SaveDialog.InitialDir = GlobalOptions.PlateSolveDir();
    if (!vcl::UiServices().SaveFileDialog(SaveDialog)) return;
    // A separate options object takes the control values for the file, so saving to a file does
    // not change the global options.
    TPlateSolveOptions fresh;
    SaveOptions(fresh);
    if (!SavePlateSolveFile(SaveDialog.FileName, fresh)) vcl::ShowWriteErrorBox();
}

void TFormFindCenter::ButOpenFileClick()
{
    OpenDialog.Filter = kPlateSolveFileFilter;
    OpenDialog.DefaultExt = "txt";
    OpenDialog.InitialDir = GlobalOptions.PlateSolveDir();
    if (!vcl::UiServices().OpenFileDialog(OpenDialog)) return;
    TPlateSolveOptions fresh;
    // Reading goes into a separate object, and a failure returns before LoadOptions, so the
    // controls keep their values.
    if (!ReadPlateSolveFile(OpenDialog.FileName, fresh)) {
        vcl::ShowErrorBox("ERROR", Translate("Cannot read file") + " " + OpenDialog.FileName);
        return;
    }
    // The values read go only into the controls; ButSaveParamsClick is what puts them into the
    // global options.
    LoadOptions(fresh);
}

// Anything but OK in the calculator leaves the field and tolerance alone. OK takes its field size
// with a tolerance of 20 percent, ten times that of ButSetLastClick: 60 arcmin then stands for 48
// to 72.
void TFormFindCenter::ButEstimateClick()
{
    std::unique_ptr<TFormFovCalc> calculator(vcl::CreateForm<TFormFovCalc>(this));
    calculator->CenterOnForm(this);
    if (calculator->ShowModal() != vcl::mrOk) return;
    EdFieldX.SetValue(calculator->FieldArcmin());
    EdErrorPerc.SetValue(20.0);
}

void TFormFindCenter::ButCurrentClick()
{
    TAstroDocument* document = ActiveDocument();
    // The coordinates are asked for again at the click, so the document active now counts and not
    // the one seen by PrepareShow.
    if (document == nullptr || !document->GetTargetCoordinates(ImageRA, ImageDec)) return;
    CBObject.setEditText(QString::fromStdString(ImageCentreText(ImageRA, ImageDec)));
    // Resolved explicitly, so the centre does not depend on the box reporting a text set by code.
    ResolveObject();
}

bool TFormFindCenter::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for mouse events. The press is
    // still passed on to the base class, and the box stays visible once shown.
    if (watched == &GBOptions && event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier))
        CBManualStars.SetVisible(true);
    return TForm::eventFilter(watched, event);
}

// Registers this form as the one made for IFormFindCenter, so the commands need only the
// interface.
void InstallFormFindCenter()
{
    InstallDialogFactory<IFormFindCenter, TFormFindCenter>();
}

} // namespace ov
