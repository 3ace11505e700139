#pragma once

#include "tools/IFormMask.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"

#include <array>

namespace ov {

class TFormMaskFormula;

// The mask tools palette ("Mask"): the tool and the combination mode the
// image windows' mask tools use, their settings, and the mask operations
// that need no mouse (shift, invert, smooth, formula, undo/redo). One for
// the program's run, hidden when closed; closing it leaves the mask mode.
class TFormMask : public vcl::TForm, public IFormMask
{
public:
    explicit TFormMask(QWidget* parent = nullptr);
    ~TFormMask() override;

    vcl::TGroupBox GroupTool{this};
    TXMButton ButRectangle{&GroupTool};
    TXMButton ButEllipse{&GroupTool};
    TXMButton ButPath{&GroupTool};
    TXMButton ButBrush{&GroupTool};
    TXMButton ButFill{&GroupTool};
    TXMButton ButPick{&GroupTool};
    TXMButton ButMove{&GroupTool};
    vcl::TGroupBox GroupMode{this};
    TXMButton ButReplace{&GroupMode};
    TXMButton ButAdd{&GroupMode};
    TXMButton ButSub{&GroupMode};
    TXMButton ButIntersect{&GroupMode};
    vcl::TPanel PanelFill{this};
    vcl::TLabel LabTolerance{&PanelFill};
    TNumEdit EdTolerance{&PanelFill};
    vcl::TPanel PanelBrush{this};
    TNumEdit EdBrushSize{&PanelBrush};
    vcl::TComboBox CBBrushFigure{&PanelBrush};
    vcl::TPanel PanelMove{this};
    TXMButton ButL{&PanelMove};
    TXMButton ButR{&PanelMove};
    TXMButton ButU{&PanelMove};
    TXMButton ButD{&PanelMove};
    vcl::TLabel LabPixels{&PanelMove};
    TNumEdit EdMove{&PanelMove};
    TXMButton ButSmooth{this};
    TXMButton ButFormula{this};
    TXMButton ButInvert{this};
    TXMButton ButUndo{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    bool IsVisible() const override { return isVisible(); }
    void Show() override { vcl::TForm::Show(); }
    void Close() override { vcl::TForm::Close(); }
    void EnableButtons(bool enabled) override;
    void ClickSmooth() override { ButSmoothClick(); }
    void ClickFormula() override { ButFormulaClick(); }
    void ClickUndoRedo() override { ButUndoClick(); }

    void ToolClick(int32_t tool);
    void ModeClick(int32_t mode);
    void BrushChange();
    void ShiftClick(TXMButton& arrow);
    void ButSmoothClick();
    void ButFormulaClick();
    void ButUndoClick();

protected:
    void FormClose(vcl::TCloseAction& action) override;

private:
    std::array<TXMButton*, 7> ToolButtons();
    std::array<TXMButton*, 4> ModeButtons();
    void ShowToolState();
    // Hides the palette while a modal dialog of its own runs.
    template <class F> void WithPaletteHidden(F run);

    std::unique_ptr<TFormMaskFormula> formula_;
};

// Installs the palette as the one the mask edit mode creates.
void InstallFormMask();

} // namespace ov
