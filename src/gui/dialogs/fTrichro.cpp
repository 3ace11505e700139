/*
 * Runs the dialog that composes one colour picture from up to three channel documents and previews
 * the result. The controls hold the settings: UpdatePreview copies them into the shared model,
 * lets the model compose into PreviewImage, then renders and paints that image. Values the model
 * works out, such as the balance, flow back into the edits, so the edit handlers test the keyboard
 * focus to tell typing from such writes. FormCreate has to run before Execute, as it resets the
 * model and restores the stored settings. Execute either opens the dialog or just assigns the
 * channels and reports whether all three were found.
 */
#include "dialogs/fTrichro.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/AutosaverForms.h"
#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/uAstroDoc.h"
#include "ui/TranslatedText.h"
#include "vcl/ControlColors.h"
#include "vcl/KeyCodes.h"
#include "vcl/KeyState.h"
#include "vcl/TCustomForm.h"

#include <QCoreApplication>

#include <algorithm>
#include <initializer_list>

namespace ov {

namespace {

// Packs a colour with red in the lowest byte: TricRgb(208, 48, 16) gives 208 + 48 * 256 + 16 *
// 65536 = 0x1030D0. The parts are not masked, so each has to stay within 0 to 255 or it spills
// into its neighbour.
constexpr TColor TricRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// The channel button fonts (RGB, then CMY) and how much lighter they are in
// the dark look.
constexpr std::array<TColor, 3> kRgbFonts{TricRgb(208, 48, 16), TricRgb(16, 144, 16), TricRgb(16, 48, 224)};
constexpr std::array<TColor, 3> kRgbFontsDark{TricRgb(160, 160, 160), TricRgb(96, 96, 96),
                                              TricRgb(160, 160, 160)};
constexpr std::array<TColor, 3> kCmyFonts{TricRgb(10, 160, 200), TricRgb(180, 20, 180),
                                          TricRgb(174, 174, 10)};
constexpr std::array<TColor, 3> kCmyFontsDark{TricRgb(96, 96, 96), TricRgb(160, 160, 160),
                                              TricRgb(96, 96, 96)};
// The tints of the matrix edits that take a set input channel, and how much
// darker they are in the dark look.
constexpr std::array<TColor, 3> kInputTints{TricRgb(255, 208, 202), TricRgb(192, 240, 192),
                                            TricRgb(212, 216, 255)};
constexpr std::array<TColor, 3> kInputTintsDark{TricRgb(48, 128, 128), TricRgb(144, 96, 144),
                                                TricRgb(128, 128, 48)};

constexpr int32_t kTricShortName = 25;

} // namespace

TFormTric::TFormTric(QWidget* parent) : TColourPreviewForm(parent, TopPanel)
{
    setObjectName("FormTric");
    SetCaption("Trichromy");
    HelpContext = 920;
    Position = vcl::poMainFormCenter;
    BuildControls();
    ConnectHandlers();
    SetFormTric(this);
}

TFormTric::~TFormTric()
{
    // Clears the global pointer only while it still names this form, so destroying an older form
    // does not unregister a newer one.
    if (FormTric() == this) SetFormTric(nullptr);
}

// Row by row: index i is output row i / 3 and input column i % 3, so EdGreB at index 5 is the
// share of blue in the green output. ReadControls copies the edits to the model in this order, and
// TintMatrixEdits relies on the columns.
std::array<TNumEdit*, 9> TFormTric::MatrixEdits()
{
    return {&EdRedR, &EdRedG, &EdRedB, &EdGreR, &EdGreG, &EdGreB, &EdBluR, &EdBluG, &EdBluB};
}

void TFormTric::BuildControls()
{
    // The tag is the channel number that SetChannel takes, and ButImClick recognises green by the
    // value 2.
    ButImR.Tag = 1;
    ButImG.Tag = 2;
    ButImB.Tag = 3;
    for (TXMButton* button : {&ButImR, &ButImG, &ButImB}) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    LabRed.SetText("R = ");
    LabGre.SetText("G = ");
    LabBlu.SetText("B = ");
    const std::array<TNumEdit*, 9> matrix = MatrixEdits();
    for (size_t i = 0; i < matrix.size(); ++i) {
        TNumEdit& edit = *matrix[i];
        edit.MinValue = -10;
        edit.MaxValue = 10;
        edit.Increment = 0.1;
        edit.SetDecimals(3);
        // Indices 0, 4 and 8 are the diagonal, so the edits start as the identity matrix: each
        // output takes just its own input.
        edit.SetValue(i % 4 == 0 ? 1.0 : 0.0);
        const int32_t row = static_cast<int32_t>(i / 3), col = static_cast<int32_t>(i % 3);
        edit.setGeometry(34 + col * 80, 38 + row * 26 + 64, 68, 22);
        if (col > 0) {
            auto* plus = new vcl::TLabel(&TopPanel);
            plus->SetText("+");
            plus->setGeometry(34 + col * 80 - 11, 41 + row * 26 + 64, 9, 18);
        }
    }
    ButImR.setGeometry(6, 6, 250, 24);
    ButImG.setGeometry(6, 32, 250, 24);
    ButImB.setGeometry(6, 58, 250, 24);
    LabRed.setGeometry(6, 105, 28, 18);
    LabGre.setGeometry(6, 131, 28, 18);
    LabBlu.setGeometry(6, 157, 28, 18);

    GBWhiteBalance.SetText("White balance");
    // The position of an item is its algorithm number, as ReadControls stores ItemIndex in the
    // model unchanged. "None" and "User defined" hold the same positions in both lists because one
    // pair of constants serves both, so neither list can be reordered alone.
    for (const char* item : {"Average", "Adaptive", "Histogram", "White point", "None", "User defined"})
        CBWBAlgorithm.AddItem(TranslatedText(item));
    for (const char* item : {"RGB", "Sky background", "Average", "Minimum", "None", "User defined"})
        CBBiasAlgorithm.AddItem(TranslatedText(item));
    LabWBal.SetText("RGB");
    LabBias.SetText("Bias");
    LabBiasRGB.SetText("RGB");
    for (TNumEdit* edit : {&EdWBalR, &EdWBalG, &EdWBalB}) {
        edit->MinValue = 0;
        edit->MaxValue = 1000;
        edit->Increment = 0.01;
        edit->SetDecimals(3);
        edit->SetPrecision(5);
        edit->SetValue(1.0);
    }
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB}) {
        edit->MinValue = 0;
        edit->MaxValue = 1e15;
        edit->Increment = 10;
        edit->ErrValue = 1500;
        edit->SetValue(0.0);
    }
    for (TNumEdit* edit : {&EdWBalR, &EdWBalG, &EdWBalB, &EdBiasR, &EdBiasG, &EdBiasB})
        IgnoreSignKeys(*edit);
    CBWBAlgorithm.setGeometry(8, 18, 234, 22);
    LabWBal.setGeometry(8, 45, 30, 18);
    EdWBalR.setGeometry(40, 42, 66, 22);
    EdWBalG.setGeometry(108, 42, 66, 22);
    EdWBalB.setGeometry(176, 42, 66, 22);
    LabBias.setGeometry(8, 71, 30, 18);
    CBBiasAlgorithm.setGeometry(40, 68, 202, 22);
    LabBiasRGB.setGeometry(8, 97, 30, 18);
    EdBiasR.setGeometry(40, 94, 66, 22);
    EdBiasG.setGeometry(108, 94, 66, 22);
    EdBiasB.setGeometry(176, 94, 66, 22);
    GBWhiteBalance.setGeometry(6, 184, 250, 124);

    SetUpAlignGroup(GBAlign, RBAlignNone, RBAlignManual, RBAlignAuto);
    SetUpAlignRow({{&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown},
                   {&ButRedRot1, &ButRedRot2},
                   {&ButRedScaP, &ButRedScaM},
                   {&LabRedShiftX, &LabRedShiftY, &LabRedRot, &LabRedSca},
                   &ButRedBlink},
                  40, 0);
    SetUpAlignRow({{&ButBluLeft, &ButBluRight, &ButBluUp, &ButBluDown},
                   {&ButBluRot1, &ButBluRot2},
                   {&ButBluScaP, &ButBluScaM},
                   {&LabBluShiftX, &LabBluShiftY, &LabBluRot, &LabBluSca},
                   &ButBluBlink},
                  104, 4);
    GBAlign.setGeometry(6, 312, 250, 156);

    GBPostProcessing.SetText("Post-processing");
    CBBalance.SetText("Color balance");
    CBCurves.SetText("Color curves");
    CBColorFringes.SetText("Reduce color fringes");
    CBClamp.SetText("Clamp range");
    CBBalance.setGeometry(8, 18, 116, 18);
    CBCurves.setGeometry(126, 18, 116, 18);
    CBColorFringes.setGeometry(8, 38, 150, 18);
    // "Clamp range" takes a row of its own, as wide as its caption needs.
    CBClamp.setGeometry(8, 58, 150, 18);
    CBClamp.resize(std::max(CBClamp.width(), CBClamp.sizeHint().width()), CBClamp.height());
    GBPostProcessing.setGeometry(6, 472, 250, 82);

    ButRgbCmy.SetText("RGB / CMY");
    ButReset.SetText("Reset");
    ButHelp.SetText("Help");
    ButHelp.SetBitmapKind(TBitmapKind::bkHelp);
    ButOK.SetText("OK");
    ButCancel.SetText("Cancel");
    ButCancel.Cancel = true;
    ButCancel.ModalResult = vcl::mrCancel;
    const int32_t buttons = GBPostProcessing.geometry().bottom() + 7;
    ButRgbCmy.setGeometry(6, buttons, 122, 26);
    ButReset.setGeometry(134, buttons, 122, 26);
    ButHelp.setGeometry(6, buttons + 30, 78, 26);
    ButOK.setGeometry(90, buttons + 30, 80, 26);
    ButCancel.setGeometry(176, buttons + 30, 80, 26);

    // The controls whose state the store keeps between runs.
    const std::initializer_list<std::pair<QWidget*, const char*>> kept{{&EdRedR, "EdRedR"},
                                                                       {&EdRedG, "EdRedG"},
                                                                       {&EdRedB, "EdRedB"},
                                                                       {&EdGreR, "EdGreR"},
                                                                       {&EdGreG, "EdGreG"},
                                                                       {&EdGreB, "EdGreB"},
                                                                       {&EdBluR, "EdBluR"},
                                                                       {&EdBluG, "EdBluG"},
                                                                       {&EdBluB, "EdBluB"},
                                                                       {&CBWBAlgorithm, "CBWBAlgorithm"},
                                                                       {&CBBiasAlgorithm, "CBBiasAlgorithm"},
                                                                       {&CBBalance, "CBBalance"},
                                                                       {&CBCurves, "CBCurves"},
                                                                       {&CBColorFringes, "CBColorFringes"},
                                                                       {&CBClamp, "CBClamp"}};
    // The tag set here replaces any other, so a button whose Tag is a channel number must not join
    // this list. The balance edits are absent because their user values are stored through the
    // model instead.
    for (const auto& [control, name] : kept) {
        control->setObjectName(name);
        if (auto* component = dynamic_cast<vcl::TComponent*>(control)) component->Tag = AutosaveTag;
    }
    setMinimumSize(kSideWidth + 200, 604);
    resize(kSideWidth + 560, 640);
}

