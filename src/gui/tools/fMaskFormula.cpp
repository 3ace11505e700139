/*
 * Lets the user type a formula for the mask, try it on the document, and accept or drop it. The
 * form holds the controls and turns clicks into calls on Run, which does the work; the current
 * slot, its text and the caption are reached through static calls, so they do not belong to one
 * dialog. Setup binds the document and must come before the dialog is shown. OK, Cancel and the
 * title bar all end in FormClose, where Run is closed.
 */
#include "tools/fMaskFormula.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "ui/ScreenFonts.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"

namespace ov {

namespace {

constexpr int32_t kMaskFormulaHelp = 660;
constexpr uint8_t kLayerView = 1;
constexpr uint8_t kTransparencyView = 2;

} // namespace

TFormMaskFormula::TFormMaskFormula(QWidget* parent) : vcl::TForm(parent)
{
    HelpContext = kMaskFormulaHelp;
    resize(ScaleByDpi(420), ScaleByDpi(260));
    LabM.SetCaption(QStringLiteral("m ="));
    LabM.setGeometry(ScaleByDpi(8), ScaleByDpi(10), ScaleByDpi(30), ScaleByDpi(20));
    Memo1.setGeometry(ScaleByDpi(40), ScaleByDpi(8), ScaleByDpi(340), ScaleByDpi(150));
    Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QString::fromStdString(ChooseMonoFont("AUTO")));
    Memo1.setFont(font);
    But1.SetCaption(QStringLiteral("<"));
    But1.setGeometry(ScaleByDpi(386), ScaleByDpi(8), ScaleByDpi(26), ScaleByDpi(24));
    But1.OnClick = [this](vcl::TComponent*) { SlotClick(-1); };
    But2.SetCaption(QStringLiteral(">"));
    But2.setGeometry(ScaleByDpi(386), ScaleByDpi(36), ScaleByDpi(26), ScaleByDpi(24));
    But2.OnClick = [this](vcl::TComponent*) { SlotClick(1); };
    CBLayer.SetCaption(TranslatedText("Show layer"));
    CBLayer.setGeometry(ScaleByDpi(40), ScaleByDpi(164), ScaleByDpi(160), ScaleByDpi(20));
    CBLayer.OnClick = [this](vcl::TComponent*) { DisplayClick(CBLayer); };
    CBTransparency.SetCaption(TranslatedText("Show transparency"));
    CBTransparency.setGeometry(ScaleByDpi(210), ScaleByDpi(164), ScaleByDpi(170), ScaleByDpi(20));
    CBTransparency.OnClick = [this](vcl::TComponent*) { DisplayClick(CBTransparency); };
    const std::pair<TXMButton*, const char*> buttons[] = {
        {&ButPreview, "Preview"}, {&ButOK, "OK"}, {&ButCa, "Cancel"}, {&ButHe, "Help"}};
    int32_t x = ScaleByDpi(40);
    for (const auto& [button, caption] : buttons) {
        button->SetCaption(TranslatedText(caption));
        button->setGeometry(x, ScaleByDpi(222), ScaleByDpi(80), ScaleByDpi(26));
        x += ScaleByDpi(86);
    }
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButHe.OnClick = [](vcl::TComponent*) { ShowHelpContext(kMaskFormulaHelp); };
    QKLang1.TranslateOwner();
    ShowSlot();
}

void TFormMaskFormula::Setup(TAstroDocument& document)
{
    Run.Setup(document);
    const uint8_t display = GlobalOptions.MaskLayerView;
    // A display value other than 1 or 2, such as 0, leaves both boxes clear.
    CBLayer.SetChecked(display == kLayerView);
    CBTransparency.SetChecked(display == kTransparencyView);
}

void TFormMaskFormula::ShowSlot()
{
    // The CRs of the stored line ends are dropped for the memo and put back by MemoText, so a
    // formula of two lines survives the round trip without doubled CRs.
    Memo1.SetText(QString::fromStdString(TMaskFormulaRun::SlotText()).remove('\r'));
    SetCaption(QString::fromStdString(TMaskFormulaRun::Caption()));
}

void TFormMaskFormula::SlotClick(int32_t step)
{
    // The step is -1 or 1 from the two buttons. ShowSlot has to follow, because the memo and the
    // caption do not track the slot by themselves.
    TMaskFormulaRun::SlotStep(step);
    ShowSlot();
}

void TFormMaskFormula::DisplayClick(TMyChkBox& box)
{
    // Setup and the clearing of the other box change the boxes from code. Without the focus test
    // such a change could come back here and overwrite the display just chosen.
    if (!box.hasFocus()) return;
    TMyChkBox& other = &box == &CBLayer ? CBTransparency : CBLayer;
    other.SetChecked(false);
    // Ticking CBTransparency clears CBLayer and sends 2; unticking it sends 0, which is neither
    // view.
    Run.SetDisplay(box.Checked() ? (&box == &CBLayer ? kLayerView : kTransparencyView) : 0);
}

std::string TFormMaskFormula::MemoText() const
{
    // Stored formulas keep the line ends of the options file.
    return Memo1.Text().replace('\n', QStringLiteral("\r\n")).toStdString();
}

void TFormMaskFormula::ButPreviewClick()
{
    bool focusMemo = false;
    Run.Preview(MemoText(), focusMemo);
    if (focusMemo) Memo1.setFocus();
}

void TFormMaskFormula::ButOKClick()
{
    // The text is handed over before the modal result is set, because that result ends the dialog
    // and leads to Run.Close.
    Run.Ok(MemoText());
    SetModalResult(vcl::mrOk);
}

void TFormMaskFormula::ButCaClick()
{
    Run.Cancel();
    SetModalResult(vcl::mrCancel);
}

void TFormMaskFormula::FormClose(vcl::TCloseAction& action)
{
    Run.Close();
    // The palette keeps one instance and shows it again, so closing must hide the form and not
    // free it.
    action = vcl::caHide;
}

} // namespace ov
