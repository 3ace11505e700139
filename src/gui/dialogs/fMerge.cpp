/*
 * Lays out two rows of operator lists and edits, one row per image, and passes their changes to
 * the engine. One step index ties everything together: steps 0 and 1 belong to the first image, 2
 * and 3 to the second, and the same number picks the list, the edit and the bound parameter.
 * SetDocument fills the controls from the last values before binding the engine. The lists and the
 * mask box are read back through ListIndex and BoxChecked.
 */
#include "dialogs/fMerge.h"

#include "base/history/HistoryCodes.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "ui/Translate.h"

namespace ov {

namespace {

// Longer display names are cut, the whole name going to the hint.
constexpr int32_t kMergeLabelLength = 17;

void ShowDocumentName(vcl::TLabel& label, const TAstroDocument* document)
{
    if (document == nullptr) {
        label.SetText(QString::fromStdString("  " + Translate("Image")));
        label.SetHint(QString());
        return;
    }
    const QString name = QString::fromStdString(document->GetDisplayName());
    // A name of 17 characters is shown whole without a hint; one of 18 loses its last character
    // and gets the hint.
    label.SetText(name.left(kMergeLabelLength));
    label.SetHint(name.size() > kMergeLabelLength ? name : QString());
}

} // namespace

TFormMerge::TFormMerge(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Merge");
    HelpContext = 617;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    AttachFrame(Engine);
    const std::array<vcl::TComboBox*, 4> ops = Operators();
    const std::array<TNumEdit*, 4> edits = Edits();
    for (int32_t i = 0; i < 4; ++i) {
        vcl::TComboBox& list = *ops[static_cast<size_t>(i)];
        for (const char* text : TMergeEngine::kOperatorTexts)
            list.AddItem(text);
        list.OnChange = [this, i](vcl::TComponent*) { CbMChange(i); };
        TNumEdit& edit = *edits[static_cast<size_t>(i)];
        BindEdit(i, edit);
        edit.OnChange = [this, i](vcl::TComponent* sender) { EdChange(i, sender); };
    }
    // Items follow the order of the filter kinds, so item n stands for kFirstOperation + n and the
    // index alone identifies the operation.
    for (int32_t i = 0; i < TMergeEngine::kOperationCount; ++i)
        CBOperation.AddItem(QString::fromStdString(FilterKindName(TMergeEngine::kFirstOperation + i)));
    CBOperation.OnChange = [this](vcl::TComponent*) { CBOperationChange(); };
    CBMask.SetText("Mask");
    CBMask.OnClick = [this](vcl::TComponent*) { CBMaskClick(); };
    // Row 0 puts steps 0 and 1 at y = 18, row 1 puts steps 2 and 3 at y = 46.
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t y = 18 + row * 28;
        (row == 0 ? Lab1 : Lab2).setGeometry(10, y + 3, 110, 18);
        ops[static_cast<size_t>(2 * row)]->setGeometry(122, y, 40, 22);
        edits[static_cast<size_t>(2 * row)]->setGeometry(164, y, 70, 22);
        ops[static_cast<size_t>(2 * row + 1)]->setGeometry(238, y, 40, 22);
        edits[static_cast<size_t>(2 * row + 1)]->setGeometry(280, y, 70, 22);
    }
    CBOperation.setGeometry(10, 74, 150, 22);
    CBMask.setGeometry(172, 76, 80, 18);
    FinishLayout(3);
}

std::array<vcl::TComboBox*, 4> TFormMerge::Operators()
{
    return {&CbM1, &CbM2, &CbM3, &CbM4};
}

std::array<TNumEdit*, 4> TFormMerge::Edits()
{
    return {&Ed1, &Ed2, &Ed3, &Ed4};
}

void TFormMerge::SetDocument(const TLiveLaunch& launch)
{
    const TLiveLastValues::TMerge& last = LiveLastValues().Merge;
    const std::array<vcl::TComboBox*, 4> ops = Operators();
    for (size_t i = 0; i < ops.size(); ++i) {
        ops[i]->SetIndexClamped(last.Ops[i]);
        // The increment comes from the index the list really took, not from the stored one, so it
        // matches the operator shown.
        Edits()[i]->Increment = TMergeEngine::StepIncrement(ops[i]->ItemIndex());
    }
    CBOperation.SetIndexClamped(last.Mode);
    ShowValues(launch);
    ShowDocumentName(Lab1, launch.Document);
    ShowDocumentName(Lab2, launch.Second);
    const bool parametersOnly = launch.Document == nullptr;
    ButPreview.setEnabled(!parametersOnly);
    ButRealtime.setEnabled(!parametersOnly);
    // The test of parametersOnly must come first, as it keeps a null document from being
    // dereferenced.
    CBMask.SetVisible(!parametersOnly && launch.Document->Image->HasActiveMask());
    if (parametersOnly) Position = vcl::poMainFormCenter;
    Engine.Bind(launch.Document, launch.Second);
}

void TFormMerge::CbMChange(int32_t step)
{
    Edits()[static_cast<size_t>(step)]->Increment =
        TMergeEngine::StepIncrement(Operators()[static_cast<size_t>(step)]->ItemIndex());
    Engine.ListChanged(isVisible());
}

void TFormMerge::EdChange(int32_t step, vcl::TComponent* sender)
{
    Engine.EditChanged(step, Edits()[static_cast<size_t>(step)]->Value(), false, sender != nullptr);
    // The value reaches the engine even while the form is hidden, but only a visible form
    // previews, so filling the edits before showing starts no preview here.
    if (isVisible()) Engine.PreviewIfRealtime();
}

void TFormMerge::CBOperationChange()
{
    Engine.ListChanged(isVisible());
}

void TFormMerge::CBMaskClick()
{
    Engine.OtherChanged();
    if (CBMask.hasFocus()) Engine.PreviewIfRealtime();
}

void TFormMerge::FormClose(vcl::TCloseAction& action)
{
    Frame().FormClose();
    // A frame that has not closed keeps the form open through caNone.
    action = Frame().Closed() ? vcl::caFree : vcl::caNone;
}

bool TFormMerge::BoxChecked(int32_t)
{
    // isVisibleTo ignores whether the dialog itself is on screen and asks only if the box was
    // hidden within it, so a checked box hidden by SetDocument counts as off.
    return CBMask.isVisibleTo(this) && CBMask.Checked();
}

int32_t TFormMerge::ListIndex(int32_t index)
{
    if (index == TMergeEngine::kOperationList) return CBOperation.ItemIndex();
    // Indexes outside 0 to 3 give 0 instead of reaching past the array.
    return index >= 0 && index < 4 ? Operators()[static_cast<size_t>(index)]->ItemIndex() : 0;
}

void InstallMergeParameterDialog()
{
    SetMergeParameterDialog([] { ShowParameterDialog<TFormMerge>(TLiveDialog::Merge); });
}

} // namespace ov
