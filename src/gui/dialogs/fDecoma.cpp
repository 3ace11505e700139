/*
 * Builds and drives the live deconvolution dialog: it lays out the controls, turns their state
 * into the settings the engine reads, and shows the engine's progress. A click on Start, OK or
 * Cancel goes straight to the engine, which calls back through the window methods for settings,
 * gauge, cursor and button states. The model group has two faces, a button for the constant kernel
 * and three fields for the coma model, and the kind choice decides which one shows. Both kinds are
 * pictured from the engine's kernel bitmap, so whatever changes the kernel must also invalidate
 * the paint box.
 */
#include "dialogs/fDecoma.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "dialogs/ConvKernel.h"
#include "dialogs/IFormConvDeconv.h"
#include "documents/uAstroDoc.h"
#include "ui/RadioGroups.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/LookControl.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace ov {

namespace {

constexpr int32_t kDecomaButtonHeight = 26;

// Gives a field its range and arrow step and keeps it to whole numbers. Iterations, for instance,
// run from 1 to 10000 in steps of 1, while the percent-like fields move in steps of 5.
void SetupDecomaEdit(TNumEdit& edit, double min, double max, double step)
{
    edit.MinValue = min;
    edit.MaxValue = max;
    edit.Increment = step;
    edit.AlwaysInteger = true;
    edit.SetPrecision(6);
}

} // namespace

TFormDecoma::TFormDecoma(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Deconvolution");
    HelpContext = 512;
    AttachFrame(Engine);
    constexpr int32_t kWidth = 452;

    GBMode.setGeometry(6, 4, 212, 100);
    const std::pair<TMyRadButton*, const char*> modes[] = {
        {&RbME, "Maximum entropy"}, {&RbRL, "Richardson Lucy"}, {&RbVC, "Van Cittert"}};
    // Tags count from 1 and also set the row: tag 1 sits at y = 22, tag 2 at 47 and tag 3 at 72.
    // The array order therefore decides both the place and the mode value of a button.
    int32_t tag = 1;
    for (const auto& [button, caption] : modes) {
        button->SetText(caption);
        button->Tag = tag;
        button->setGeometry(12, 22 + (tag - 1) * 25, 190, 20);
        // Compare belongs to a finished run, so choosing a method takes it off the form again.
        button->OnClick = [this](vcl::TComponent*) { ShowCompareButton(false); };
        ++tag;
    }
    GBKind.setGeometry(226, 4, kWidth - 232, 100);
    ButConstant.SetText("Constant kernel");
    ButConstant.Tag = 1;
    ButConstant.setGeometry(12, 22, 190, 20);
    ButConstant.OnClick = [this](vcl::TComponent*) { KindClick(false); };
    ButComa.SetText("Coma correction");
    ButComa.Tag = 2;
    ButComa.setGeometry(12, 47, 190, 20);
    ButComa.OnClick = [this](vcl::TComponent*) { KindClick(true); };

    GBModel.SetText("Model");
    GBModel.setGeometry(6, 108, 212, 130);
    const std::tuple<vcl::TLabel*, TNumEdit*, const char*, double, double> model[] = {
        {&LabLength, &EdLength, "Length", 5, 100},
        {&LabFade, &EdFade, "Fade", 0, 100},
        {&LabWidth, &EdWidth, "Width", 0, 160}};
    int32_t row = 0;
    for (const auto& [label, edit, text, min, max] : model) {
        label->SetText(text);
        label->setGeometry(8, 24 + row * 32, 56, 18);
        edit->setGeometry(64, 20 + row * 32, 70, 24);
        SetupDecomaEdit(*edit, min, max, 5);
        // The three fields share this handler, and a change in one sends all three values, so the
        // engine gets a complete model each time. The repaint comes second because it shows the
        // bitmap the engine holds by then.
        edit->OnChange = [this](vcl::TComponent*) {
            Engine.ComaModelChanged(EdLength.GetValue(), EdFade.GetValue(), EdWidth.GetValue());
            PBKernel.Invalidate();
        };
        ++row;
    }
    // The panel only holds the button in constant mode: no bevel of its
    // own round it, and centred in the group's height.
    PanelMode.SetBevelOuter(vcl::bvNone);
    // With a group height of 130 and a button height of 26 the panel starts at y = 52. That lies
    // over the coma fields, which is why KindClick shows either the panel or the fields.
    PanelMode.setGeometry(8, (GBModel.height() - kDecomaButtonHeight) / 2, 124, kDecomaButtonHeight);
    ButKernel.SetText("Change kernel");
    ButKernel.setGeometry(0, 0, 124, kDecomaButtonHeight);
    ButKernel.OnClick = [this](vcl::TComponent*) { ButKernelClick(); };
    PBKernel.setGeometry(140, 30, 64, 52);
    PBKernel.OnPaint = [this](vcl::TComponent*) { PBKernelPaint(); };

    GBOptions.SetText("Noise reduction");
    GBOptions.setGeometry(226, 108, kWidth - 232, 130);
    for (const char* item : {"None", "Quick", "Adaptive"})
        CBQuality.AddItem(item);
    CBQuality.setGeometry(12, 22, 150, 24);
    // The quality alone decides which of Stars, Sky background and Preview look enabled.
    CBQuality.OnChange = [this](vcl::TComponent*) { ApplyEnabling(); };
    LabStars.SetText("Stars");
    LabStars.setGeometry(12, 60, 100, 18);
    EdCutBkg.setGeometry(120, 56, 80, 24);
    SetupDecomaEdit(EdCutBkg, 5, 100, 5);
    LabSky.SetText("Sky background");
    LabSky.setGeometry(12, 94, 108, 18);
    EdMixBkg.setGeometry(120, 90, 80, 24);
    SetupDecomaEdit(EdMixBkg, 0, 100, 5);

    GroupBox1.SetText("Iterations");
    GroupBox1.setGeometry(6, 242, kWidth - 12, 56);
    Labite.SetText("Iterations");
    Labite.setGeometry(10, 24, 70, 18);
    EdIter.setGeometry(80, 20, 80, 24);
    SetupDecomaEdit(EdIter, 1, 10000, 1);
    // Compare, shown after a run, stands clear of the Preview box.
    GaIter.setGeometry(166, 24, 90, 16);
    CBPreview.SetText("Preview");
    CBPreview.setGeometry(262, 22, 74, 20);
    ButCompare.setGeometry(kWidth - 112, 18, 94, kDecomaButtonHeight);

    const int32_t bottom = 306;
    ButHe.setGeometry(6, bottom, 80, kDecomaButtonHeight);
    ButStart.SetText("Start");
    ButStart.setGeometry(kWidth - 270, bottom, 84, kDecomaButtonHeight);
    ButStart.OnClick = [this](vcl::TComponent*) { Engine.ButStartClick(); };
    ButOK.setGeometry(kWidth - 182, bottom, 80, kDecomaButtonHeight);
    ButOK.OnClick = [this](vcl::TComponent*) { Engine.ButOkClick(); };
    ButCa.setGeometry(kWidth - 94, bottom, 88, kDecomaButtonHeight);
    ButCa.OnClick = [this](vcl::TComponent*) { Engine.ButCaClick(); };
    setFixedSize(kWidth, bottom + kDecomaButtonHeight + 6);
}

