/*
 * Asks for the settings of one fill operation and returns them as eight numbers. A recorded step
 * can be loaded first with SetValues; Execute then fits the rectangle fields to the document and
 * shows the dialog, and FormClose builds the answer. The corners travel through the edit fields
 * themselves, while value, noise, mode and the outside choice pass through the shared FillMemory,
 * which FormShow reads and FormClose writes.
 */
#include "app/filters/fFill.h"

#include "app/filters/FillValues.h"
#include "tools/DialogControls.h"
#include "vcl/KeyCodes.h"
#include "vcl/LookControl.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kFillHelpContext = 208;
constexpr double kFillNoiseMax = 999999999.0;

} // namespace

void InstallFormFill()
{
    InstallDialogFactory<IFormFill, TFormFill>();
}

TFormFill::TFormFill(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Fill");
    HelpContext = kFillHelpContext;
    Position = vcl::poMainFormCenter;

    GBFill.setGeometry(8, 4, 260, 106);
    const std::pair<vcl::TLabel*, const char*> fillLabels[] = {
        {&LabV, "Value"}, {&LabNoise, "Noise"}, {&LabMode, "Mode"}};
    int32_t top = 14;
    // Labels sit 4 pixels lower than their fields: the fields start at 14, 44 and 74, the labels
    // at 18, 48 and 78.
    for (const auto& [label, text] : fillLabels) {
        label->SetText(text);
        label->setGeometry(10, top + 4, 90, 18);
        top += 30;
    }
    EdV.setGeometry(104, 14, 140, 24);
    SetUpNumEdit(EdV, 0, 0, 1, 0, false, 0);
    EdNoise.setGeometry(104, 44, 140, 24);
    SetUpNumEdit(EdNoise, 0, kFillNoiseMax, 1, 0, false, 0);
    CBMode.setGeometry(104, 74, 140, 24);
    for (const char* mode : {"Overwrite", "Add", "Subtract"})
        CBMode.AddItem(mode);
    CBMode.SetItemIndex(-1);

    GBRec.SetText("Rectangle");
    GBRec.setGeometry(8, 116, 260, 112);
    LabXY1.SetText("X1 , Y1");
    LabXY1.setGeometry(10, 24, 80, 18);
    LabXY2.SetText("X2 , Y2");
    LabXY2.setGeometry(10, 54, 80, 18);
    const std::pair<TNumEdit*, QRect> corners[] = {{&EdX1, {104, 20, 68, 24}},
                                                   {&EdY1, {176, 20, 68, 24}},
                                                   {&EdX2, {104, 50, 68, 24}},
                                                   {&EdY2, {176, 50, 68, 24}}};
    // The limits given here are provisional, because Execute sets MaxValue from the document's
    // frame.
    for (const auto& [edit, rect] : corners) {
        edit->setGeometry(rect);
        SetUpNumEdit(*edit, 0, 30000, 1, 0, true, 0);
    }
    CBOutside.SetText("Fill outside");
    CBOutside.setGeometry(10, 84, 200, 20);

    GBMask.SetText("Mask");
    GBMask.setGeometry(8, 116, 260, 50);
    GBMask.setVisible(false);
    CBMaskOutside.SetText("Fill outside");
    CBMaskOutside.setGeometry(10, 22, 200, 20);

    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 236, 276);
    ButOk.ModalResult = vcl::mrOk;
}

void TFormFill::FormCreate()
{
    QKLang1.TranslateOwner();
    const TFillMemory& memory = FillMemory();
    // A stored Left of 0 counts as no stored position, so the form then stays centred on the main
    // form.
    if (memory.Left != 0) PlaceAt(memory.Left, memory.Top);
    Preset = false;
    PrepareLook(true, true);
}

// Must run after FormCreate, which clears Preset, and before Execute, which reads it.
// PresetFillMemory comes first because the two check boxes are then set from FillMemory.
void TFormFill::SetValues(const std::array<double, 8>& values)
{
    Preset = true;
    PresetFillMemory(values);
    EdX1.SetValue(values[3]);
    EdY1.SetValue(values[4]);
    EdX2.SetValue(values[5]);
    EdY2.SetValue(values[6]);
    CBOutside.SetChecked(FillMemory().Outside);
    CBMaskOutside.SetChecked(FillMemory().Outside);
}

vcl::TModalResult TFormFill::Execute(TAstroDocument* document)
{
    const TFillFrame frame = FillFrameOf(document);
    EdX1.MaxValue = EdX2.MaxValue = frame.MaxX;
    EdY1.MaxValue = EdY2.MaxValue = frame.MaxY;
    // Corners from a stored step take precedence over the frame's rectangle. Clearing the flag
    // afterwards makes a preset count for one Execute only.
    if (!Preset) {
        EdX1.SetValue(frame.Rect.X1);
        EdX2.SetValue(frame.Rect.X2);
        EdY1.SetValue(frame.Rect.Y1);
        EdY2.SetValue(frame.Rect.Y2);
    }
    Preset = false;
    vcl::SetControlsEnabledLook({&EdX1, &EdY1, &EdX2, &EdY2}, !frame.Masked);
    if (frame.Masked) {
        GBRec.setVisible(false);
        GBMask.move(GBRec.pos());
        GBMask.setVisible(true);
        // The mask box is 50 high and the rectangle box 112, so the buttons move up and the form
        // shrinks by 62 pixels. The shift is relative to the current layout.
        const int32_t shrink = GBRec.height() - GBMask.height();
        for (TXMButton* button : {&ButHe, &ButOk, &ButCa})
            button->move(button->x(), button->y() - shrink);
        setFixedHeight(height() - shrink);
    }
    return ShowModal();
}

void TFormFill::FormShow()
{
    const TFillMemory& memory = FillMemory();
    EdV.SetValue(memory.Value);
    EdNoise.SetValue(memory.Noise);
    CBOutside.SetChecked(memory.Outside);
    CBMaskOutside.SetChecked(memory.Outside);
    // The clamp keeps a stored index within the three modes; 5, for example, would select entry 2,
    // Subtract.
    CBMode.SetItemIndex(std::clamp(memory.ModeIndex, 0, 2));
}

bool TFormFill::OutsideChecked() const
{
    // isVisibleTo ignores whether the form itself is showing, so the right check box is still
    // picked while the form is closing.
    return GBRec.isVisibleTo(this) ? CBOutside.Checked() : CBMaskOutside.Checked();
}

// Does not look at the modal result: the choices are remembered whichever button closed the form,
// and the caller decides from Execute's result whether to use them.
void TFormFill::FormClose(vcl::TCloseAction&)
{
    TFillMemory& memory = FillMemory();
    memory.Left = x();
    memory.Top = y();
    memory.Value = EdV.GetValue();
    memory.Noise = EdNoise.GetValue();
    // No selection (-1) is stored as 0. The answer counts modes from 1, so Subtract is 2 in
    // FillMemory and 3 in values_.
    memory.ModeIndex = std::max(0, CBMode.ItemIndex());
    memory.Outside = OutsideChecked();
    // The rectangle goes back also when the mask stood in for it.
    values_ = {memory.Value,
               memory.Noise,
               static_cast<double>(memory.ModeIndex + 1),
               EdX1.GetValue(),
               EdY1.GetValue(),
               EdX2.GetValue(),
               EdY2.GetValue(),
               memory.Outside ? 1.0 : 0.0};
}

void TFormFill::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    key = 0;
    ButCa.setFocus();
    ButCa.Click();
}

} // namespace ov
