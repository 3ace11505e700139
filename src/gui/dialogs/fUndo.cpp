/*
 * Shows the undo steps of one document as a list and turns the clicked row into an undo level.
 * SetDocument() refills the list and clears the choice, a click enables OK, and GetLevel() then
 * converts the row for the caller.
 */
#include "dialogs/fUndo.h"

#include "dialogs/UndoPicker.h"
#include "tools/DialogControls.h"
#include "ui/ListPainters.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"

namespace ov {

namespace {

constexpr int32_t kUndoHelpContext = 308;
constexpr int32_t kUndoItemHeight = 20;

} // namespace

void InstallFormUndo()
{
    InstallDialogFactory<IFormUndo, TFormUndo>();
}

TFormUndo::TFormUndo(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Undo ...");
    HelpContext = kUndoHelpContext;
    LBUndo.setGeometry(8, 8, 384, 246);
    LBUndo.SetStyle(vcl::lbOwnerDrawFixed);
    LBUndo.SetItemHeight(ScaleByDpi(kUndoItemHeight));
    LBUndo.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                               vcl::TOwnerDrawState state) {
        // Every step down to the chosen one is undone: all show as chosen.
        const int32_t chosen = LBUndo.ItemIndex();
        // With row 2 current, rows 0, 1 and 2 are drawn selected and row 3 is not. With no current
        // row (-1) the flag is removed from every row.
        if (chosen >= 0 && index <= chosen)
            state |= vcl::odSelected;
        else
            state &= ~static_cast<vcl::TOwnerDrawState>(vcl::odSelected);
        DrawListItem(LBUndo, index, rect, state, vcl::clWindowText, ldCentre);
    };
    QObject::connect(&LBUndo, &QListWidget::itemClicked, this, [this] { LBUndoClick(); });
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 262, 400);
    ButOk.ModalResult = vcl::mrOk;
}

void TFormUndo::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

void TFormUndo::SetDocument(TAstroDocument* document)
{
    if (document == nullptr)
        document_.reset();
    else
        document_.emplace(document);
    FillList();
}

void TFormUndo::FillList()
{
    LBUndo.ClearItems();
    if (document_ && document_->StillOpen())
        for (const std::string& line :
             UndoPickerLines(*document_->Document(), [](const std::string& t) { return Translate(t); }))
            LBUndo.AddItem(QString::fromStdString(line));
    // No row is chosen after a refill, so OK stays disabled until a click, also when the list is
    // empty.
    LBUndo.SetItemIndex(-1);
    ButOk.setEnabled(false);
}

int32_t TFormUndo::GetLevel() const
{
    return UndoPickerLevel(LBUndo.ItemIndex());
}

void TFormUndo::LBUndoClick()
{
    // A click changes the look of rows other than the clicked one, so the whole viewport is
    // repainted.
    LBUndo.viewport()->update();
    ButOk.setEnabled(LBUndo.ItemIndex() >= 0);
}

} // namespace ov
