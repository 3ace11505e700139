#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/MergeEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"

#include <array>

namespace ov {

// The merge dialog ("Merge"): each image passes two steps (operator and
// value) before the operation of the list combines them. Without documents
// it only collects the parameters of a recorded merge.
class TFormMerge : public TLiveFilterForm
{
public:
    explicit TFormMerge(QWidget* parent = nullptr);

    vcl::TLabel Lab1{&GroupBox1};
    vcl::TComboBox CbM1{&GroupBox1};
    TNumEdit Ed1{&GroupBox1};
    vcl::TComboBox CbM2{&GroupBox1};
    TNumEdit Ed2{&GroupBox1};
    vcl::TLabel Lab2{&GroupBox1};
    vcl::TComboBox CbM3{&GroupBox1};
    TNumEdit Ed3{&GroupBox1};
    vcl::TComboBox CbM4{&GroupBox1};
    TNumEdit Ed4{&GroupBox1};
    vcl::TComboBox CBOperation{&GroupBox1};
    TMyChkBox CBMask{&GroupBox1};

    // An operator list changed: the edit to its right takes the step of
    // the operator; a change previews under Realtime while visible.
    void CbMChange(int32_t step);
    void EdChange(int32_t step, vcl::TComponent* sender);
    void CBOperationChange();
    void CBMaskClick();

    void SetDocument(const TLiveLaunch& launch) override;

    TMergeEngine Engine{this, *this};

protected:
    void FormShow() override { Engine.Accepted = false; }
    // No position is stored and the focus stays where it is.
    void FormClose(vcl::TCloseAction& action) override;
    bool BoxChecked(int32_t index) override;
    int32_t ListIndex(int32_t index) override;

private:
    std::array<vcl::TComboBox*, 4> Operators();
    std::array<TNumEdit*, 4> Edits();
};

// Installs the modal parameter-only merge dialog for recorded operations.
void InstallMergeParameterDialog();

// The open Merge dialog, null while none is open.
inline TFormMerge* FormMerge()
{
    return dynamic_cast<TFormMerge*>(LiveDialog(TLiveDialog::Merge));
}

} // namespace ov
