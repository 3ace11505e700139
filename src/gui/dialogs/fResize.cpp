/*
 * Collects a target size, an interpolation method and gamma options into params_. Size and percent
 * fields are kept in step by SizeChanged and RatioChanged, which work from CurrentWidth and
 * CurrentHeight, so SetImageSize must come before showing the dialog for an image. RatioMode
 * remembers which kind of field was left last and decides what is recomputed on the next showing.
 * ParameterMode turns that coupling off, and values then travel through SetParameters and
 * GetParameters. OK copies the controls into params_.
 */
#include "dialogs/fResize.h"

#include "base/options/TOVOptions.h"
#include "tools/DialogControls.h"
#include "ui/RadioGroups.h"
#include "vcl/LookControl.h"

namespace ov {

namespace {

constexpr int32_t kResizeHelpContext = 412;
constexpr int32_t kResizeMaxSide = 30000;

} // namespace

void InstallFormResample()
{
    InstallDialogFactory<IFormResample, TFormResample>();
}

TFormResample::TFormResample(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Resize");
    HelpContext = kResizeHelpContext;

    GBPixels.SetText("Pixels");
    GBPixels.setGeometry(8, 6, 300, 140);
    LabXs.SetText("X:");
    LabXs.setGeometry(10, 26, 20, 18);
    EdX.setGeometry(32, 22, 80, 24);
    LabX.setGeometry(118, 26, 60, 18);
    EdRatioX.setGeometry(184, 22, 80, 24);
    LabYs.SetText("Y:");
    LabYs.setGeometry(10, 56, 20, 18);
    EdY.setGeometry(32, 52, 80, 24);
    LabY.setGeometry(118, 56, 60, 18);
    EdRatioY.setGeometry(184, 52, 80, 24);
    // Sizes are whole numbers from 1 up, so a side of zero cannot be entered; percentages take a
    // decimal. SetImageSize later replaces the upper limit.
    for (TNumEdit* edit : {&EdX, &EdY})
        SetUpNumEdit(*edit, 1, kResizeMaxSide, 1, 1, true, 0);
    for (TNumEdit* edit : {&EdRatioX, &EdRatioY}) {
        SetUpNumEdit(*edit, 0, 10000, 1, 100, false, 1);
        edit->SetValue(100);
    }
    // The focus test breaks a loop: SizeChanged and RatioChanged write into the other fields,
    // whose OnChange would otherwise calculate back and disturb the number being typed.
    EdX.OnChange = [this](vcl::TComponent*) {
        if (EdX.hasFocus()) SizeChanged(true);
    };
    EdY.OnChange = [this](vcl::TComponent*) {
        if (EdY.hasFocus()) SizeChanged(false);
    };
    EdRatioX.OnChange = [this](vcl::TComponent*) {
        if (EdRatioX.hasFocus()) RatioChanged(true);
    };
    EdRatioY.OnChange = [this](vcl::TComponent*) {
        if (EdRatioY.hasFocus()) RatioChanged(false);
    };
    // Leaving a size field makes pixels the basis for the next showing; leaving a percent field
    // does the opposite.
    EdX.OnExit = EdY.OnExit = [this](vcl::TComponent*) { RatioMode = false; };
    EdRatioX.OnExit = [this](vcl::TComponent*) {
        RatioMode = true;
        // On leaving, the value is copied once more so both percentages agree in their final form.
        // The other field has no focus, so this starts no recalculation.
        if (CBKeep.Checked() && CBKeep.isVisible()) EdRatioY.SetValue(EdRatioX.GetValue());
    };
    EdRatioY.OnExit = [this](vcl::TComponent*) {
        RatioMode = true;
        if (CBKeep.Checked() && CBKeep.isVisible()) EdRatioX.SetValue(EdRatioY.GetValue());
    };
    // Confirming in any of the four fields acts like pressing OK.
    for (TNumEdit* edit : {&EdX, &EdY, &EdRatioX, &EdRatioY})
        edit->OnConfirm = [this](vcl::TComponent*) { ButOk.Click(); };
    CBKeep.SetText("Keep aspect ratio");
    CBKeep.setGeometry(10, 86, 200, 20);
    CBKeep.SetChecked(true);
    CBKeep.OnClick = [this](vcl::TComponent*) {
        // Turning the option on makes the X percentage win: with 50 and 80, Y becomes 50, and
        // RatioChanged(false) then recomputes the height and, through the kept ratio, the width.
        // In parameter mode there is no image size to work from.
        if (CBKeep.Checked() && !ParameterMode) {
            EdRatioY.SetValue(EdRatioX.GetValue());
            RatioChanged(false);
        }
    };
    CBDuplicate.SetText("Duplicate image");
    CBDuplicate.setGeometry(10, 112, 200, 20);

    GBInterpolation.SetText("Interpolation");
    GBInterpolation.setGeometry(316, 6, 180, 196);
    const std::pair<TMyRadButton*, const char*> methods[] = {
        {&RB1, "Bilinear"}, {&RB2, "Gauss"}, {&RB3, "Bicubic"}, {&RB4, "None"}, {&RB5, "Lanczos"}};
    int32_t tag = 1;
    for (const auto& [button, caption] : methods) {
        button->SetText(caption);
        // The tag is the method number used by the radio group functions, so the order of this
        // table fixes the meaning of the stored Interpolation: Bilinear is 1, Lanczos 5. It also
        // places the button; tag 3 lands at 22 + 2 * 24 = 70.
        button->Tag = tag;
        button->setGeometry(10, 22 + (tag - 1) * 24, 160, 20);
        button->OnClick = [this](vcl::TComponent*) { LanczosVisibility(); };
        ++tag;
    }
    RB1.SetChecked(true);
    for (const char* kernel : {"2°", "3°", "4°", "5°", "6°"})
        CBLancKernel.AddItem(QString::fromUtf8(kernel));
    // LanczosIndex stores the position in this list and not the degree, so "2°" is 0 and "6°" is
    // 4.
    CBLancKernel.SetItemIndex(0);
    CBLancKernel.setGeometry(10, 144, 70, 24);
    CBLancClamp.SetText("Clamp maximum");
    CBLancClamp.setGeometry(10, 170, 160, 20);

    GBGamma.SetText("Gamma correction");
    GBGamma.setGeometry(8, 150, 300, 52);
    CBGamma.SetText("Enable");
    CBGamma.setGeometry(10, 22, 70, 20);
    CBGamma.OnClick = [this](vcl::TComponent*) { GammaLook(); };
    const std::pair<TMyRadButton*, const char*> gammas[] = {
        {&RBGamma8, "8 bit"}, {&RBGamma16, "16 bit"}, {&RBGammaFree, "Free"}};
    int32_t left = 86;
    for (const auto& [button, caption] : gammas) {
        button->SetText(caption);
        button->setGeometry(left, 22, 68, 20);
        left += 70;
    }
    RBGammaFree.SetChecked(true);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 212, 504);
}

