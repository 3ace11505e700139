#pragma once

#include "dialogs/HistoryView.h"
#include "documents/forms/IFormHistory.h"
#include "tools/ToolWindowForm.h"
#include "vcl/TMenus.h"

#include <cstdint>
#include <string>

namespace ov {

// The History window: the processing history of one document, newest at
// the top, or a history read from a file; saves, copies and writes it into
// the FITS header, and starts the macro definer on it.
class TFormHistory : public TToolWindowOf<IFormHistory>
{
public:
    explicit TFormHistory(QWidget* parent = nullptr);

    // The class's sizes for the run.
    static TToolWindowSizes& Sizes();

    THandlePanel* PanList;
    vcl::TPopupMenu PMenu{this};
    vcl::TMenuItem SaveItem{this};
    vcl::TMenuItem OpenItem{this};
    vcl::TMenuItem CopyItem{this};
    vcl::TMenuItem SaveHeaderItem{this};
    vcl::TMenuItem ResetHeaderItem{this};
    vcl::TMenuItem CreateMacroItem{this};
    vcl::TMenuItem FontP1{this};
    vcl::TMenuItem FontM1{this};
    vcl::TMenuItem HelpItem{this};

    THistoryView View;
    int32_t TextHeight = 16;

    void SetDocument(TAstroDocument* document) override;

    // The list shown now.
    THistoryList& ShownList() { return View.Shown(Document()); }
    // The commands' enabling, as the menu shows it.
    void PrepareMenu();
    void SaveClick();
    void OpenClick();
    void CopyClick();
    void SaveHeaderClick();
    void ResetHeaderClick();
    void CreateMacroClick();
    void FontStep(int32_t step);
    void ScrollBy(int32_t step);
    // Opens the menu at a point of the list.
    void PopupAt(QPoint local);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void ClearContent() override;
    void TakeActiveDocument(TAstroDocument* active) override { SetDocument(active); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetListFont();
    void PaintList();
    // The window's document, else the active one.
    TAstroDocument* HeaderTarget() const;
};

// Installs the History window's maker for the show command.
void InstallHistoryWindow();

} // namespace ov
