/*
 * Asks for the four border margins and keeps them in step with the resulting image size. A change
 * of margin recomputes the size through BorderNewSize, and a size typed by the user is turned back
 * into margins through BorderMarginsFromSize; keyboard focus on the size edit decides which
 * direction applies. Execute takes the image's dimensions before showing the form, FormShow fills
 * the controls from the values shared through Last, and FormClose writes them back there.
 */
#include "dialogs/fBorder.h"

#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/RadioGroups.h"
#include "vcl/LookControl.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kBorderHelpContext = 414;
constexpr int32_t kBorderMaxMargin = 10000;
constexpr int32_t kBorderMaxSize = 30000;

} // namespace

void InstallFormBorder()
{
    InstallDialogFactory<IFormBorder, TFormBorder>();
}

// The function's static object is made on the first call and outlives any one form, so a form
// opened later starts from the values left by the previous one.
TBorderParams& TFormBorder::Last()
{
    static TBorderParams last;
    return last;
}

TFormBorder::TFormBorder(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Image borders");
    HelpContext = kBorderHelpContext;
    const std::pair<vcl::TLabel*, TNumEdit*> margins[] = {
        {&LabU, &EdU}, {&LabD, &EdD}, {&LabL, &EdL}, {&LabR, &EdR}};
    const char* names[] = {"Top", "Bottom", "Left", "Right"};
    int32_t top = 12;
    for (size_t i = 0; i < 4; ++i) {
        margins[i].first->SetText(names[i]);
        margins[i].first->setGeometry(12, top + 4, 70, 18);
        margins[i].second->setGeometry(84, top, 80, 24);
        SetUpNumEdit(*margins[i].second, 0, kBorderMaxMargin, 1, 0, true, 0);
        top += 30;
    }
    EdL.OnChange = EdR.OnChange = [this](vcl::TComponent*) { HorizontalMarginChange(); };
    EdU.OnChange = EdD.OnChange = [this](vcl::TComponent*) { VerticalMarginChange(); };

    PanelMethod.setGeometry(176, 8, 120, 86);
    const std::pair<TMyRadButton*, const char*> methods[] = {
        {&RBMethodCut, "Cut"}, {&RBMethodAdd, "Add"}, {&RBMethodOverwrite, "Overwrite"}};
    // The tags run from 1 to 3 while the methods run from 0 to 2. Reading and setting the group
    // therefore pass 1 as the base, and the order of this table must match the method numbers.
    int32_t tag = 1;
    for (const auto& [button, caption] : methods) {
        button->SetText(caption);
        button->Tag = tag;
        button->setGeometry(8, 6 + (tag - 1) * 26, 100, 20);
        button->OnClick = [this](vcl::TComponent*) { MethodClick(); };
        ++tag;
    }
    RBMethodCut.SetChecked(true);

    LabSize.SetText("New size");
    LabSize.setGeometry(12, top + 4, 70, 18);
    LabSizeX.SetText("X ");
    LabSizeX.setGeometry(84, top + 4, 14, 18);
    EdSizeX.setGeometry(100, top, 80, 24);
    LabSizeY.SetText("Y ");
    LabSizeY.setGeometry(188, top + 4, 14, 18);
    EdSizeY.setGeometry(204, top, 80, 24);
    SetUpNumEdit(EdSizeX, 0, kBorderMaxSize, 1, 0, true, 0);
    SetUpNumEdit(EdSizeY, 0, kBorderMaxSize, 1, 0, true, 0);
    EdSizeX.OnChange = [this](vcl::TComponent*) { SizeXChange(); };
    EdSizeY.OnChange = [this](vcl::TComponent*) { SizeYChange(); };
    top += 30;
    LabAdu.SetText("ADU");
    LabAdu.setGeometry(12, top + 4, 70, 18);
    EdAdu.setGeometry(84, top, 100, 24);
    SetUpNumEdit(EdAdu, 0, 0, 1, 0, false, 0);
    CBCreate.SetText("Create new image");
    CBCreate.setGeometry(12, top + 30, 200, 20);
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, top + 60, 304);
    ButOk.ModalResult = vcl::mrOk;
}

void TFormBorder::FormCreate()
{
    QKLang1.TranslateOwner();
    // The method comes from the saved options, not from the last run's values. The clamp maps a
    // stored number outside the three methods to the nearest one, for example 7 to 2.
    Last().Method = std::clamp(GlobalOptions.Filters.BorderMethod, 0, 2);
    PrepareLook(true, true);
}

vcl::TModalResult TFormBorder::Execute(TAstroDocument* document)
{
    // These must be set before ShowModal, because FormShow already computes the new size from
    // them. Without a document the size is reckoned from 0.
    BaseWidth = document != nullptr ? document->Width() : 0;
    BaseHeight = document != nullptr ? document->Height() : 0;
    return ShowModal();
}

