#pragma once

#include "base/image/TAImage.h"
#include "tools/PixelEditorCells.h"
#include "vcl/KeyCodes.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TAVisu;
struct TCellFont;

// The pixel editor's model: the pixels around a position of a document's
// image as a grid of cells in GridBitmap (0x00RRGGBB, rows from the bottom),
// a cursor, typed values, colour edits, the paint and clone brushes, the
// backup of the area around the view for Undo/Redo, blinking with the
// unedited image and the preview in the image window. Edits go straight into
// the document's image; the first one saves the document's undo level, so
// that the caller can restore the image when the editor is cancelled.
//
// Positions on the grid are grid-panel pixels (x from the left, y from the
// top); image positions count rows upward. The window owns one model,
// forwards the user's actions and, after OnRefresh or OnRepaint, shows its
// state.
class TPixelEditor
{
public:
    TPixelEditor();
    ~TPixelEditor();
    TPixelEditor(const TPixelEditor&) = delete;
    TPixelEditor& operator=(const TPixelEditor&) = delete;

    // --- State ---

    TAstroDocument* Document = nullptr;
    // The image pixel of the middle cell.
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t CurX = 0;
    int32_t CurY = 0;
    // The first pixel changed since the editor was shown (the view centre
    // until then).
    int32_t FirstEditX = 0;
    int32_t FirstEditY = 0;
    vcl::TBitmap GridBitmap{600, 400, vcl::TPixelFormat::pf32bit};
    // The image area around the view before the last action (colour once
    // taken from a colour image); BackupX0, BackupY0 its first pixel.
    std::unique_ptr<TAImage> Backup;
    int32_t BackupX0 = 0;
    int32_t BackupY0 = 0;
    // The undo image's display state while the unedited image is previewed;
    // made by the first edit.
    std::unique_ptr<TAVisu> SavedVisu;
    int32_t CellW = 42;
    int32_t CellH = 15;
    int32_t ZoomLevel = 13;
    // 0: x, y as they are; 1: both + 1; 2: rows from the top; 3: both.
    int32_t OriginMode = 0;
    bool DarkLook = false;
    bool Typing = false;
    std::string TypedText;
    bool NoUndoYet = true;
    bool FirstEditRecorded = false;
    // Undo/Redo and Undo all may act (a backup was taken).
    bool UndoEnabled = false;
    // Ms tick of the last preview of the edited image; 0 after any edit.
    uint32_t PreviewTick = 0;
    bool Blinking = false;
    int32_t BlinkCount = 0;

    // The brushes: colour as red, green and blue plane values, the noise
    // sigma, the opacity in percent, the side in pixels (1..100), the clone
    // source offset (rows upward) and the shape.
    float BrushR = 0;
    float BrushG = 0;
    float BrushB = 0;
    float Noise = 0;
    float Opacity = 100;
    int32_t Size = 3;
    int32_t CloneDX = -5;
    int32_t CloneDY = 6;
    bool Square = false;
    // A tool is on (Paint, or Clone with CloneMode).
    bool PaintMode = false;
    bool CloneMode = false;
    // The left button is down in a tool.
    bool Painting = false;
    bool SourcePicked = false;
    TPoint SourcePoint{};
    std::optional<TPoint> LastCell;
    TPoint LastMouse{};

    // After a full refresh (the window updates its edits and labels and
    // repaints) and after a redraw of cells alone (it repaints).
    std::function<void()> OnRefresh;
    std::function<void()> OnRepaint;

    // --- Geometry ---

    int32_t Cols() const { return GridBitmap.Width() / CellW; }
    int32_t Rows() const { return GridBitmap.Height() / CellH; }
    // The image pixel of the cell under a grid-panel position.
    TPoint CellAt(int32_t x, int32_t y) const;
    // A position as the user reads it in OriginMode.
    TPoint DisplayCoords(int32_t x, int32_t y) const;
    // "X,Y = x,y" of the cursor in shown coordinates.
    std::string CursorText() const;
    bool ToolActive() const { return PaintMode; }
    bool PaintDown() const { return PaintMode && !CloneMode; }
    bool CloneDown() const { return PaintMode && CloneMode; }
    // The cursor pixel's grey value and planes, as the value edits show them.
    float CursorGray() const;
    TAImage::TRgb CursorRGB() const;

    // --- Lifecycle ---

    // Each show: the cursor and the first edit at the view centre, no tool,
    // no typing, no undo level yet, undo disabled; Refresh.
    void Start();
    // The window closes: the blink stops.
    void Stop();
    // The grid bitmap takes the grid panel's size; DrawGrid.
    void SetGridSize(int32_t width, int32_t height);
    // The model's state a program run starts with (tests start afresh).
    void ResetBrushes();

    // --- Drawing (PixelEditorGrid.cpp) ---

    // DrawGrid of the document's image, then OnRefresh; the image window
    // shows its cursor information for the cursor pixel.
    void Refresh();
    // Every cell of Image (the document's image or its undo image), then the
    // selected points (or the stars) marked.
    void DrawGrid(const TAImage& image);
    void DrawCell(const TAImage& image, int32_t j, int32_t i);
    // Only the cursor's cell (after a full DrawGrid below the text level),
    // then OnRepaint.
    void DrawCursorCell();
    void MarkPoint(int32_t x, int32_t y);

