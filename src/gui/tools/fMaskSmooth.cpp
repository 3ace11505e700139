/*
 * Previews and applies a blur and a truncation of a document's mask. Both settings have a slider
 * and a number edit that follow one another; the edits hold the values that count, since the
 * preview and OK read them and not the sliders. The work is done by run_, which gets Begin when
 * the form shows, then previews, then Ok or Cancel, and Close at the end. FormClose chooses
 * between keeping and cancelling by accepted_.
 */
#include "tools/fMaskSmooth.h"

#include "app/HelpTopics.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"

namespace ov {

namespace {

constexpr int32_t kMaskSmoothHelp = 658;
// Start values of the slider and the edit of one setting, so they must be changed together.
constexpr int32_t kTruncStartTrack = 2000;
constexpr double kTruncStart = 0.001;

} // namespace

TFormMaskSmooth::TFormMaskSmooth(TAstroDocument& document, QWidget* parent)
    : vcl::TForm(parent), run_(document)
{
    SetCaption(TranslatedText("Mask"));
    HelpContext = kMaskSmoothHelp;
    setFixedSize(ScaleByDpi(300), ScaleByDpi(180));
    const int32_t h = ScaleByDpi(22);

    GroupSmooth.SetText(TranslatedText("Smooth"));
    GroupSmooth.setGeometry(ScaleByDpi(8), ScaleByDpi(4), ScaleByDpi(284), ScaleByDpi(56));
    TbSigma.SetMaxValue(1000);
    TbSigma.SetMarks(10);
    TbSigma.Increment = 10;
    TbSigma.setGeometry(ScaleByDpi(8), ScaleByDpi(22), ScaleByDpi(180), ScaleByDpi(24));
    TbSigma.OnChange = [this](vcl::TComponent*) { TbSigmaChange(); };
    EdSigma.MinValue = 0;
    EdSigma.MaxValue = 100;
    EdSigma.Increment = 0.1;
    EdSigma.SetDecimals(1);
    EdSigma.setGeometry(ScaleByDpi(196), ScaleByDpi(22), ScaleByDpi(80), h);
    EdSigma.OnChange = [this](vcl::TComponent*) { EdSigmaChange(); };

    GroupTrunc.SetText(TranslatedText("Truncate"));
    GroupTrunc.setGeometry(ScaleByDpi(8), ScaleByDpi(64), ScaleByDpi(284), ScaleByDpi(56));
    TbTrunc.SetMaxValue(5000);
    TbTrunc.SetMarks(10);
    TbTrunc.Increment = 1;
    // Set before OnChange is assigned, as is the edit's value below, so no preview can run before
    // FormShow has called Begin.
    TbTrunc.SetValue(kTruncStartTrack);
    TbTrunc.setGeometry(ScaleByDpi(8), ScaleByDpi(22), ScaleByDpi(180), ScaleByDpi(24));
    TbTrunc.OnChange = [this](vcl::TComponent*) { TbTruncChange(); };
    EdTrunc.MinValue = 0;
    EdTrunc.MaxValue = 0.9999;
    EdTrunc.ErrValue = kTruncStart;
    EdTrunc.Increment = 0.001;
    EdTrunc.SetDecimals(4);
    EdTrunc.SetValue(kTruncStart);
    EdTrunc.setGeometry(ScaleByDpi(196), ScaleByDpi(22), ScaleByDpi(80), h);
    EdTrunc.OnChange = [this](vcl::TComponent*) { EdTruncChange(); };

    const std::pair<TXMButton*, const char*> buttons[] = {
        {&ButOK, "OK"}, {&ButCa, "Cancel"}, {&ButHe, "Help"}};
    int32_t x = ScaleByDpi(60);
    for (const auto& [button, caption] : buttons) {
        button->SetCaption(TranslatedText(caption));
        button->setGeometry(x, ScaleByDpi(140), ScaleByDpi(72), ScaleByDpi(26));
        x += ScaleByDpi(78);
    }
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButHe.OnClick = [](vcl::TComponent*) { ShowHelpContext(kMaskSmoothHelp); };
    QKLang1.TranslateOwner();
}

void TFormMaskSmooth::FormShow()
{
    // Begin comes first because setting EdSigma can already run a preview through EdSigmaChange.
    run_.Begin();
    EdSigma.SetValue(TMaskSmoothRun::LastSigma());
    EdTrunc.SetValue(TMaskSmoothRun::LastTruncation());
    // The prepared bitmap holds only the brightness until a preview paints
    // the mask, and unchanged edits run none.
    Preview();
}

void TFormMaskSmooth::Preview()
{
    run_.Preview(EdSigma.GetValue(), EdTrunc.GetValue());
}

void TFormMaskSmooth::TbSigmaChange()
{
    // A slider writes to its edit only while it has the focus, and the edit writes back only while
    // the slider has not. One change therefore cannot circle between the two or shift the slider
    // under the user's hand.
    if (TbSigma.hasFocus()) EdSigma.SetValue(masksmooth::SigmaEditFromTrack(TbSigma.Value()));
}

void TFormMaskSmooth::EdSigmaChange()
{
    if (!TbSigma.hasFocus()) TbSigma.SetValue(masksmooth::SigmaTrackFromEdit(EdSigma.GetValue()));
    // There is no focus test here: dragging TbSigma leads through the edit to this call, so the
    // slider's handler needs no preview of its own.
    Preview();
}

void TFormMaskSmooth::TbTruncChange()
{
    if (TbTrunc.hasFocus()) EdTrunc.SetValue(masksmooth::TruncEditFromTrack(TbTrunc.Value()));
}

void TFormMaskSmooth::EdTruncChange()
{
    if (!TbTrunc.hasFocus()) TbTrunc.SetValue(masksmooth::TruncTrackFromEdit(EdTrunc.GetValue()));
    // While neither control has the focus, as when code sets the value, the slider moves but no
    // preview runs.
    if (EdTrunc.hasFocus() || TbTrunc.hasFocus()) Preview();
}

void TFormMaskSmooth::ButOKClick()
{
    run_.Ok(EdSigma.GetValue(), EdTrunc.GetValue());
    // Must be set before the form closes; otherwise FormClose would cancel the result just
    // applied.
    accepted_ = true;
    SetModalResult(vcl::mrOk);
}

void TFormMaskSmooth::ButCaClick()
{
    // run_.Cancel is left to FormClose, so this button and the title bar take the same path.
    SetModalResult(vcl::mrCancel);
}

void TFormMaskSmooth::FormClose(vcl::TCloseAction& action)
{
    if (!accepted_) run_.Cancel();
    run_.Close();
    action = vcl::caHide;
}

} // namespace ov
