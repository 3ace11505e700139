/*
 * Runs the astrometry dialog as a view of the calibration it owns. SetDocument and Solve copy the
 * control values into the calibration, let it work, and have ShowState write the results back.
 * While ready_ is false the change handlers do nothing, which keeps values set by the code from
 * starting a new solution. A document must be set before the dialog is shown modally. OK ends with
 * Close(true), and any other way out reaches Close(false) in FormClose.
 */
#include "astrometry/fAstrom.h"

#include "astrometry/AstrometryFile.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kAstrometryHelpContext = 420;

QString AstromText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Puts line breaks only between the lines, so no empty line follows the last one, and an empty
// list gives an empty text.
QString AstromLines(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list.push_back(AstromText(line));
    return list.join('\n');
}

// The colour halfway between the window and button-face colours.
vcl::TColor HalfwayWindowColor()
{
    const vcl::TColor a = vcl::SysColor(vcl::clWindow);
    const vcl::TColor b = vcl::SysColor(vcl::clBtnFace);
    vcl::TColor mixed = 0;
    // Averages the three colour bytes one at a time, so no carry runs from one into the next. For
    // example, 0xFF and 0xF0 give (255 + 240) / 2 = 247, which is 0xF7.
    for (int32_t shift = 0; shift < 24; shift += 8)
        mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return mixed;
}

} // namespace

TFormAstrom::TFormAstrom(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Astrometry");
    HelpContext = kAstrometryHelpContext;

    LabelTot.setGeometry(12, 10, 220, 18);
    LabelRef.setGeometry(12, 30, 220, 18);
    // "Automatic" ends before the Center plate group.
    LabOC.setGeometry(12, 56, 54, 18);
    SetUpNumEdit(EdOC, 0, 1000, 0.05, 0, false, 1);
    EdOC.setGeometry(68, 52, 72, 24);
    CBAutoOC.SetText("Automatic");
    CBAutoOC.setGeometry(146, 54, 94, 20);
    CBSIP.SetText("Optical distortions");
    CBSIP.setGeometry(12, 82, 220, 20);
    MemoOC.setGeometry(12, 108, 220, 170);
    MemoOC.setReadOnly(true);

    // The right column's edits are as wide as the widest sky position
    // needs in the dialog's font, and the column and the dialog with them.
    const int32_t edit = std::max({96, EdRA.WidthToShow("359.999999"), EdDE.WidthToShow("-89.999999")});
    // Two edits, margins of 10 on both sides and a gap of 8 between them. With the minimum edit
    // width of 96 the column is 220 wide, and the second edit starts at 96 + 18 = 114.
    const int32_t column = 2 * edit + 28;
    GroupCenter.SetText("Center plate");
    GroupCenter.setGeometry(244, 8, column, 56);
    // The centre edits get no change handler here, so a typed centre takes effect at the next
    // Solve or SetDocument.
    for (TNumEdit* center : {&EdCX, &EdCY}) {
        SetUpNumEdit(*center, -10, 10, 0.1, 0.5, false, 1);
        center->SetValue(0.5);
    }
    EdCX.setGeometry(10, 22, edit, 24);
    EdCY.setGeometry(edit + 18, 22, edit, 24);

    GroupConvert.SetText("X,Y <-> R.A. DEC.");
    GroupConvert.setGeometry(244, 70, column, 86);
    SetUpNumEdit(EdX, -1e6, 1e6, 1, 0, false, 2);
    SetUpNumEdit(EdY, -1e6, 1e6, 1, 0, false, 2);
    SetUpNumEdit(EdRA, 0, 360, 0.001, 0, false, 6);
    SetUpNumEdit(EdDE, -90, 90, 0.001, 0, false, 6);
    EdX.setGeometry(10, 22, edit, 24);
    EdY.setGeometry(edit + 18, 22, edit, 24);
    EdRA.setGeometry(10, 52, edit, 24);
    EdDE.setGeometry(edit + 18, 52, edit, 24);

    MemoPol.setGeometry(244, 162, column, 116);
    MemoPol.setReadOnly(true);
    // Open and Save share the column with a gap of 8. For a column of 220 each is 106 wide, Open
    // ends at 350 and Save starts at 358.
    const int32_t half = (column - 8) / 2;
    ButOpen.SetText("Open");
    ButOpen.setGeometry(244, 284, half, 26);
    ButSave.SetText("Save");
    ButSave.setGeometry(244 + column - half, 284, half, 26);
    PlaceDialogButtons(*this, ButOk, ButCancel, ButHelp, 320, 244 + column + 12);

    EdOC.OnChange = [this](vcl::TComponent*) { EdOCChange(); };
    CBAutoOC.OnClick = [this](vcl::TComponent*) { CBAutoOCClick(); };
    CBSIP.OnClick = [this](vcl::TComponent*) {
        if (!ready_ || !CBSIP.hasFocus()) return;
        Solve();
    };
    EdX.OnChange = [this](vcl::TComponent*) { PixelChange(EdX); };
    EdY.OnChange = [this](vcl::TComponent*) { PixelChange(EdY); };
    EdRA.OnChange = [this](vcl::TComponent*) { SkyChange(EdRA); };
    EdDE.OnChange = [this](vcl::TComponent*) { SkyChange(EdDE); };
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    // The limit is taken from the edit once more because EdOCChange skips some changes.
    // Close(true) has to come before the modal result, since FormClose takes back a calibration
    // that is still active.
    ButOk.OnClick = [this](vcl::TComponent*) {
        calibration_.OCLimit = EdOC.GetValue();
        calibration_.Close(true);
        SetModalResult(vcl::mrOk);
    };
}