void TFormTric::ConnectHandlers()
{
    for (TXMButton* button : {&ButImR, &ButImG, &ButImB})
        button->OnClick = [this, button](vcl::TComponent*) { ButImClick(*button); };
    for (TNumEdit* edit : MatrixEdits())
        edit->OnChange = [this, edit](vcl::TComponent*) { MatrixEditChange(*edit); };
    for (TNumEdit* edit : {&EdWBalR, &EdWBalG, &EdWBalB})
        edit->OnChange = [this, edit](vcl::TComponent*) { WBalEditChange(*edit); };
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB})
        edit->OnChange = [this, edit](vcl::TComponent*) { BiasEditChange(*edit); };
    CBWBAlgorithm.OnChange = [this](vcl::TComponent*) { CBWBAlgorithmChange(); };
    CBBiasAlgorithm.OnChange = [this](vcl::TComponent*) { CBBiasAlgorithmChange(); };
    RBAlignNone.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::None, RBAlignNone); };
    RBAlignManual.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::Manual, RBAlignManual); };
    RBAlignAuto.OnClick = [this](vcl::TComponent*) { AlignClick(TChannelAlign::Automatic, RBAlignAuto); };
    const auto connectSteps = [this](TAlignStep step, std::initializer_list<TXMButton*> buttons) {
        for (TXMButton* button : buttons)
            button->OnClick = [this, step, button](vcl::TComponent*) { StepClick(step, *button); };
    };
    connectSteps(TAlignStep::Shift, {&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown, &ButBluLeft,
                                     &ButBluRight, &ButBluUp, &ButBluDown});
    connectSteps(TAlignStep::Rotate, {&ButRedRot1, &ButRedRot2, &ButBluRot1, &ButBluRot2});
    connectSteps(TAlignStep::Zoom, {&ButRedScaP, &ButRedScaM, &ButBluScaP, &ButBluScaM});
    for (TXMButton* button : {&ButRedBlink, &ButBluBlink})
        button->OnClick = [this, button](vcl::TComponent*) { BlinkClick(*button); };
    TimerBlink.OnTimer = [this](vcl::TComponent*) { TimerBlinkTimer(); };
    ButRgbCmy.OnClick = [this](vcl::TComponent*) { ButRgbCmyClick(); };
    ButReset.OnClick = [this](vcl::TComponent*) { ButResetClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
}

