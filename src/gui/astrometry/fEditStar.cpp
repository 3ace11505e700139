/*
 * Edits one star record in a modal dialog. EditStarDialog fills the controls through State, shows
 * the form and writes the values back only after OK, so a cancelled dialog leaves the record as it
 * was. Right ascension and declination each have a degree edit, which is the one read back, and a
 * text edit that feeds it. filling_ keeps the change handlers still while code fills the controls,
 * and focus tests stop the two views of an angle from rewriting each other.
 */
#include "astrometry/fEditStar.h"
#include "documents/view/ChildDialogs.h"

#include "base/SexagesimalTexts.h"
#include "base/stars/TStarItem.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/KeyCodes.h"

#include <memory>

namespace ov {

namespace {

constexpr int32_t kEditStarHelpContext = 308;
constexpr int32_t kEditStarNameLength = 31;

QString EditStarText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TFormEditStar::TFormEditStar(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Edit star");
    HelpContext = kEditStarHelpContext;

    GroupCentroid.setGeometry(8, 8, 300, 56);
    SetUpNumEdit(EdX, 0, 30000, 0.1, 0, false, 1);
    SetUpNumEdit(EdY, 0, 30000, 0.1, 0, false, 1);
    EdX.setGeometry(10, 22, 130, 24);
    EdY.setGeometry(150, 22, 130, 24);

    GroupRADec.SetText("R.A.  DEC.");
    GroupRADec.setGeometry(8, 70, 300, 112);
    // The upper limit stops just short of 360, which is the same direction as 0.
    SetUpNumEdit(EdRA, 0, 359.999995, 0.1, 0, false, 1);
    SetUpNumEdit(EdDec, -90, 90, 0.1, 0, false, 1);
    EdDec.AlwaysSign = true;
    EdRA.setGeometry(10, 22, 130, 24);
    EdDec.setGeometry(150, 22, 130, 24);
    EdRaHms.setGeometry(10, 52, 130, 24);
    EdDeHms.setGeometry(150, 52, 130, 24);
    CBRefA.SetText("Reference star");
    CBRefA.setGeometry(10, 82, 200, 20);

    GroupFlux.setGeometry(8, 188, 300, 112);
    SetUpNumEdit(EdVal, 0, 1e20, 1, 0, false, 0);
    SetUpNumEdit(EdMag, -30, 40, 0.1, 0, false, 1);
    EdVal.setGeometry(10, 22, 130, 24);
    EdMag.setGeometry(150, 22, 130, 24);
    CBRefP.SetText("Reference star");
    CBRefP.setGeometry(150, 52, 140, 20);
    SetUpNumEdit(EdBV, -5, 99, 0.1, 0, false, 1);
    EdBV.setGeometry(10, 78, 130, 24);
    CBBV.SetText("B-V");
    CBBV.setGeometry(150, 80, 140, 20);

    GroupName.SetText("Name");
    GroupName.setGeometry(8, 306, 300, 56);
    EdName.setGeometry(10, 22, 270, 24);
    EdName.setMaxLength(kEditStarNameLength);

    PlaceDialogButtons(*this, ButOk, ButCancel, ButHelp, 372, 316);
    ButOk.ModalResult = vcl::mrOk;

    EdRA.OnChange = [this](vcl::TComponent*) { EdRAChange(); };
    EdRaHms.OnChange = [this](vcl::TComponent*) { EdRaHmsChange(); };
    EdDec.OnChange = [this](vcl::TComponent*) { EdDecChange(); };
    EdDeHms.OnChange = [this](vcl::TComponent*) { EdDeHmsChange(); };
    EdMag.OnChange = [this](vcl::TComponent*) { EdMagChange(); };
    // Only the user's click may reach State: filling_ stops a tick set by Fill, and the focus test
    // one set by other code.
    CBRefA.OnClick = [this](vcl::TComponent*) {
        if (!filling_ && CBRefA.hasFocus()) State.RefAClicked();
    };
    // EdMagChange ticks this box while the focus is elsewhere, so that tick is not reported as a
    // click.
    CBRefP.OnClick = [this](vcl::TComponent*) {
        if (!filling_ && CBRefP.hasFocus()) State.RefPClicked();
    };
    CBBV.OnClick = [this](vcl::TComponent*) { EdBV.SetEnabledLook(CBBV.Checked()); };
    EdMag.OnKeyUp = [this](vcl::TComponent*, int32_t& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ButOk.Click();
    };
}

void TFormEditStar::FormCreate()
{
    QKLang1.TranslateOwner();
    // These two captions are put together from translated words, so they are set here, after
    // TranslateOwner, and not in the constructor.
    GroupCentroid.SetText(EditStarText(Translate("Centroid") + "  X,Y "));
    GroupFlux.SetText(EditStarText("ADU, " + Translate("Magnitude")));
    PrepareLook(true, true);
}

// The sexagesimal texts are not set here; FormShow derives them from the degree edits, so Fill has
// to run before the dialog is shown.
void TFormEditStar::Fill(const TStarItem& star)
{
    filling_ = true;
    const TEditStarValues v = State.Fill(star);
    EdX.SetValue(v.X);
    EdY.SetValue(v.Y);
    EdVal.SetValue(v.Flux);
    EdMag.SetValue(v.Mag);
    EdRA.SetValue(v.RA);
    EdDec.SetValue(v.Dec);
    CBRefP.SetChecked(v.RefP);
    CBRefA.SetChecked(v.RefA);
    EdBV.SetValue(v.BV);
    CBBV.SetChecked(v.HasBV);
    EdBV.SetEnabledLook(v.HasBV);
    EdName.SetText(EditStarText(v.Name));
    filling_ = false;
}

void TFormEditStar::FormShow()
{
    filling_ = true;
    EdRaHms.SetText(EditStarText(RAToText(EdRA.GetValue())));
    EdDeHms.SetText(EditStarText(DecToText(EdDec.GetValue())));
    filling_ = false;
    // State gets the values as the controls give them back, so this waits until every control is
    // filled.
    State.Shown(Values());
    if (State.MagUnset) EdMag.setFocus();
}

TEditStarValues TFormEditStar::Values()
{
    TEditStarValues v;
    v.X = EdX.GetValue();
    v.Y = EdY.GetValue();
    v.Flux = EdVal.GetValue();
    v.Mag = EdMag.GetValue();
    v.RA = EdRA.GetValue();
    v.Dec = EdDec.GetValue();
    v.BV = EdBV.GetValue();
    v.HasBV = CBBV.Checked();
    v.RefA = CBRefA.Checked();
    v.RefP = CBRefP.Checked();
    v.Name = EdName.Text().toStdString();
    return v;
}

void TFormEditStar::WriteBack(TStarItem& star)
{
    State.WriteBack(Values(), star);
}

// State hears of every change outside filling, but the text is rewritten only while the degrees
// have the focus. Otherwise a text being typed would be replaced under the cursor.
void TFormEditStar::EdRAChange()
{
    if (filling_) return;
    State.RAChanged(EdRA.GetValue());
    if (EdRA.hasFocus()) EdRaHms.SetText(EditStarText(RAToText(EdRA.GetValue())));
}

// Writes only the degrees and leaves telling State to EdRAChange. Typing the text for 6 hours, for
// example, sets EdRA to 90.
void TFormEditStar::EdRaHmsChange()
{
    if (filling_ || !EdRaHms.hasFocus()) return;
    EdRA.SetValue(EditStarRAFromText(EdRaHms.Text().toStdString()));
}

void TFormEditStar::EdDecChange()
{
    if (filling_) return;
    State.DecChanged(EdDec.GetValue());
    if (EdDec.hasFocus()) EdDeHms.SetText(EditStarText(DecToText(EdDec.GetValue())));
}

void TFormEditStar::EdDeHmsChange()
{
    // Without the focus test, the text written by EdDecChange would be parsed and put back over
    // the degrees just typed.
    if (filling_ || !EdDeHms.hasFocus()) return;
    EdDec.SetValue(EditStarDecFromText(EdDeHms.Text().toStdString()));
}

// State decides whether the new magnitude also makes the star a photometric reference; the box is
// only ever ticked here, not cleared.
void TFormEditStar::EdMagChange()
{
    if (filling_) return;
    if (State.MagChanged(EdMag.GetValue())) CBRefP.SetChecked(true);
}

bool EditStarDialog(TStarItem& star)
{
    const std::unique_ptr<TFormEditStar> form(vcl::CreateForm<TFormEditStar>(nullptr));
    form->Fill(star);
    if (form->ShowModal() != vcl::mrOk) return false;
    form->WriteBack(star);
    return true;
}

void InstallChildStarEditor()
{
    ChildDialogs().EditStar = EditStarDialog;
}

} // namespace ov