void TFormAstrom::FormCreate()
{
    QKLang1.TranslateOwner();
    // Composed after TranslateOwner from two separately translated words, so the general
    // translation pass cannot replace the result.
    LabOC.SetText(AstromText(Translate("O-C") + " ") + AstromText(Translate("Max")).toLower());
    EdOC.SetValue(calibration_.OCLimit);
    PrepareLook(true, true);
}

// The window is kept between uses, so the check boxes and the plate centre carry over from the
// previous document. They are copied first, so that the calibration has them when it receives the
// new one.
void TFormAstrom::SetDocument(TAstroDocument* document)
{
    ready_ = false;
    calibration_.AutoLimit = CBAutoOC.Checked();
    calibration_.Distortions = CBSIP.Checked();
    calibration_.CenterX = EdCX.GetValue();
    calibration_.CenterY = EdCY.GetValue();
    calibration_.OCLimit = EdOC.GetValue();
    calibration_.SetDocument(document);
    ShowState();
}

void TFormAstrom::Solve()
{
    calibration_.AutoLimit = CBAutoOC.Checked();
    calibration_.Distortions = CBSIP.Checked();
    calibration_.CenterX = EdCX.GetValue();
    calibration_.CenterY = EdCY.GetValue();
    calibration_.OCLimit = EdOC.GetValue();
    calibration_.Solve();
    ShowState();
}

// Writes the calibration into the controls with ready_ lowered, since setting an edit can fire its
// change handler. The check boxes' states and the plate centre are not written, because for these
// the controls are the source.
void TFormAstrom::ShowState()
{
    ready_ = false;
    const TAstrometricCalibration& c = calibration_;
    LabelTot.SetText(AstromText(c.TotalLabel));
    LabelRef.SetText(AstromText(c.ReferenceLabel));
    // An edit with the focus is left alone, otherwise the text would be rewritten under the user's
    // cursor while typing.
    if (!EdOC.hasFocus()) EdOC.SetValue(c.OCLimit);
    EdOC.SetEnabled(c.OCEnabled);
    ButOk.SetEnabled(c.OkEnabled);
    CBAutoOC.SetEnabled(c.AutoEnabled);
    CBSIP.SetEnabled(c.SipEnabled);
    MemoOC.SetText(AstromLines(c.ResidualLines));
    MemoPol.SetText(AstromLines(c.CoefficientLines));
    ShowConverter();
    ready_ = true;
}

// Leaves ready_ to its callers, which must lower it around the call. The edit being typed in keeps
// its text, and all four turn button-face grey while there is no calibration.
void TFormAstrom::ShowConverter()
{
    const TAstrometricCalibration& c = calibration_;
    const std::pair<TNumEdit*, double> edits[] = {
        {&EdX, c.ConvX}, {&EdY, c.ConvY}, {&EdRA, c.ConvRA}, {&EdDE, c.ConvDec}};
    for (const auto& [edit, value] : edits) {
        if (!edit->hasFocus()) edit->SetValue(value);
        vcl::SetControlColor(*edit, c.Calibrated() ? vcl::clWindow : vcl::clBtnFace);
    }
}

