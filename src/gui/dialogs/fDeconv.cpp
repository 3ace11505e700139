/*
 * Runs the modal deconvolution dialog and registers the launchers through which commands reach it
 * and the kernel dialog. A launcher creates the form, hands it the document and waits in
 * ShowModal; showing the form loads the last settings from the engine. Clicks go to the engine,
 * which reads the controls and reports progress through the window methods until it closes the
 * form with a modal result. A file-level pointer tracks the open form from FormCreate to
 * FormDestroy.
 */
#include "dialogs/fDeconv.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "dialogs/IFormConvDeconv.h"
#include "dialogs/IFormDeconv.h"
#include "dialogs/fConvDeconv.h"
#include "documents/uAstroDoc.h"
#include "ui/RadioGroups.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/LookControl.h"
#include "vcl/UiServices.h"

#include <QCoreApplication>

namespace ov {

namespace {

// Not an owner: FormCreate sets it, FormDestroy clears it, and FormDeconv hands it out.
TFormDeconv* gFormDeconv = nullptr;

constexpr int32_t kDeconvHelpTopic = 512;

// The kernel dialog for one modal run; the form frees itself when it closes.
class TConvDeconvLauncher final : public IFormConvDeconv
{
public:
    vcl::TModalResult Execute(TAstroDocument* document) override
    {
        return vcl::CreateForm<TFormConvDeconv>(nullptr)->Execute(document);
    }
};

// The deconvolution dialog, made, shown and released for each run.
class TDeconvLauncher final : public IFormDeconv
{
public:
    vcl::TModalResult Execute(TAstroDocument* document) override
    {
        TFormDeconv* form = vcl::CreateForm<TFormDeconv>(nullptr);
        // The document must be in place before ShowModal, since FormShow already asks the engine
        // for its starting values.
        form->SetDocument(document);
        const vcl::TModalResult result = form->ShowModal();
        // The form has no owner, so it is released here. The result is taken first, and the form
        // must not be used after this call.
        form->Release();
        return result;
    }
};

// Sets range and step for whole numbers and drops typed plus and minus signs. This is the second
// half of the zoom keys: FormKeyDown sends the key to the document, and the filter here keeps the
// character out of the field.
void PlaceNumEdit(TNumEdit& edit, double min, double max, double step)
{
    edit.MinValue = min;
    edit.MaxValue = max;
    edit.Increment = step;
    edit.AlwaysInteger = true;
    edit.SetPrecision(6);
    // "+" and "-" zoom the image instead.
    edit.OnKeyPress = [](vcl::TComponent*, char16_t& key) {
        if (key == u'+' || key == u'-') key = 0;
    };
}

} // namespace

TFormDeconv::TFormDeconv(QWidget* parent) : TForm(parent)
{
    // Lets the form see keys before the focused control does; without it FormKeyDown would miss
    // the zoom and page keys while a number field has the focus.
    KeyPreview = true;
    SetCaption("Deconvolution");
    HelpContext = kDeconvHelpTopic;
    constexpr int32_t kWidth = 420;
    constexpr int32_t kButtonHeight = 26;

    GBMode.setGeometry(8, 6, 196, 128);
    const std::pair<TMyRadButton*, const char*> modes[] = {
        {&RbME, "Maximum entropy"}, {&RbRL, "Richardson Lucy"}, {&RbVC, "Van Cittert"}, {&RbWi, "Wiener"}};
    // As the tag counts from 1 to 4 it places the buttons at y = 22, 47, 72 and 97, and it is also
    // the mode value, so reordering the array changes what a stored mode selects.
    int32_t tag = 1;
    for (const auto& [button, caption] : modes) {
        button->SetText(caption);
        button->Tag = tag;
        button->setGeometry(12, 22 + (tag - 1) * 25, 176, 20);
        // The method is one input of the enabling rules, so they are worked out anew here, and
        // Compare, which belongs to an earlier run, is hidden.
        button->OnClick = [this](vcl::TComponent*) {
            ShowCompareButton(false);
            ApplyEnabling();
        };
        ++tag;
    }
    Labite.SetText("Iterations");
    Labite.setGeometry(12, 144, 90, 18);
    EdIter.setGeometry(104, 140, 100, 24);
    PlaceNumEdit(EdIter, 1, 10000, 1);
    GaIter.setGeometry(12, 172, 192, 16);
    CBPreview.SetText("Preview");
    CBPreview.setGeometry(12, 196, 100, 20);
    ButCompare.SetText("Compare");
    ButCompare.SetIconName("03_Compare");
    ButCompare.setGeometry(112, 194, 92, kButtonHeight);
    ButCompare.OnClick = [this](vcl::TComponent*) { Engine.ButCompareClick(); };

    GBOptions.SetText("Noise reduction");
    GBOptions.setGeometry(212, 6, kWidth - 220, 214);
    CBCutBkg.SetText("Sky background");
    CBCutBkg.setGeometry(12, 24, 176, 20);
    CBCutBkg.OnClick = [this](vcl::TComponent*) { ApplyEnabling(); };
    CBAdaptive.SetText("Nebulas");
    CBAdaptive.setGeometry(12, 50, 176, 20);
    CBAdaptive.OnClick = [this](vcl::TComponent*) {
        ApplyEnabling();
        // Must follow ApplyEnabling, which sets the look of Preview as well. After this click
        // Nebulas alone decides it: checked makes Preview look disabled, unchecked enabled.
        SetControlEnabledLook(CBPreview, !CBAdaptive.Checked());
    };
    LabSubtract.SetText("Subtract");
    LabSubtract.setGeometry(12, 84, 176, 18);
    EdCutBkg.setGeometry(12, 104, 100, 24);
    PlaceNumEdit(EdCutBkg, 5, 100, 5);
    LabSubtractPercent.SetText("%");
    LabSubtractPercent.setGeometry(118, 108, 20, 18);
    LabSoften.SetText("Soften");
    LabSoften.setGeometry(12, 140, 176, 18);
    EdNoise.setGeometry(12, 160, 100, 24);
    PlaceNumEdit(EdNoise, 0, 100, 5);
    LabSoftenPercent.SetText("%");
    LabSoftenPercent.setGeometry(118, 164, 20, 18);

    const int32_t bottom = 230;
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.setGeometry(8, bottom, 70, kButtonHeight);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButStart.SetText("Start");
    ButStart.setGeometry(kWidth - 272, bottom, 84, kButtonHeight);
    ButStart.OnClick = [this](vcl::TComponent*) { Engine.ButStartClick(); };
    ButOk.SetText("OK");
    ButOk.setGeometry(kWidth - 182, bottom, 80, kButtonHeight);
    ButOk.OnClick = [this](vcl::TComponent*) { Engine.ButOkClick(); };
    ButCa.SetText("Cancel");
    // Makes Esc press this button, also while its caption reads "Stop" during a run.
    ButCa.Cancel = true;
    ButCa.setGeometry(kWidth - 94, bottom, 86, kButtonHeight);
    ButCa.OnClick = [this](vcl::TComponent*) { Engine.ButCaClick(); };
    setFixedSize(kWidth, bottom + kButtonHeight + 8);
}

// Publishes the form for FormDeconv and translates the captions, which the constructor has set by
// now.
void TFormDeconv::FormCreate()
{
    gFormDeconv = this;
    QKLang1.TranslateOwner();
    Position = vcl::poMainFormCenter;
    PrepareLook(true, true);
}

// Restores the last settings. The two check boxes and the method come before ApplyEnabling because
// the rules read them back from the controls.
void TFormDeconv::FormShow()
{
    const TDeconvControls last = Engine.FormShow();
    GaIter.SetBackColor(FaceShadeColor());
    CBCutBkg.SetChecked(last.SkyBackground);
    CBAdaptive.SetChecked(last.Nebulas);
    SetRadioGroupValue(GBMode, last.Mode, 1);
    EdCutBkg.SetValue(last.Subtract);
    EdNoise.SetValue(last.Soften);
    ApplyEnabling();
    EdIter.SetValue(last.Iterations);
    CBPreview.SetChecked(last.Preview);
    // Brings the buttons to their idle state: Start enabled, OK disabled, and the third button
    // reading "Cancel".
    ShowRunning(false, false);
}

// Derives the look of the controls from the method and the two noise check boxes alone. It changes
// no values, so a field that looks disabled keeps its number and Controls still reports it.
void TFormDeconv::ApplyEnabling()
{
    const TDeconvEnabling e =
        DeconvEnabling(GetRadioGroupValue(GBMode, 1), CBCutBkg.Checked(), CBAdaptive.Checked());
    SetControlEnabledLook(CBCutBkg, e.SkyBackground);
    SetControlEnabledLook(CBAdaptive, e.Nebulas);
    SetControlEnabledLook(EdCutBkg, e.Subtract);
    SetControlEnabledLook(LabSubtract, e.Subtract);
    SetControlEnabledLook(EdNoise, e.Soften);
    SetControlEnabledLook(LabSoften, e.Soften);
    SetControlEnabledLook(EdIter, e.Iterations);
    SetControlEnabledLook(Labite, e.Iterations);
    SetControlEnabledLook(CBPreview, e.Preview);
}

// Reads the controls afresh at each call, so the engine sees the settings as they are at that
// moment. The mode is the tag of the checked button, for example 4 for Wiener.
TDeconvControls TFormDeconv::Controls()
{
    TDeconvControls c;
    c.Mode = GetRadioGroupValue(GBMode, 1);
    c.Iterations = EdIter.GetIntValue();
    c.Preview = CBPreview.Checked();
    c.SkyBackground = CBCutBkg.Checked();
    c.Nebulas = CBAdaptive.Checked();
    c.Subtract = EdCutBkg.GetValue();
    c.Soften = EdNoise.GetValue();
    return c;
}

void TFormDeconv::ShowCompareButton(bool visible)
{
    ButCompare.setVisible(visible);
}

// The engine chooses the state of OK separately from the running state. Cancel and Stop are one
// button with one handler, so the engine has to tell the two meanings apart.
void TFormDeconv::ShowRunning(bool running, bool okEnabled)
{
    ButStart.setEnabled(!running);
    ButOk.setEnabled(okEnabled);
    ButCa.SetText(QString::fromStdString(Translate(running ? "Stop" : "Cancel")));
}

void TFormDeconv::ShowDefaultCursor()
{
    vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
}

void TFormDeconv::ShowHourglass()
{
    vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
}

// Setting the result ends ShowModal, and the launcher passes the same value on to its caller.
void TFormDeconv::CloseWindow(vcl::TModalResult result)
{
    SetModalResult(result);
}

// Called from within a run, this lets repaints and the Stop click through; handlers of this form
// may therefore run before it returns.
void TFormDeconv::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TFormDeconv::SetGaugeMax(int32_t max)
{
    GaIter.SetMaxValue(max);
}

void TFormDeconv::SetGauge(int32_t position)
{
    GaIter.SetProgress(position);
}

void TFormDeconv::Redraw()
{
    if (Engine.Document != nullptr) Engine.Document->UpdateAllViews();
}

// The engine alone decides whether the form may close, and its answer replaces the incoming value.
void TFormDeconv::FormCloseQuery(bool& canClose)
{
    canClose = Engine.FormCloseQuery();
}

void TFormDeconv::FormClose(vcl::TCloseAction& /*action*/)
{
    // Passes the method's caption as shown on the button, read now while the controls still exist.
    Engine.FormClose(GetCheckedRadioCaption(GBMode).toStdString());
}

void TFormDeconv::FormDestroy()
{
    // The check keeps a form that goes away late from clearing the pointer of a newer one.
    if (gFormDeconv == this) gFormDeconv = nullptr;
}

// Page Up, Page Down and the plus and minus keys, on the number pad or the main keyboard, go to
// the document so that its view can be worked while the dialog is open.
void TFormDeconv::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    switch (key) {
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
    case vcl::VK_ADD:
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_PLUS:
    case vcl::VK_OEM_MINUS:
        if (Engine.Document != nullptr) Engine.Document->SendKey(key, shift);
        // Zero marks the key as handled, so the focused control does not act on it as well. This
        // happens even when there is no document.
        key = 0;
        break;
    default:
        break;
    }
}

TFormDeconv* FormDeconv()
{
    return gFormDeconv;
}

// The factories build only the light launchers; a form comes into being when Execute is called.
// The coma dialog's "Change kernel" button asks for the first of these, so this has to run before
// that button can open anything.
void InstallDeconvolutionDialogs()
{
    vcl::TFormFactory<IFormConvDeconv>::Install([] { return std::make_unique<TConvDeconvLauncher>(); });
    vcl::TFormFactory<IFormDeconv>::Install([] { return std::make_unique<TDeconvLauncher>(); });
}

} // namespace ov