// Resets the model, then layers the settings: the stored user values, the defaults of the two
// lists, the restored controls. ReadControls comes after RestoreForm so that the model gets the
// restored state and not the defaults from BuildControls.
void TFormTric::FormCreate()
{
    QKLang1.TranslateOwner();
    TTrichromyModel& model = Model();
    model.CMYMode = false;
    model.RedMatrix.SetIdentity();
    model.BlueMatrix.SetIdentity();
    model.ClearChannels();
    ResetPreview();
    model.ReadUserValues();
    CBWBAlgorithm.SetItemIndex(TTrichromyModel::kAlgorithmNone);
    CBBiasAlgorithm.SetItemIndex(TTrichromyModel::kAlgorithmNone);
    SetChannelCaptions();
    RestoreForm(GlobalAutosaver, *this);
    ReadControls();
    RenderPreview();
    PreparePanel();
    PrepareLook();
}

// A non-interactive call first drops the earlier channels and returns without showing the dialog,
// true only with all three found. An interactive call keeps channels left from before as long as
// the model still has a reference document.
bool TFormTric::Execute(bool interactive)
{
    TTrichromyModel& model = Model();
    if (!interactive) model.ClearChannels();
    if (model.ReferenceDocument() == nullptr) {
        model.AssignChannels(ActiveDocument());
        // Green supplies the display levels; without it UpdatePreview below is asked for automatic
        // ones.
        if (TAstroDocument* green = model.Green.Get()) green->Image->CopyLevelsTo(PreviewImage);
    }
    SetChannelCaptions();
    UpdatePreview(model.Green.Get() == nullptr);
    SizePanelToReference();
    if (!interactive) return model.HasAllChannels();
    const bool ok = ShowModal() == vcl::mrOk && model.ReferenceDocument() != nullptr;
    QCoreApplication::processEvents();
    return ok;
}