// A typed limit solves again at once, but only in manual mode. With the automatic limit on, the
// value in the edit is a result and not an input.
void TFormAstrom::EdOCChange()
{
    if (!ready_ || !calibration_.Active || !EdOC.hasFocus() || CBAutoOC.Checked()) return;
    Solve();
}

void TFormAstrom::CBAutoOCClick()
{
    if (!ready_ || !calibration_.Active || !CBAutoOC.hasFocus()) return;
    if (CBAutoOC.Checked()) {
        Solve();
        return;
    }
    // Switching to the manual limit keeps the present solution. Only the enabled states are
    // refreshed, and the next typed limit starts a new one.
    calibration_.AutoLimit = false;
    calibration_.UpdateControls();
    ShowState();
}

// Converts only for the edit the user is typing in, and waits while either pixel edit is empty, as
// happens when a number is being retyped.
void TFormAstrom::PixelChange(TNumEdit& edit)
{
    if (!ready_ || !edit.hasFocus() || EdX.Text().isEmpty() || EdY.Text().isEmpty()) return;
    calibration_.ConvX = EdX.GetValue();
    calibration_.ConvY = EdY.GetValue();
    calibration_.ConvertPixelToSky();
    ready_ = false;
    ShowConverter();
    ready_ = true;
}

// The reverse of PixelChange: both sky edits must hold text, and the pixel edits receive the
// result.
void TFormAstrom::SkyChange(TNumEdit& edit)
{
    if (!ready_ || !edit.hasFocus() || EdRA.Text().isEmpty() || EdDE.Text().isEmpty()) return;
    calibration_.ConvRA = EdRA.GetValue();
    calibration_.ConvDec = EdDE.GetValue();
    calibration_.ConvertSkyToPixel();
    ready_ = false;
    ShowConverter();
    ready_ = true;
}

void TFormAstrom::FormShow()
{
    // PrepareShow comes before ShowState, so the controls show the state it leaves. When it
    // returns true, the memos are tinted and Cancel gets the focus instead of OK.
    const bool few = calibration_.PrepareShow();
    ShowState();
    const vcl::TColor memo = few ? HalfwayWindowColor() : vcl::SysColor(vcl::clWindow);
    vcl::SetControlColor(MemoOC, memo);
    vcl::SetControlColor(MemoPol, memo);
    if (few) ButCancel.setFocus();
}

void TFormAstrom::FormClose(vcl::TCloseAction&)
{
    // Closing any way but OK gives the document back as it was.
    if (calibration_.Active) calibration_.Close(false);
    // The hidden form lives on, so change handlers stay idle until the next ShowState.
    ready_ = false;
}

void TFormAstrom::ButOpenClick()
{
    vcl::TFileDialogParams dialog;
    dialog.Filter = kAstrometryFileFilter;
    dialog.MultiSelect = true;
    GlobalOptions.SetDialogInitialDir(dialog, false);
    if (!vcl::UiServices().OpenFileDialog(dialog)) return;
    // The dialog lets several files be chosen, but only the first is loaded. FileName serves when
    // the list is empty.
    const std::string& path = dialog.Files.empty() ? dialog.FileName : dialog.Files.front();
    calibration_.LoadCoefficients(path);
    ShowState();
}

void TFormAstrom::ButSaveClick()
{
    // Checked before the dialog opens, so no file name is asked for when there is nothing to save.
    if (!calibration_.CanSave()) return;
    vcl::TFileDialogParams dialog;
    dialog.Filter = kAstrometryFileFilter;
    dialog.DefaultExt = "apo";
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (vcl::UiServices().SaveFileDialog(dialog)) calibration_.SaveCoefficients(dialog.FileName);
}

vcl::TModalResult ShowAstrometryDialog(TAstroDocument* document)
{
    // The factory hands out the interface, and the cast gives null if the form is of another
    // class. That case and a null document both count as cancelled.
    auto* form = dynamic_cast<TFormAstrom*>(vcl::TFormFactory<IFormAstrom>::Ensure());
    if (form == nullptr || document == nullptr) return vcl::mrCancel;
    form->SetDocument(document);
    return form->ShowModal();
}

void InstallAstrometryWindow()
{
    InstallDialogFactory<IFormAstrom, TFormAstrom>();
}

} // namespace ov