    // --- Buttons and keys ---

    void ScrollLeft();
    void ScrollRight();
    void ScrollDown();
    void ScrollUp();
    void ZoomIn();
    void ZoomOut();
    // Zoom level 7..19 with its cell size; false for other levels.
    bool SetZoomLevel(int32_t level);
    void ToggleDarkLook();
    // The display range as Page Down (brighter: true) or Page Up.
    void StepLuminance(bool pageDown);
    void SetOriginMode(int32_t mode);
    void SwapBackup();
    // Undo all after the user agreed: the undo image back over the image.
    void UndoAll();
    void ButBlinkClick();
    // A tick of the blink timer while the window is visible.
    void BlinkTick();
    void ButPreviewClick();
    // Key down on the grid; true when handled.
    bool KeyDown(int32_t key, vcl::TShiftState shift);
    // A character typed on the grid.
    void KeyPress(char c);
    // Ends typing and writes a non-empty text into the cursor pixel.
    void CommitTyping();
    // Ends typing without writing.
    void CancelTyping();
    // A wheel turn over the window; false when not handled (delta 0 or an
    // edit has the focus).
    bool MouseWheel(int32_t delta, vcl::TShiftState shift, bool editFocused, bool gridFocused);

    // --- Value edits ---

    // One of the value edits was entered: its next change takes a backup.
    void ValueEditEntered() { valueBackupPending_ = true; }
    // Channel 0 the grey value, 1 red, 2 green, 3 blue (colour images only).
    void SetCursorValue(int32_t channel, double value);
    // The pixel's value becomes V with its colour balance kept: planes
    // scaled by V / L, L = 0.3 r + 0.59 g + 0.11 b; grey (V, V, V) when L <= 0.
    void SetGrayKeepColour(int32_t x, int32_t y, float v);

    // --- Mouse on the grid ---

    // Buttons: 0 left, 1 right, 2 middle.
    void MouseDown(int32_t button, vcl::TShiftState shift, int32_t x, int32_t y);
    void MouseMove(int32_t x, int32_t y);
    void MouseUp(int32_t button, vcl::TShiftState shift, int32_t x, int32_t y);
    // A pan or zoom drag is on: the window captures the mouse and hides the cursor.
    bool Dragging() const { return drag_ != TDrag::None; }

    // --- Edits ---

    // The first edit saves the document's undo level.
    void PrepareEdit();
    void RecordFirstEdit(int32_t x, int32_t y);
    // The image area around the view into Backup; undo enabled.
    void TakeBackup();

    // --- Tools (PixelEditorPaint.cpp) ---

    void ButPaintClick();
    void ButCloneClick();
    // "Back": the tool off.
    void ButExitPaintClick();
    // The brush at a grid-panel position (one cell once per stroke).
    void PaintAt(int32_t x, int32_t y);
    // The brush colour := the red, green and blue of an image pixel.
    void TakeBrushColour(int32_t x, int32_t y);

    // The outline of the brush (or the clone source) at a grid-panel
    // position: the box's corners, its colour (TColor) and shape.
    struct TBrushOutline
    {
        int32_t Left, Top, Right, Bottom;
        vcl::TColor Color;
        bool Square;
    };
    TBrushOutline BrushOutline(int32_t x, int32_t y, vcl::TColor colour) const;
    // The outlines to draw after a mouse move in a tool: the brush at the
    // mouse and, in Clone mode, the source.
    std::vector<TBrushOutline> ToolOutlines(int32_t x, int32_t y) const;

private:
    enum class TDrag
    {
        None,
        Pan,
        Zoom
    };

    const TAImage& Image() const;
    TAImage& Image();
    // The cell text is drawn over a cell: the glyphs of Text from (X, Y),
    // the bottom-left corner of the first glyph.
    void DrawCellText(const std::string& text, int32_t x, int32_t y);
    void DrawGlyph(const TCellFont& font, int32_t slot, int32_t x, int32_t y);
    uint32_t CellFill(const TAImage& image, int32_t x, int32_t y, bool typed) const;
    // The grey value as its cell shows it (rounded for a colour image of whole numbers).
    double CellValueOf(const TAImage& image, int32_t x, int32_t y) const;
    bool CursorInView() const;
    void FollowCursor();
    void MoveCursor(int32_t dx, int32_t dy);
    void ModeChanged();
    void ToolMove(int32_t x, int32_t y);
    void ShowCursorInfoAt(int32_t x, int32_t y);
    // The image the grid shows while blinking (the undo image on even counts).
    void DrawBlinkFrame(bool undoImage);

    bool valueBackupPending_ = false;
    bool afterPadMinus_ = false;
    uint32_t lastClickTick_ = 0;
    bool lastClickValid_ = false;
    TPoint lastClickPixel_{};
    TDrag drag_ = TDrag::None;
    bool dragIsClick_ = false;
    TPoint pressMouse_{};
    TPoint pressCentre_{};
    TPoint pressCursor_{};
    int32_t pressLevel_ = 13;
};

} // namespace ov
