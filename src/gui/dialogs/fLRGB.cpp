/*
 * Lets the user combine a colour and a luminance image while watching a preview. Execute binds
 * both documents to the shared model and shows the form; nearly every control then leads to
 * UpdatePreview, which reads the controls into the model, composes into PreviewImage and paints
 * it. Blinking and the two compare buttons put a source image into the preview bitmap instead, and
 * RenderPreview brings the composite back. While the blink timer runs, it alone paints new
 * composites, so UpdatePreview composes without painting.
 */
#include "dialogs/fLRGB.h"

#include "app/HelpTopics.h"
#include "base/AutosaverForms.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "imaging/LumCombine.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"

#include <initializer_list>
#include <utility>

namespace ov {

TFormLRGB::TFormLRGB(QWidget* parent) : TColourPreviewForm(parent, PanLeft)
{
    setObjectName("FormLRGB");
    SetCaption("Combine LRGB");
    HelpContext = 915;
    Position = vcl::poMainFormCenter;

    GBAlgorithm.SetText("Algorithm");
    RBLab.SetText("LAB");
    RBYuv.SetText("YUV");
    RBRgb.SetText("RGB");
    RBLab.SetChecked(true);
    RBLab.setGeometry(8, 18, 70, 18);
    RBYuv.setGeometry(88, 18, 70, 18);
    RBRgb.setGeometry(168, 18, 70, 18);
    GBAlgorithm.setGeometry(6, 6, 250, 44);
    LabDenoise.SetText("Denoise");
    LabDenoiseUnit.SetText("%");
    EdDenoise.MinValue = 0;
    EdDenoise.MaxValue = 100;
    EdDenoise.Increment = 5;
    EdDenoise.AlwaysInteger = true;
    EdDenoise.SetValue(5);
    // The range is 0 to 100, so a sign has no use here.
    IgnoreSignKeys(EdDenoise);
    LabDenoise.setGeometry(8, 59, 70, 18);
    EdDenoise.setGeometry(80, 56, 70, 22);
    LabDenoiseUnit.setGeometry(154, 59, 20, 18);

    SetUpAlignGroup(GBAlign, RBAlignNone, RBAlignManual, RBAlignAuto);
    SetUpAlignRow({{&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown},
                   {&ButRedRot1, &ButRedRot2},
                   {&ButRedScaP, &ButRedScaM},
                   {&LabRedShiftX, &LabRedShiftY, &LabRedRot, &LabRedSca},
                   &ButRedBlink},
                  40, 0);
    GBAlign.setGeometry(6, 86, 250, 92);
    ButCompareLum.SetText("Compare with L");
    ButCompareRGB.SetText("Compare with RGB");
    ButCompareLum.setGeometry(6, 184, 122, 26);
    ButCompareRGB.setGeometry(134, 184, 122, 26);
    ButHelp.SetText("Help");
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
    ButOK.SetText("OK");
    ButOK.ModalResult = vcl::mrOk;
    ButCancel.SetText("Cancel");
    ButCancel.Cancel = true;
    ButCancel.ModalResult = vcl::mrCancel;
    ButHelp.setGeometry(6, 220, 78, 26);
    ButOK.setGeometry(90, 220, 80, 26);
    ButCancel.setGeometry(176, 220, 80, 26);
    // The controls StoreForm is to keep, marked by a name and AutosaveTag. The step buttons must
    // stay out of this list, because StepClick reads their Tag as the step to take.
    const std::pair<QWidget*, const char*> kept[] = {{&RBLab, "RBLab"},
                                                     {&RBYuv, "RBYuv"},
                                                     {&RBRgb, "RBRgb"},
                                                     {&EdDenoise, "EdDenoise"},
                                                     {&RBAlignNone, "RBAlignNone"},
                                                     {&RBAlignManual, "RBAlignManual"},
                                                     {&RBAlignAuto, "RBAlignAuto"}};
    for (const auto& [control, name] : kept) {
        control->setObjectName(name);
        // Tag belongs to TComponent and not to QWidget, hence the cast; a control that is no
        // TComponent gets its name only.
        if (auto* component = dynamic_cast<vcl::TComponent*>(control)) component->Tag = AutosaveTag;
    }

    for (TMyRadButton* button : {&RBLab, &RBYuv, &RBRgb})
        button->OnClick = [this](vcl::TComponent*) { ModelClick(); };
    EdDenoise.OnChange = [this](vcl::TComponent*) { EdDenoiseChange(); };
    RBAlignNone.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::None, RBAlignNone); };
    RBAlignManual.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::Manual, RBAlignManual); };
    RBAlignAuto.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::Automatic, RBAlignAuto); };
    // The button pointer is captured by value, since the loop variable is gone when the click
    // comes.
    for (TXMButton* button : {&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown})
        button->OnClick = [this, button](vcl::TComponent*) { StepClick(TAlignStep::Shift, *button); };
    for (TXMButton* button : {&ButRedRot1, &ButRedRot2})
        button->OnClick = [this, button](vcl::TComponent*) { StepClick(TAlignStep::Rotate, *button); };
    for (TXMButton* button : {&ButRedScaP, &ButRedScaM})
        button->OnClick = [this, button](vcl::TComponent*) { StepClick(TAlignStep::Zoom, *button); };
    ButRedBlink.OnClick = [this](vcl::TComponent*) { ButRedBlinkClick(); };
    TimerBlink.OnTimer = [this](vcl::TComponent*) { TimerBlinkTimer(); };
    ButCompareLum.OnClick = [this](vcl::TComponent*) { ButCompareLumClick(); };
    ButCompareRGB.OnClick = [this](vcl::TComponent*) { ButCompareRGBClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    // The confirmed settings go into the interface settings file with the
    // other dialogs' controls; this dialog never reads them back.
    ButOK.OnClick = [this](vcl::TComponent*) { StoreForm(GlobalAutosaver, *this); };
}