void TFormResample::FormCreate()
{
    QKLang1.TranslateOwner();
    CBDuplicate.SetChecked(GlobalOptions.Image.DuplicateResizeBinning);
    LanczosVisibility();
    GammaLook();
    PrepareLook(true, true);
}

void TFormResample::LanczosVisibility()
{
    // RB5 is Lanczos; its two options are hidden for the other methods but keep their values.
    const bool lanczos = RB5.Checked();
    CBLancKernel.SetVisible(lanczos);
    CBLancClamp.SetVisible(lanczos);
}

void TFormResample::GammaLook()
{
    vcl::SetControlsEnabledLook({&RBGamma8, &RBGamma16, &RBGammaFree}, CBGamma.Checked());
}

void TFormResample::SetImageSize(int32_t largest, int32_t width, int32_t height)
{
    // One limit serves both sides. The current size is the 100 percent basis for later conversions
    // and is also shown beside the fields.
    EdX.MaxValue = EdY.MaxValue = largest;
    CurrentWidth = width;
    CurrentHeight = height;
    LabX.SetText(QString::number(width));
    LabY.SetText(QString::number(height));
}

void TFormResample::RatioChanged(bool x)
{
    if (ParameterMode) return;
    TNumEdit& ratio = x ? EdRatioX : EdRatioY;
    TNumEdit& other = x ? EdRatioY : EdRatioX;
    const auto sizeOf = [](TNumEdit& edit, int32_t current) {
        // A field emptied while typing counts as size 1, which keeps the pixel fields within their
        // minimum.
        return edit.text().isEmpty() ? 1 : ResizeSizeFromPercent(edit.GetValue(), current);
    };
    (x ? EdX : EdY).SetValue(sizeOf(ratio, x ? CurrentWidth : CurrentHeight));
    // Without the kept ratio the other side is left as it is.
    if (!CBKeep.Checked()) return;
    // The text is copied and not the value, so a half typed or empty entry looks the same in both
    // fields. The other side is then computed from its own current length.
    other.SetText(ratio.text());
    (x ? EdY : EdX).SetValue(sizeOf(other, x ? CurrentHeight : CurrentWidth));
}