TTrichromyPost TFormTric::PostProcessing() const
{
    return {CBBalance.Checked(), CBCurves.Checked(), CBColorFringes.Checked(), CBClamp.Checked()};
}

// Sets the placeholder texts and font colours only. The button texts change in UpdatePreview,
// which shows a placeholder where no document is chosen, so a change of mode needs both calls,
// this one first.
void TFormTric::SetChannelCaptions()
{
    const bool cmy = Model().CMYMode;
    static constexpr std::array<const char*, 3> kRgbNames{"Red", "Green", "Blue"};
    static constexpr std::array<const char*, 3> kCmyNames{"Cyan", "Magenta", "Yellow"};
    const std::array<TXMButton*, 3> buttons{&ButImR, &ButImG, &ButImB};
    for (size_t i = 0; i < 3; ++i) {
        ChannelPlaceholders[i] = "[ " + TranslatedText(cmy ? kCmyNames[i] : kRgbNames[i]) + " ]";
        const TColor font =
            DarkAddColor(cmy ? kCmyFonts[i] : kRgbFonts[i], cmy ? kCmyFontsDark[i] : kRgbFontsDark[i]);
        vcl::SetControlFontColor(*buttons[i], font);
    }
}

// The controls are the source for these model fields. UpdatePreview calls this before composing,
// so a value put only into the model's matrix would be overwritten from the edits.
void TFormTric::ReadControls()
{
    TTrichromyModel& model = Model();
    const std::array<TNumEdit*, 9> matrix = MatrixEdits();
    for (size_t i = 0; i < matrix.size(); ++i)
        model.Matrix.M[i] = static_cast<float>(matrix[i]->Value());
    model.WBAlgorithm = CBWBAlgorithm.ItemIndex();
    model.BiasAlgorithm = CBBiasAlgorithm.ItemIndex();
    model.Multipliers = {static_cast<float>(EdWBalR.Value()), static_cast<float>(EdWBalG.Value()),
                         static_cast<float>(EdWBalB.Value())};
    model.Biases = {static_cast<float>(EdBiasR.Value()), static_cast<float>(EdBiasG.Value()),
                    static_cast<float>(EdBiasB.Value())};
    if (RBAlignManual.Checked())
        model.Align = TChannelAlign::Manual;
    else if (RBAlignAuto.Checked())
        model.Align = TChannelAlign::Automatic;
    else
        model.Align = TChannelAlign::None;
}