// Fills the controls from the engine's last values, except for the coma length, width and fade,
// which come from the global options. The quality must be set before ApplyEnabling, which reads it
// back from the combo box.
void TFormDecoma::FormShow()
{
    const TDecomaLastValues last = Engine.FormShow();
    GaIter.SetBackColor(FaceShadeColor());
    CBQuality.SetItemIndex(last.Quality);
    SetRadioGroupValue(GBMode, last.Mode, 1);
    EdCutBkg.SetValue(last.Stars);
    EdMixBkg.SetValue(last.SkyMix);
    EdLength.SetValue(GlobalOptions.Filters.ComaLength);
    EdWidth.SetValue(GlobalOptions.Filters.ComaWidth);
    EdFade.SetValue(GlobalOptions.Filters.ComaFade);
    ApplyEnabling();
    SetRadioGroupValue(GBKind, last.ComaMode ? 1 : 0, 1);
    // Called directly so that the engine, the visible half of the model group and the picture
    // match the restored kind without a click by the user.
    KindClick(last.ComaMode);
    EdIter.SetValue(last.Iterations);
    CBPreview.SetChecked(last.Preview);
}

void TFormDecoma::ApplyEnabling()
{
    const TDecomaEnabling e = DecomaEnabling(CBQuality.ItemIndex());
    SetControlEnabledLook(EdCutBkg, e.Stars);
    SetControlEnabledLook(LabStars, e.Stars);
    SetControlEnabledLook(EdMixBkg, e.SkyMix);
    SetControlEnabledLook(LabSky, e.SkyMix);
    SetControlEnabledLook(CBPreview, e.Preview);
}