void TFormLRGB::FormCreate()
{
    QKLang1.TranslateOwner();
    // The matrix lives in the shared model and not in the form, so it is set to no alignment
    // explicitly.
    Model().ColourMatrix.SetIdentity();
    ResetPreview();
    PreparePanel();
    PrepareLook();
}

bool TFormLRGB::Execute(TAstroDocument* colour, TAstroDocument* luminance)
{
    TLrgbModel& model = Model();
    model.Colour.Bind(colour);
    model.Luminance.Bind(luminance);
    // With no luminance image the preview is left as it is; UpdatePreview then skips composing and
    // brings only the labels up to date.
    if (luminance != nullptr) {
        luminance->Image->CopyLevelsTo(PreviewImage);
        SizePreview(luminance->Width(), luminance->Height(), GlobalOptions.Files.Autozoom);
    }
    // Composed before the modal loop starts, so the dialog opens with a finished preview.
    UpdatePreview();
    return ShowModal() == vcl::mrOk;
}

void TFormLRGB::ReadControls()
{
    TLrgbModel& model = Model();
    // The model number is 0 for LAB, 1 for YUV and 2 for RGB; LAB is also the result when none of
    // the buttons is checked.
    model.Model = RBRgb.Checked() ? 2 : (RBYuv.Checked() ? 1 : 0);
    model.Denoise = EdDenoise.Value();
    if (RBAlignManual.Checked())
        model.Align = TChannelAlign::Manual;
    else if (RBAlignAuto.Checked())
        model.Align = TChannelAlign::Automatic;
    else
        model.Align = TChannelAlign::None;
}

void TFormLRGB::UpdatePreview()
{
    TLrgbModel& model = Model();
    ReadControls();
    if (const TAstroDocument* luminance = model.Luminance.Get()) {
        // Composing needs a preview of the luminance's size. The size is checked again on each
        // update, and false is passed where Execute passes the Autozoom option.
        if (PreviewImage.Width() != luminance->Width() || PreviewImage.Height() != luminance->Height())
            SizePreview(luminance->Width(), luminance->Height(), false);
        model.ComposeDocuments(PreviewImage);
        // A new composite ends both comparisons, so the next click on either compare button turns
        // its comparison on.
        ComparingLum = false;
        ComparingRGB = false;
        // While blinking, the composite is only computed here; the next timer tick renders from
        // it.
        if (!TimerBlink.Enabled()) {
            RenderPreview();
            PaintPreview();
        }
    }
    UpdateAlignLabels();
}

void TFormLRGB::UpdateAlignLabels()
{
    const bool manual = RBAlignManual.Checked();
    for (TXMButton* button : {&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown, &ButRedRot1, &ButRedRot2,
                              &ButRedScaP, &ButRedScaM})
        button->setEnabled(manual);
    // Blinking that is already running can still be switched off after the alignment has left
    // manual.
    ButRedBlink.setEnabled(manual || TimerBlink.Enabled());
    const TAstroDocument* colour = Model().Colour.Get();
    // Without a colour image the labels are worked out for a size of 100 by 100.
    ShowAlignLabels(Model().ColourMatrix, colour != nullptr ? colour->Width() : 100,
                    colour != nullptr ? colour->Height() : 100,
                    {&LabRedShiftX, &LabRedShiftY, &LabRedRot, &LabRedSca}, RBAlignNone.Checked());
}

void TFormLRGB::ModelClick()
{
    UpdatePreview();
}