// Brings the computed factors and biases back into the edits. With the user algorithm the edits
// hold what was typed, and writing to them would disturb the typing, so that group is left out.
void TFormTric::ShowBalance()
{
    const TTrichromyModel& model = Model();
    if (model.WBAlgorithm != TTrichromyModel::kAlgorithmUser) {
        EdWBalR.SetValue(model.Multipliers[0]);
        EdWBalG.SetValue(model.Multipliers[1]);
        EdWBalB.SetValue(model.Multipliers[2]);
    }
    if (model.BiasAlgorithm != TTrichromyModel::kAlgorithmUser) {
        EdBiasR.SetValue(model.Biases[0]);
        EdBiasG.SetValue(model.Biases[1]);
        EdBiasB.SetValue(model.Biases[2]);
    }
}

void TFormTric::ColourBalanceEdits()
{
    const bool userScale = CBWBAlgorithm.ItemIndex() == TTrichromyModel::kAlgorithmUser;
    const bool userBias = CBBiasAlgorithm.ItemIndex() == TTrichromyModel::kAlgorithmUser;
    for (TNumEdit* edit : {&EdWBalR, &EdWBalG, &EdWBalB})
        vcl::SetControlFontColor(*edit, userScale ? BlueTextColor() : vcl::clWindowText);
    for (TNumEdit* edit : {&EdBiasR, &EdBiasG, &EdBiasB})
        vcl::SetControlFontColor(*edit, userBias ? BlueTextColor() : vcl::clWindowText);
}

void TFormTric::TintMatrixEdits()
{
    const TTrichromyModel& model = Model();
    const std::array<bool, 3> set{model.Red.Get() != nullptr, model.Green.Get() != nullptr,
                                  model.Blue.Get() != nullptr};
    const std::array<TNumEdit*, 9> matrix = MatrixEdits();
    for (size_t i = 0; i < matrix.size(); ++i) {
        const size_t input = i % 3;
        // With only green set, indices 1, 4 and 7 get the green tint and the other six the button
        // face. In CMY mode all nine stay untinted.
        const TColor tint = set[input] && !model.CMYMode
                                ? DarkSubColor(kInputTints[input], kInputTintsDark[input])
                                : vcl::clBtnFace;
        vcl::SetControlColor(*matrix[i], tint);
    }
}

void TFormTric::SizePanelToReference()
{
    const TAstroDocument* reference = ReferenceDocument();
    if (reference == nullptr) return;
    SizePreview(reference->Width(), reference->Height(),
                GlobalOptions.Files.Autozoom && Model().Green.Get() != nullptr);
}

