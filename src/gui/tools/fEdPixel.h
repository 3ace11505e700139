#pragma once

#include "documents/view/ImaPanel.h"
#include "tools/IFormEdPixel.h"
#include "tools/PixelEditor.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <optional>

class QWheelEvent;

namespace ov {

// "Edit pixels": the pixels around a position of a document's image as a
// grid of cells, with the values written in them from the larger cells on.
// The user moves a cursor over the pixels and types values, sets a colour
// pixel's planes, paints or clones with a brush, swaps the last action back
// and forth, blinks the grid with the unedited image and previews the edit in
// the image window. Made once, owned by the main window; the model
// (TPixelEditor) holds the behaviour, the form shows it and forwards.
class TFormEdPixel : public vcl::TForm, public IFormEdPixel
{
public:
    explicit TFormEdPixel(QWidget* parent = nullptr);

    vcl::TModalResult Execute(TAstroDocument* document, int32_t x, int32_t y) override;
    bool Painted() const override { return !Editor.NoUndoYet; }
    int32_t LastX() const override { return Editor.FirstEditX; }
    int32_t LastY() const override { return Editor.FirstEditY; }

    TPixelEditor Editor;

    vcl::TPanel TopPanel{this};
    TXMButton ButLeft{&TopPanel};
    TXMButton ButRight{&TopPanel};
    TXMButton ButUp{&TopPanel};
    TXMButton ButDown{&TopPanel};
    TXMButton ButZin{&TopPanel};
    TXMButton ButZout{&TopPanel};
    TXMButton ButNeg{&TopPanel};
    TXMButton ButLumP{&TopPanel};
    TXMButton ButLumM{&TopPanel};
    TXMButton ButCoords{&TopPanel};
    TXMButton ButPaint{&TopPanel};
    TXMButton ButClone{&TopPanel};
    TXMButton ButUndoRedo{&TopPanel};
    TXMButton ButUndoAll{&TopPanel};
    TXMButton ButBlink{&TopPanel};
    TXMButton ButPreview{&TopPanel};
    TXMButton ButPrint{&TopPanel};
    TXMButton ButHelp{&TopPanel};
    THandlePanel GridPanel{this};
    vcl::TPanel BotPanel{this};
    vcl::TLabel LabXY{&BotPanel};
    TNumEdit EdL{&BotPanel};
    vcl::TLabel LabRGB{&BotPanel};
    TNumEdit EdR{&BotPanel};
    TNumEdit EdG{&BotPanel};
    TNumEdit EdB{&BotPanel};
    TXMButton ButOk{&BotPanel};
    TXMButton ButCa{&BotPanel};
    vcl::TPanel ToolPanel{this};
    vcl::TLabel LabLX{&ToolPanel};
    vcl::TLabel LabX{&ToolPanel};
    vcl::TLabel LabLY{&ToolPanel};
    vcl::TLabel LabY{&ToolPanel};
    vcl::TLabel LabR{&ToolPanel};
    TNumEdit EdPaintR{&ToolPanel};
    vcl::TLabel LabG{&ToolPanel};
    TNumEdit EdPaintG{&ToolPanel};
    vcl::TLabel LabB{&ToolPanel};
    TNumEdit EdPaintB{&ToolPanel};
    vcl::TLabel LabelNoise{&ToolPanel};
    TNumEdit EdPaintNoise{&ToolPanel};
    vcl::TLabel Label9{&ToolPanel};
    vcl::TComboBox CBBrushShape{&ToolPanel};
    TNumEdit EdBrushSize{&ToolPanel};
    vcl::TLabel LabOpacity{&ToolPanel};
    TNumEdit EdPaintOpacity{&ToolPanel};
    TXMButton ButExitPaint{&ToolPanel};
    vcl::TPopupMenu PMCoords{this};
    vcl::TMenuItem Origin0{this};
    vcl::TMenuItem Origin1{this};
    vcl::TMenuItem OriginSep{this};
    vcl::TMenuItem Origin2{this};
    vcl::TMenuItem Origin3{this};
    vcl::TTimer TimerBlink{this};
    TQKLang QKLang1{this};

    void ButOkClick();
    void ButUndoAllClick();
    void ButPrintClick();
    void OriginClick(int32_t mode);
    // The edits, labels, buttons and tool panel as the model stands; the grid repainted.
    void ShowState();
    // The brush edits from the model's brush colour.
    void ShowBrushColour();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    void PaintGrid();
    void ValueEditChange(TNumEdit& edit, int32_t channel);
    void PaintEditChange(TNumEdit& edit, int32_t channel);
    void BrushShapeChange();
    // The brush outline follows the mouse, LabX and LabY show its pixel.
    void ShowToolMouse(int32_t x, int32_t y);
    void LayoutGrid();
    // The grid panel's area inside the form (FormResize).
    QRect GridArea() const;

    // Where the mouse last was over the grid with a tool on: the outlines
    // follow it.
    std::optional<TPoint> toolMouse_;
    // The value edits are being filled from the model.
    bool filling_ = false;
};

// Installs the editor as the one the edit-pixels command shows.
void InstallFormEdPixel();

} // namespace ov