void TFormLRGB::EdDenoiseChange()
{
    UpdatePreview();
}

void TFormLRGB::AlignClick(TChannelAlign align, TMyRadButton& button)
{
    TLrgbModel& model = Model();
    // Tells a user's click from a button checked in code, such as while the form is hidden.
    // Without the focus the choice is recorded, but neither the automatic alignment nor the
    // preview is run.
    const bool focused = isVisible() && button.hasFocus();
    if (align == TChannelAlign::Automatic) {
        model.Align = TChannelAlign::Automatic;
        if (focused) {
            model.AutoAlign();
            UpdatePreview();
        }
    } else {
        model.SetAlign(align);
        if (focused) UpdatePreview();
    }
    UpdateAlignLabels();
}

void TFormLRGB::StepClick(TAlignStep step, const TXMButton& button)
{
    // The button's Tag gives the step and the modifier keys held during the click scale it.
    Model().ManualStep(step, button.Tag, vcl::ModifierStepFactor());
    UpdatePreview();
}

bool TFormLRGB::ShowLuminance()
{
    const TAstroDocument* luminance = Model().Luminance.Get();
    const vcl::TBitmap* bitmap = luminance != nullptr ? luminance->DisplayBitmap() : nullptr;
    // False leaves the preview bitmap untouched, so the caller can show the composite instead.
    if (bitmap == nullptr) return false;
    ShowPicture(*bitmap);
    return true;
}

bool TFormLRGB::ShowAlignedColour()
{
    const TAstroDocument* colour = Model().Colour.Get();
    vcl::TBitmap* bitmap = colour != nullptr ? colour->DisplayBitmap() : nullptr;
    if (bitmap == nullptr) return false;
    // With no alignment to apply, the display bitmap is shown directly and no aligned copy is
    // made.
    if (Model().ColourMatrix.IsIdentity()) {
        ShowPicture(*bitmap);
        return true;
    }
    TImg32 picture(false);
    picture.AttachBitmap(*bitmap);
    vcl::TBitmap aligned;
    LumCombinePreview(aligned, picture, Model().ColourMatrix, true);
    // The aligned bitmap is local, so ShowPicture has to take what it needs before this method
    // returns.
    ShowPicture(aligned);
    return true;
}

void TFormLRGB::ButRedBlinkClick()
{
    ButRedBlink.SetDown(!ButRedBlink.Down());
    // Counting restarts at 0 so that each blinking begins with the colour image. Switching off
    // paints the composite at once, since no further tick will do it.
    BlinkCount = 0;
    TimerBlink.SetEnabled(ButRedBlink.Down());
    if (!TimerBlink.Enabled()) {
        RenderPreview();
        PaintPreview();
    }
    UpdateAlignLabels();
}

void TFormLRGB::TimerBlinkTimer()
{
    if (!isVisible()) return;
    // Rendered first so that the composite remains when a source has no bitmap to show. The count
    // then alternates the two: 1 shows the colour image, 2 the luminance, 3 the colour image
    // again.
    RenderPreview();
    ++BlinkCount;
    if (BlinkCount % 2 == 1)
        ShowAlignedColour();
    else
        ShowLuminance();
    PaintPreview();
}

void TFormLRGB::ButCompareLumClick()
{
    ComparingLum = !ComparingLum;
    // The composite returns when the comparison is switched off, and also when it is switched on
    // but there is no luminance bitmap.
    if (!ComparingLum || !ShowLuminance()) RenderPreview();
    ButCompareLum.SetDown(ComparingLum);
    PaintPreview();
}

void TFormLRGB::ButCompareRGBClick()
{
    ComparingRGB = !ComparingRGB;
    if (!ComparingRGB || !ShowAlignedColour()) RenderPreview();
    ButCompareRGB.SetDown(ComparingRGB);
    PaintPreview();
}

void TFormLRGB::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // A zeroed key marks the press as used up by the zoom.
    if (ZoomKey(key, shift)) key = 0;
}

void TFormLRGB::FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled)
{
    // Set before the tests, so a wheel turn that is ignored here also counts as handled.
    handled = true;
    if (delta == 0 || SideEditActive() || shift.Contains(vcl::ssShift)) return;
    WheelZoom(delta > 0);
}

void TFormLRGB::FormClose(vcl::TCloseAction&)
{
    ClosePreview({&ButRedBlink});
}

void InstallFormLRGB()
{
    // Callers get the dialog through IFormLRGB and need not know this class.
    vcl::TFormFactory<IFormLRGB>::Install(
        [] { return std::unique_ptr<IFormLRGB>(vcl::CreateForm<TFormLRGB>(nullptr)); });
}

} // namespace ov