// The steps depend on their order: ReadControls has to refresh the model before it composes, and
// the balance can be shown only afterwards. Callers pass false for autoLevels to keep the display
// levels PreviewImage already has.
void TFormTric::UpdatePreview(bool autoLevels)
{
    TTrichromyModel& model = Model();
    const std::array<TXMButton*, 3> buttons{&ButImR, &ButImG, &ButImB};
    const std::array<const TWeakDocument*, 3> channelSlots{&model.Red, &model.Green, &model.Blue};
    for (size_t i = 0; i < 3; ++i) {
        const TAstroDocument* document = channelSlots[i]->Get();
        buttons[i]->SetText(document != nullptr ? QString::fromStdString(ShortenMiddle(
                                                      document->GetDisplayName(), kTricShortName))
                                                : ChannelPlaceholders[i]);
    }
    TintMatrixEdits();
    ReadControls();
    const TAstroDocument* reference = model.ReferenceDocument();
    if (reference == nullptr) {
        PreviewImage.Fill(0.0f);
        // Nothing chosen yet: the small bitmap blends into the panel.
        if (PreviewBitmap.Width() == 16)
            FillPreviewBitmap();
        else
            RenderPreview();
        PaintPreview();
        UpdateAlignLabels();
        return;
    }
    if (PreviewImage.Width() != reference->Width() || PreviewImage.Height() != reference->Height())
        SizePanelToReference();
    model.ComposeInto(PreviewImage, autoLevels);
    if (model.HasAllChannels()) ShowBalance();
    // While blinking, the timer renders and paints by itself, and its next tick picks up the new
    // composition; painting here would flash the full colours in between.
    if (!TimerBlink.Enabled()) {
        RenderPreview();
        PaintPreview();
    }
    UpdateAlignLabels();
}

void TFormTric::UpdateAlignLabels()
{
    const TTrichromyModel& model = Model();
    // Greying and enabling differ in automatic mode: the labels stay in normal colour because the
    // alignment counts, while the buttons are off because only manual mode lets the user move a
    // channel.
    const bool grey = RBAlignNone.Checked();
    const bool manual = RBAlignManual.Checked() && model.HasAllChannels();
    for (TXMButton* button : {&ButRedLeft, &ButRedRight, &ButRedUp, &ButRedDown, &ButRedRot1, &ButRedRot2,
                              &ButRedScaP, &ButRedScaM, &ButBluLeft, &ButBluRight, &ButBluUp, &ButBluDown,
                              &ButBluRot1, &ButBluRot2, &ButBluScaP, &ButBluScaM, &ButRedBlink, &ButBluBlink})
        button->setEnabled(manual);
    const auto sizeOf = [](const TAstroDocument* document, int32_t& w, int32_t& h) {
        w = document != nullptr ? document->Width() : 100;
        h = document != nullptr ? document->Height() : 100;
    };
    int32_t w = 0, h = 0;
    sizeOf(model.Red.Get(), w, h);
    ShowAlignLabels(model.RedMatrix, w, h, {&LabRedShiftX, &LabRedShiftY, &LabRedRot, &LabRedSca}, grey);
    sizeOf(model.Blue.Get(), w, h);
    ShowAlignLabels(model.BlueMatrix, w, h, {&LabBluShiftX, &LabBluShiftY, &LabBluRot, &LabBluSca}, grey);
}

void TFormTric::ButImClick(TXMButton& button)
{
    if (OVMasterImages->Count() == 0) return;
    TAstroDocument* chosen = OVMasterImages->ChooseAnyImage();
    if (chosen == nullptr) return;
    Model().SetChannel(button.Tag, chosen);
    // Green, tag 2, decides the display levels, so they follow a new choice at once. A new red or
    // blue leaves them alone, unless green is missing and the next line asks for automatic ones.
    if (button.Tag == 2) chosen->Image->CopyLevelsTo(PreviewImage);
    UpdatePreview(Model().Green.Get() == nullptr);
}

void TFormTric::MatrixEditChange(TNumEdit& edit)
{
    // Without focus the value came from code, such as the restore in FormCreate, which renders on
    // its own.
    if (edit.hasFocus()) UpdatePreview(false);
}

// The order matters. The list goes to the user algorithm first, ReadControls then puts that and
// the typed factors into the model, and UserMultipliersTyped can remember them. ShowBalance inside
// UpdatePreview then finds the user algorithm and does not replace the typed number.
void TFormTric::WBalEditChange(TNumEdit& edit)
{
    if (!edit.hasFocus()) return;
    if (CBWBAlgorithm.ItemIndex() != TTrichromyModel::kAlgorithmUser)
        CBWBAlgorithm.SetItemIndex(TTrichromyModel::kAlgorithmUser);
    ReadControls();
    Model().UserMultipliersTyped();
    UpdatePreview(false);
    ColourBalanceEdits();
}

