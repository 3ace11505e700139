#pragma once

#include "base/TickTimer.h"
#include "tools/BlinkSelection.h"
#include "ui/QKButton.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"

#include <cstdint>
#include <vector>

namespace ov {

class TAstroDocument;

// The previous selection and the last sort, kept for the rest of the run.
struct TBlinkSelectMemory
{
    // Each document with its serial, so that a closed one is known even
    // when a new document takes its place in memory.
    std::vector<std::pair<TAstroDocument*, uint32_t>> PreviousSelection;
    bool HasPrevious = false;
    int32_t SortKind = 1;
};
TBlinkSelectMemory& BlinkSelectMemory();

// Chooses the open images to blink and their order: "Available" on the left,
// the selection on the right; items move by drag and drop, keys and
// buttons, sort by name or date, a double click selects a whole series.
class TFormMultiSelect : public vcl::TForm
{
public:
    TFormMultiSelect();
    ~TFormMultiSelect() override;

    vcl::TLabel Label2{this};
    vcl::TListBox LBAva{this};
    vcl::TLabel LabSelected{this};
    vcl::TListBox LBSel{this};
    TSMyButton ButSortAva{this};
    TSMyButton ButSortSel{this};
    vcl::TButton ButAll{this};
    vcl::TButton ButPrevious{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButCa{this};
    vcl::TPopupMenu PMSort{this};
    vcl::TMenuItem NameP1{this};
    vcl::TMenuItem NameM1{this};
    vcl::TMenuItem DateP1{this};
    vcl::TMenuItem DateM1{this};

    TBlinkSelectionLists Lists;
    TAstroDocument* Highlighted = nullptr;
    int32_t ReferenceWidth = 0;
    int32_t ReferenceHeight = 0;
    bool PreviousLoaded = false;
    // The list the sort menu sorts.
    vcl::TListBox* SortTarget = nullptr;

    void FillLists();
    // The list boxes show the model again; the count text and OK follow.
    void ShowLists();
    void ListClick(vcl::TListBox& list);
    void ListDblClick(vcl::TListBox& list);
    // A drag from Source released on Target at row position Y.
    void DropOn(vcl::TListBox& target, vcl::TListBox& source, int32_t sourceRow, int32_t y);
    bool ListKey(vcl::TListBox& list, int32_t key);
    void ButAllClick();
    void ButPreviousClick();
    void SortClick(vcl::TListBox& target);
    void Sort(TBlinkSort kind);
    // The documents of the selection, in order.
    std::vector<TAstroDocument*> Chosen() const;

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTickTimer sortClosed_;
    vcl::TListBox* dragSource_ = nullptr;
    int32_t dragRow_ = -1;

    std::vector<TBlinkListItem>& ItemsOf(vcl::TListBox& list);
    void ReadSelection(vcl::TListBox& list);
    void Unhighlight();
};

// Runs the selection modally: at least two documents in the chosen order,
// or none.
std::vector<TAstroDocument*> RunBlinkImageSelection();
void InstallBlinkImageSelection();

} // namespace ov
