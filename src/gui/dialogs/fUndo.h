#pragma once

#include "dialogs/IFormUndo.h"
#include "documents/DocumentWatch.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TListBox.h"

#include <optional>

namespace ov {

// "Undo ...": the steps a document's undo levels can take back, newest
// first; every line from the first down to the clicked one shows as chosen,
// as all of them will be undone. Made once and kept for the run.
class TFormUndo : public vcl::TForm, public IFormUndo
{
public:
    explicit TFormUndo(QWidget* parent = nullptr);

    vcl::TListBox LBUndo{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // IFormUndo; the document is held by a watch, so the list is never
    // filled from a document that was closed.
    void SetDocument(TAstroDocument* document) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    int32_t ChosenLevel() const override { return GetLevel(); }

    void FillList();
    int32_t GetLevel() const;
    void LBUndoClick();

protected:
    void FormCreate() override;

private:
    std::optional<TDocumentWatch> document_;
};

void InstallFormUndo();

} // namespace ov