void TFormTric::BiasEditChange(TNumEdit& edit)
{
    if (!edit.hasFocus()) return;
    if (CBBiasAlgorithm.ItemIndex() != TTrichromyModel::kAlgorithmUser)
        CBBiasAlgorithm.SetItemIndex(TTrichromyModel::kAlgorithmUser);
    ReadControls();
    Model().UserBiasesTyped();
    UpdatePreview(false);
    ColourBalanceEdits();
}

void TFormTric::CBWBAlgorithmChange()
{
    const TTrichromyModel& model = Model();
    // Choosing the user algorithm from the list brings back the factors remembered from typing.
    // With the focus in one of the edits it was typing that switched the list, and loading the old
    // factors would wipe the new digit.
    if (CBWBAlgorithm.ItemIndex() == TTrichromyModel::kAlgorithmUser && !EdWBalR.hasFocus() &&
        !EdWBalG.hasFocus() && !EdWBalB.hasFocus()) {
        EdWBalR.SetValue(model.UserMul[0]);
        EdWBalG.SetValue(model.UserMul[1]);
        EdWBalB.SetValue(model.UserMul[2]);
    }
    UpdatePreview(false);
    ColourBalanceEdits();
}

void TFormTric::CBBiasAlgorithmChange()
{
    const TTrichromyModel& model = Model();
    // Typing in a bias edit switches this list too, so the remembered biases are loaded only with
    // the focus elsewhere.
    if (CBBiasAlgorithm.ItemIndex() == TTrichromyModel::kAlgorithmUser && !EdBiasR.hasFocus() &&
        !EdBiasG.hasFocus() && !EdBiasB.hasFocus()) {
        EdBiasR.SetValue(model.UserBias[0]);
        EdBiasG.SetValue(model.UserBias[1]);
        EdBiasB.SetValue(model.UserBias[2]);
    }
    UpdatePreview(false);
    ColourBalanceEdits();
}

// The model learns the mode in any case, but the preview is rebuilt only when the form is visible
// and the button has the focus, as after a click by the user. For a button checked by code, the
// redraw is left to the caller.
void TFormTric::AlignClick(TChannelAlign align, TMyRadButton& button)
{
    TTrichromyModel& model = Model();
    const bool focused = isVisible() && button.hasFocus();
    switch (align) {
    case TChannelAlign::None:
        model.SetAlign(TChannelAlign::None);
        if (focused) UpdatePreview(false);
        break;
    case TChannelAlign::Manual:
        model.SetAlign(TChannelAlign::Manual);
        if (focused) UpdatePreview(false);
        break;
    case TChannelAlign::Automatic:
        model.Align = TChannelAlign::Automatic;
        if (focused && model.HasAllChannels()) {
            model.AutoAlign();
            UpdatePreview(false);
        }
        break;
    }
    UpdateAlignLabels();
}

void TFormTric::StepClick(TAlignStep step, const TXMButton& button)
{
    if (!HasAllChannels()) return;
    // The kind of step comes from the connection and the button's Tag picks the move within it,
    // while the modifier keys held scale its size.
    Model().ManualStep(step, button.Tag, vcl::ModifierStepFactor());
    UpdatePreview(false);
}

void TFormTric::BlinkClick(TXMButton& button)
{
    if (!HasAllChannels()) return;
    // One blink button at a time may be down. With red blinking, a click on blue puts blue down
    // and red up, and the count restarts at 0 so that the next tick, number 1, shows blue. A
    // second click on blue stops the timer, and the full-colour picture has to be drawn over the
    // last tint.
    TXMButton& other = &button == &ButRedBlink ? ButBluBlink : ButRedBlink;
    button.SetDown(!button.Down());
    if (button.Down()) other.SetDown(false);
    BlinkCount = 0;
    TimerBlink.SetEnabled(ButRedBlink.Down() || ButBluBlink.Down());
    if (!TimerBlink.Enabled()) {
        RenderPreview();
        PaintPreview();
    }
}