int32_t TFormBorder::GetMethod() const
{
    return std::clamp(GetRadioGroupValue(PanelMethod, 1), 0, 2);
}

void TFormBorder::FormShow()
{
    const TBorderParams last = Last();
    const std::pair<TNumEdit*, int32_t> margins[] = {
        {&EdU, last.Top}, {&EdD, last.Bottom}, {&EdL, last.Left}, {&EdR, last.Right}};
    for (const auto& [edit, value] : margins) {
        // The constructor sets a minimum of 0, but margins derived from a typed size may be
        // negative. The limit has to be lowered before such a value is put back.
        if (value < 0) edit->MinValue = -kBorderMaxMargin;
        edit->SetValue(value);
    }
    EdAdu.SetValue(last.FillValue);
    CBCreate.SetChecked(last.CreateNew);
    SetRadioGroupValue(PanelMethod, last.Method, 1);
    // Runs last, as it sets the enabled looks and computes both sizes from the margins and method
    // filled in above.
    MethodClick();
}

void TFormBorder::MethodClick()
{
    const bool overwrite = GetMethod() == kBorderOverwrite;
    vcl::SetControlsEnabledLook({&EdSizeX, &EdSizeY, &LabSize, &LabSizeX, &LabSizeY, &CBCreate}, !overwrite);
    vcl::SetControlsEnabledLook({&EdAdu, &LabAdu}, overwrite);
    HorizontalMarginChange();
    VerticalMarginChange();
}

void TFormBorder::HorizontalMarginChange()
{
    // While the user types a size, SizeXChange writes the margins. Leaving here keeps the typed
    // text from being overwritten and holds MarginDiffX steady while the left and right edits are
    // set one after the other.
    if (EdSizeX.hasFocus()) return;
    const int32_t left = EdL.GetIntValue(), right = EdR.GetIntValue();
    // The difference is remembered so that a size typed later can be shared out with the same
    // offset between the sides. Left 10 and right 30 give 20.
    MarginDiffX = right - left;
    EdSizeX.SetValue(BorderNewSize(BaseWidth, left, right, GetMethod()));
}

void TFormBorder::VerticalMarginChange()
{
    if (EdSizeY.hasFocus()) return;
    const int32_t topMargin = EdU.GetIntValue(), bottom = EdD.GetIntValue();
    MarginDiffY = topMargin - bottom;
    // Bottom takes the place that left has in the horizontal call and top that of right, which
    // matches MarginDiffY being top minus bottom. Swapping them in one place alone would exchange
    // the two sides.
    EdSizeY.SetValue(BorderNewSize(BaseHeight, bottom, topMargin, GetMethod()));
}

void TFormBorder::SizeXChange()
{
    // Without focus the change came from HorizontalMarginChange, and answering it would send the
    // two edits round in a loop. Overwriting takes no new size, so its margins are left alone.
    if (!EdSizeX.hasFocus() || GetMethod() == kBorderOverwrite) return;
    EdL.MinValue = EdR.MinValue = -kBorderMaxMargin;
    int32_t left = 0, right = 0;
    BorderMarginsFromSize(EdSizeX.GetIntValue(), BaseWidth, MarginDiffX, GetMethod(), left, right);
    EdL.SetValue(left);
    EdR.SetValue(right);
}

void TFormBorder::SizeYChange()
{
    if (!EdSizeY.hasFocus() || GetMethod() == kBorderOverwrite) return;
    // Both minimums are lowered before the margins are written, since a typed size can call for a
    // negative margin.
    EdU.MinValue = EdD.MinValue = -kBorderMaxMargin;
    int32_t bottom = 0, topMargin = 0;
    BorderMarginsFromSize(EdSizeY.GetIntValue(), BaseHeight, MarginDiffY, GetMethod(), bottom, topMargin);
    EdU.SetValue(topMargin);
    EdD.SetValue(bottom);
}

void TFormBorder::FormClose(vcl::TCloseAction&)
{
    // The values are stored without a look at the modal result. GetBorders and GetParameters read
    // this same object, so they see them once the form has closed.
    TBorderParams& last = Last();
    last.Top = EdU.GetIntValue();
    last.Bottom = EdD.GetIntValue();
    last.Left = EdL.GetIntValue();
    last.Right = EdR.GetIntValue();
    last.FillValue = EdAdu.GetValue();
    last.CreateNew = CBCreate.Checked();
    last.Method = GetMethod();
    GlobalOptions.Filters.BorderMethod = last.Method;
}

} // namespace ov