// Switches the engine first, then swaps the kernel button for the coma fields or back. The repaint
// follows the switch so that the picture shows the kernel of the new kind.
void TFormDecoma::KindClick(bool coma)
{
    Engine.KindClick(coma);
    PanelMode.setVisible(!coma);
    for (QWidget* w : {static_cast<QWidget*>(&LabLength), static_cast<QWidget*>(&EdLength),
                       static_cast<QWidget*>(&LabFade), static_cast<QWidget*>(&EdFade),
                       static_cast<QWidget*>(&LabWidth), static_cast<QWidget*>(&EdWidth)})
        w->setVisible(coma);
    PBKernel.Invalidate();
}

// Lets the user edit the shared kernel in its own dialog. Unless that dialog returns mrOk, the
// engine is not told of a change and the picture stays as it is.
void TFormDecoma::ButKernelClick()
{
    IFormConvDeconv* kernel = vcl::TFormFactory<IFormConvDeconv>::Ensure();
    if (kernel == nullptr || kernel->Execute(Engine.Document) != vcl::mrOk) return;
    Engine.KernelChanged();
    PBKernel.Invalidate();
}

void TFormDecoma::PBKernelPaint()
{
    const vcl::TBitmap& bitmap = Engine.KernelBitmap;
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    // Copies row by row, because the two images need not lay out their rows alike in memory. The
    // count of four bytes per pixel requires a 32-bit kernel bitmap, matching Format_RGB32.
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), static_cast<size_t>(bitmap.Width()) * 4);
    // Stretches the kernel to the full paint box without keeping its proportions, as
    // QImage::scaled does by default.
    PBKernel.Canvas().Draw(0, 0, image.scaled(PBKernel.width(), PBKernel.height()));
}

// Takes a snapshot of the settings for the engine; later edits in the form do not reach a snapshot
// already taken.
TDecomaControls TFormDecoma::Controls()
{
    TDecomaControls c;
    c.Mode = GetRadioGroupValue(GBMode, 1);
    c.Iterations = EdIter.GetIntValue();
    c.Preview = CBPreview.Checked();
    // A combo box without a selection reports -1, which becomes 0 here, the entry "None".
    c.Quality = std::max(CBQuality.ItemIndex(), 0);
    c.Stars = EdCutBkg.GetValue();
    c.SkyMix = EdMixBkg.GetValue();
    c.Length = EdLength.GetValue();
    c.Fade = EdFade.GetValue();
    c.Width = EdWidth.GetValue();
    return c;
}

std::string TFormDecoma::ModeCaption()
{
    return GetCheckedRadioCaption(GBMode).toStdString();
}

// Start is off during a run, so that a click handled in ProcessMessages cannot start a second one.
// The Cancel button doubles as Stop: its handler stays the same and only the caption changes.
void TFormDecoma::ShowRunning(bool running, bool okEnabled)
{
    ButStart.setEnabled(!running);
    ButOK.setEnabled(okEnabled);
    ButCa.SetText(QString::fromStdString(Translate(running ? "Stop" : "Cancel")));
}

void TFormDecoma::ShowDefaultCursor()
{
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
}

void TFormDecoma::ShowHourglass()
{
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
}

// Runs pending events in the middle of a run, so that the gauge repaints and a click on Stop
// arrives. Other handlers of the form can run inside this call too, so its caller must expect
// changed state afterwards.
void TFormDecoma::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TFormDecoma::SetGaugeMax(int32_t max)
{
    GaIter.SetMaxValue(max);
}

void TFormDecoma::SetGauge(int32_t position)
{
    GaIter.SetProgress(position);
}

void TFormDecoma::Redraw()
{
    if (Engine.Document != nullptr) Engine.Document->UpdateAllViews();
}

void TFormDecoma::FormCloseQuery(bool& canClose)
{
    // A close during a run stops it first; the close follows when it returns.
    if (Engine.Busy()) Engine.StopRequested = true;
    // The base form still gives the answer on closing; the flag set above only asks the run to
    // end.
    TLiveFilterForm::FormCloseQuery(canClose);
}

// The cast yields null both when no live dialog is registered under this kind and when the one
// found is not a TFormDecoma, so callers must check the result.
TFormDecoma* FormDecoma()
{
    return dynamic_cast<TFormDecoma*>(LiveDialog(TLiveDialog::Decoma));
}

} // namespace ov