void TFormTric::TimerBlinkTimer()
{
    if (!isVisible()) return;
    // Rendered anew on each tick, because the last tint went into PreviewBitmap itself and the
    // next has to start from full colours.
    RenderPreview();
    ++BlinkCount;
    TImg32 picture(false);
    picture.AttachBitmap(PreviewBitmap);
    // Odd ticks show the channel under test, even ticks green, against which red and blue are
    // aligned: only those two have a matrix.
    if (BlinkCount % 2 == 1) {
        if (ButRedBlink.Down())
            picture.TintFromRed();
        else
            picture.TintFromBlue();
    } else {
        picture.TintFromGreen();
    }
    PaintPreview();
}

void TFormTric::ButRgbCmyClick()
{
    Model().CMYMode = !Model().CMYMode;
    SetChannelCaptions();
    UpdatePreview(false);
}

void TFormTric::ButResetClick()
{
    // Only the channels are emptied here; the matrix edits, the algorithm lists and the tick boxes
    // keep their settings.
    Model().ClearChannels();
    UpdatePreview(true);
}

// The settings are stored even when no channel is chosen and the dialog therefore ends as
// cancelled. ReadControls goes first so that StoreUserValues sees the present numbers of the
// edits.
void TFormTric::ButOKClick()
{
    ReadControls();
    Model().StoreUserValues();
    StoreForm(GlobalAutosaver, *this);
    SetModalResult(ReferenceDocument() != nullptr ? vcl::mrOk : vcl::mrCancel);
}

void TFormTric::DocumentClosing(TAstroDocument* document)
{
    TTrichromyModel& model = Model();
    // Has to be found out before DocumentClosed, after which the model may no longer name the
    // document.
    const bool channel =
        document != nullptr &&
        (model.Red.Get() == document || model.Green.Get() == document || model.Blue.Get() == document);
    model.DocumentClosed(document);
    if (!channel) return;
    RBAlignNone.SetChecked(true);
    // A hidden form skips the redraw, as Execute updates the preview whenever it runs.
    if (isVisible()) UpdatePreview(false);
}

void TFormTric::StepDisplay(int32_t brightness, int32_t contrast)
{
    PreviewImage.StepBrightnessContrast(brightness, contrast);
    RenderPreview();
    PaintPreview();
}

void TFormTric::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    const bool editActive = SideEditActive();
    // In an edit, plus and minus belong to the number being typed and must not reach ZoomKey.
    if (editActive && (key == vcl::VK_ADD || key == vcl::VK_SUBTRACT || key == vcl::VK_OEM_PLUS ||
                       key == vcl::VK_OEM_MINUS))
        return;
    const bool withShift = shift.Contains(vcl::ssShift);
    // Page Up steps down and Page Down steps up: the contrast alone, the brightness with Shift. So
    // Shift with Page Down gives StepDisplay(1, 0).
    if (key == vcl::VK_PRIOR)
        StepDisplay(withShift ? -1 : 0, withShift ? 0 : -1);
    else if (key == vcl::VK_NEXT)
        StepDisplay(withShift ? 1 : 0, withShift ? 0 : 1);
    else if (!ZoomKey(key, shift))
        return;
    // A zero key counts as used up, so the edit with the focus does not act on it too.
    if (editActive) key = 0;
}

void TFormTric::FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled)
{
    handled = false;
    if (delta == 0 || SideEditActive()) return;
    handled = true;
    const bool forward = delta > 0;
    if (GlobalOptions.WheelZooms(shift)) {
        WheelZoom(forward);
        return;
    }
    // A pressed middle button stands in for Shift; a forward turn then gives StepDisplay(-1, 0),
    // like Shift with Page Up.
    const bool withShift = shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssMiddle);
    if (forward)
        StepDisplay(withShift ? -1 : 0, withShift ? 0 : -1);
    else
        StepDisplay(withShift ? 1 : 0, withShift ? 0 : 1);
}

void TFormTric::FormClose(vcl::TCloseAction&)
{
    ClosePreview({&ButRedBlink, &ButBluBlink});
}

// Lets the program create the dialog through IFormTric alone. The caller owns the form by the
// unique_ptr, and the null parent means that no Qt parent deletes it as well.
void InstallFormTric()
{
    vcl::TFormFactory<IFormTric>::Install(
        [] { return std::unique_ptr<IFormTric>(vcl::CreateForm<TFormTric>(nullptr)); });
}

} // namespace ov
