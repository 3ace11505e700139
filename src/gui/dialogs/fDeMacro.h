#pragma once

#include "dialogs/IFormDefMacro.h"
#include "dialogs/MacroDefiner.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

// The macro definer: the eight macro slots, one page each with its name
// and its steps, beside the list of all operations. Steps come from that
// list (drag or double click), from a processing history, from a macro
// file or the definer's own clipboard. OK stores the slots and their names;
// Cancel puts back the slots as they were when the definer opened.
class TFormDefMacro : public vcl::TForm, public IFormDefMacro
{
public:
    explicit TFormDefMacro(QWidget* parent = nullptr);

    TPageControl PageMacro{this};
    std::array<vcl::TEdit*, kMacroSlotCount> Edits{};
    std::array<vcl::TListBox*, kMacroSlotCount> Lists{};
    vcl::TListBox LBFilters{this};
    vcl::TLabel LabFilter{this};
    vcl::TEdit EdFilter{this};
    vcl::TButton ButHistory{this};
    vcl::TButton ButReset{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButHelp{this};
    vcl::TPopupMenu PMenu{this};
    vcl::TMenuItem Delete1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem Edit1{this};
    vcl::TMenuItem Disable1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem Open1{this};
    vcl::TMenuItem Save1{this};

    bool Execute(TAstroDocument* document) override;

    // The slot of the current page (1..8), its list and its slot.
    int32_t CurrentSlot() const { return PageMacro.ActivePageIndex() + 1; }
    vcl::TListBox& CurrentList() const { return *Lists[static_cast<size_t>(CurrentSlot() - 1)]; }
    TMacroSlot& CurrentMacro() const { return *MacroSlots(CurrentSlot()); }

    // The operation list after the filter text.
    void FillFilters();
    // The list of slot N from its slot.
    void FillList(int32_t slot);
    // A drop at Y onto the current page's list from Source (that list or
    // the operation list).
    void DropOnList(QWidget* source, int32_t y);
    void LBFiltersDblClick();
    void ButHistoryClick();
    void ButResetClick();
    void ButOkClick();
    void DeleteClick();
    void EditClick();
    void DisableClick();
    void CopyClick(bool all);
    void PasteClick();
    void OpenClick();
    void SaveClick();
    // The menu's enabling for the current list.
    void PrepareMenu();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int32_t> SelectedLines() const;
    void DrawLine(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state);

    TAstroDocument* document_ = nullptr;
    std::unique_ptr<TMacroSnapshot> snapshot_;
    std::unique_ptr<TMacroClipboard> clipboard_;
    bool ok_ = false;
};

// Installs the macro definer for the command layer.
void InstallFormDefMacro();

} // namespace ov