void TFormResample::SizeChanged(bool x)
{
    if (ParameterMode) return;
    const int32_t size = (x ? EdX : EdY).GetIntValue();
    const int32_t current = x ? CurrentWidth : CurrentHeight;
    const int32_t otherCurrent = x ? CurrentHeight : CurrentWidth;
    // The percentage is taken from the edited side. With the ratio kept, it goes into both percent
    // fields, while the other side is computed from the pixel sizes by ResizeKeptSide and not from
    // that percentage.
    const double percent = ResizePercentFromSize(size, current);
    (x ? EdRatioX : EdRatioY).SetValue(percent);
    if (!CBKeep.Checked()) return;
    (x ? EdRatioY : EdRatioX).SetValue(percent);
    (x ? EdY : EdX).SetValue(ResizeKeptSide(size, current, otherCurrent));
}

void TFormResample::FormShow()
{
    const bool sizes = !ParameterMode;
    vcl::SetControlsEnabledLook({&EdRatioX, &EdRatioY, &CBKeep}, sizes);
    LabX.SetVisible(sizes);
    LabY.SetVisible(sizes);
    if (ParameterMode) return;
    // The dialog outlives one use, so old entries meet a new image here. In ratio mode the
    // percentage stays and the sizes are recomputed; otherwise the width stays and the percentage
    // is. The first showing starts with 100 percent.
    if (RatioMode) {
        EdRatioX.setFocus();
        RatioChanged(true);
    } else {
        EdX.setFocus();
        SizeChanged(true);
    }
}

void TFormResample::FormClose(vcl::TCloseAction&)
{
    // Parameter mode lasts for one showing; the caller must set it again before the next.
    ParameterMode = false;
}

void TFormResample::ControlsToParams()
{
    params_.Width = EdX.GetIntValue();
    params_.Height = EdY.GetIntValue();
    // The lower bounds turn a missing choice into the first entry: no method becomes 1, Bilinear,
    // and a list index of -1 becomes 0.
    params_.Interpolation = std::max(GetRadioGroupValue(GBInterpolation, 0), 1);
    params_.LanczosIndex = std::max(CBLancKernel.ItemIndex(), 0);
    params_.LanczosClamp = CBLancClamp.Checked();
    params_.GammaEnabled = CBGamma.Checked();
    params_.Gamma8 = RBGamma8.Checked();
    params_.Gamma16 = RBGamma16.Checked();
    params_.GammaFree = RBGammaFree.Checked();
}

void TFormResample::ParamsToControls()
{
    EdX.SetValue(params_.Width);
    EdY.SetValue(params_.Height);
    SetRadioGroupValue(GBInterpolation, params_.Interpolation, 0);
    CBLancKernel.SetItemIndex(params_.LanczosIndex);
    CBLancClamp.SetChecked(params_.LanczosClamp);
    CBGamma.SetChecked(params_.GammaEnabled);
    RBGamma8.SetChecked(params_.Gamma8);
    RBGamma16.SetChecked(params_.Gamma16);
    RBGammaFree.SetChecked(params_.GammaFree);
    // The visible and greyed states depend on the values just written, so both are refreshed last.
    LanczosVisibility();
    GammaLook();
}

std::array<double, 6> TFormResample::GetParameters()
{
    // Reading the values also ends parameter mode, in addition to the reset on closing.
    ParameterMode = false;
    ControlsToParams();
    return GetResizeParameters(params_);
}

void TFormResample::SetParameters(const std::array<double, 6>& values)
{
    // Params_ is refreshed from the controls first, so whatever SetResizeParameters leaves
    // unchanged keeps its present setting when everything is written back.
    ControlsToParams();
    SetResizeParameters(params_, values);
    ParamsToControls();
}

void TFormResample::ButOkClick()
{
    // The values must be in params_ before the modal result ends the dialog, since the caller
    // reads Parameters afterwards.
    ControlsToParams();
    SetModalResult(vcl::mrOk);
}

} // namespace ov
