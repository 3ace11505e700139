/*
 * Holds the state of a zoomed pixel grid and turns buttons, keys and mouse actions into view
 * changes or into edits written straight to the document's image. Document must be set before any
 * action that reaches the image, and Start resets the session state. A single-pixel edit calls
 * PrepareEdit, which saves the document's undo level once, takes a backup for SwapBackup where one
 * is due, writes the pixel and then calls RecordFirstEdit. View changes end in Refresh, while
 * typing redraws just the cursor's cell.
 */
#include "tools/PixelEditor.h"

#include "base/Colors.h"
#include "base/display/TAVisu.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// Two left clicks on one pixel within this time start typing its value.
constexpr uint32_t kPixelTypingClickMs = 250;
// The backup reaches this far around the view: the largest brush and a
// pixel on each side.
constexpr int32_t kPixelBackupMargin = 102;
// A backup that must grow grows this much beyond the need, so that small
// changes of the view do not reallocate it.
constexpr int32_t kPixelBackupSlack = 20;
// Pixels of mouse movement per zoom level in a zoom drag.
constexpr int32_t kPixelZoomDragStep = 20;

// MouseDown ignores a left press with a modifier, leaving it to MouseUp, which picks a colour or
// clone source in a tool.
bool PixelModifierHeld(vcl::TShiftState shift)
{
    return shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssCtrl) || shift.Contains(vcl::ssAlt);
}

} // namespace

TPixelEditor::TPixelEditor()
{
    DarkLook = IsDarkSkin();
}

TPixelEditor::~TPixelEditor() = default;

void TPixelEditor::ResetBrushes()
{
    BrushR = BrushG = BrushB = 0;
    Noise = 0;
    Opacity = 100;
    Size = 3;
    CloneDX = -5;
    CloneDY = 6;
    Square = false;
}

const TAImage& TPixelEditor::Image() const
{
    return *Document->Image;
}

TAImage& TPixelEditor::Image()
{
    return *Document->Image;
}

// --- Geometry ---

TPoint TPixelEditor::CellAt(int32_t x, int32_t y) const
{
    const int32_t fromBottom = GridBitmap.Height() - 1 - y;
    // Floor division: positions left of or below the grid belong to the
    // cells beyond its edge, not to the first cell.
    const auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // With a 600 pixel wide grid and 42 pixel cells there are 14 columns: x = 300 is column 7 and
    // gives CentreX, while x = -1 gives column -1, one pixel left of the view.
    return {floorDiv(x, CellW) + CentreX - Cols() / 2, floorDiv(fromBottom, CellH) + CentreY - Rows() / 2};
}

TPoint TPixelEditor::DisplayCoords(int32_t x, int32_t y) const
{
    // The flip comes before the + 1, so in mode 3 the top row of a 100 row image goes from 99 to 0
    // and reads as 1.
    if ((OriginMode == 2 || OriginMode == 3) && Document) y = Image().Height() - y - 1;
    if (OriginMode == 1 || OriginMode == 3) {
        x++;
        y++;
    }
    return {x, y};
}

std::string TPixelEditor::CursorText() const
{
    const TPoint shown = DisplayCoords(CurX, CurY);
    return vcl::Format("X,Y = %d,%d", {shown.x, shown.y});
}

float TPixelEditor::CursorGray() const
{
    return Image().GetPixelGray(CurX, CurY);
}

TAImage::TRgb TPixelEditor::CursorRGB() const
{
    return Image().GetRGB(CurX, CurY);
}

bool TPixelEditor::CursorInView() const
{
    // The inverse of CellAt's offset: with 14 columns the view spans CentreX - 7 to CentreX + 6.
    const int32_t j = CurX - CentreX + Cols() / 2;
    const int32_t i = CurY - CentreY + Rows() / 2;
    return j >= 0 && j < Cols() && i >= 0 && i < Rows();
}

// --- Lifecycle ---

void TPixelEditor::Start()
{
    CurX = FirstEditX = CentreX;
    CurY = FirstEditY = CentreY;
    FirstEditRecorded = false;
    lastClickValid_ = false;
    PaintMode = false;
    Painting = false;
    SourcePicked = false;
    LastCell.reset();
    Typing = false;
    TypedText.clear();
    // Makes the next PrepareEdit save a new undo level for this session.
    NoUndoYet = true;
    UndoEnabled = false;
    Blinking = false;
    drag_ = TDrag::None;
    Refresh();
}

void TPixelEditor::Stop()
{
    Blinking = false;
    drag_ = TDrag::None;
    Painting = false;
}

void TPixelEditor::SetGridSize(int32_t width, int32_t height)
{
    GridBitmap.SetSize(std::max(width, 1), std::max(height, 1));
    if (Document) DrawGrid(Image());
}

// --- Buttons ---

void TPixelEditor::ScrollLeft()
{
    // The centre may leave the image by half a view: with 14 columns it stops at -7. The cursor
    // moves along and so stays in the same cell.
    if (CentreX - 1 < -(Cols() / 2)) return;
    CentreX--;
    CurX--;
    Refresh();
}

void TPixelEditor::ScrollRight()
{
    // The limit is reached when the leftmost column shows the image's last column.
    if (CentreX + 1 - Cols() / 2 >= Image().Width()) return;
    CentreX++;
    CurX++;
    Refresh();
}

void TPixelEditor::ScrollDown()
{
    if (CentreY - 1 < -(Rows() / 2)) return;
    CentreY--;
    CurY--;
    Refresh();
}

void TPixelEditor::ScrollUp()
{
    if (CentreY + 1 - Rows() / 2 >= Image().Height()) return;
    CentreY++;
    CurY++;
    Refresh();
}

bool TPixelEditor::SetZoomLevel(int32_t level)
{
    // A refused level changes nothing, and the zoom methods rely on the false to skip their
    // redraw. Level and cell size must change together, because Cols and Rows derive from the cell
    // size.
    if (level < kPixelEditorMinLevel || level > kPixelEditorMaxLevel) return false;
    ZoomLevel = level;
    const TCellSize cell = CellSizeOfLevel(level);
    CellW = cell.W;
    CellH = cell.H;
    return true;
}

void TPixelEditor::ZoomIn()
{
    if (Typing || !SetZoomLevel(ZoomLevel + 1)) return;
    // Larger cells mean fewer in view, so a cursor near the edge could drop out; the view is then
    // centred on it. With 14 columns that happens from a distance of 7.
    if (std::abs(CurX - CentreX) >= Cols() / 2 || std::abs(CurY - CentreY) >= Rows() / 2) {
        CentreX = CurX;
        CentreY = CurY;
    }
    Refresh();
}

void TPixelEditor::ZoomOut()
{
    if (Typing || !SetZoomLevel(ZoomLevel - 1)) return;
    Refresh();
}

void TPixelEditor::ToggleDarkLook()
{
    DarkLook = !DarkLook;
    Refresh();
}

void TPixelEditor::StepLuminance(bool pageDown)
{
    Document->StepDisplayRange(pageDown ? vcl::VK_NEXT : vcl::VK_PRIOR, {});
    Refresh();
}

void TPixelEditor::SetOriginMode(int32_t mode)
{
    OriginMode = std::clamp(mode, 0, 3);
    Refresh();
}

void TPixelEditor::SwapBackup()
{
    // Exchanges pixels instead of copying them back, so a second call redoes what the first undid.
    // The area is the one stored by TakeBackup, wherever the view has scrolled since; backup cells
    // beyond the image are skipped.
    if (!Backup) return;
    TAImage& image = Image();
    for (int32_t i = 0; i < Backup->Height(); i++) {
        const int32_t y = BackupY0 + i;
        if (y < 0 || y >= image.Height()) continue;
        for (int32_t j = 0; j < Backup->Width(); j++) {
            const int32_t x = BackupX0 + j;
            if (x < 0 || x >= image.Width()) continue;
            const TAImage::TRgb kept = Backup->GetRGB(j, i);
            const TAImage::TRgb now = image.GetRGB(x, y);
            image.SetPixelRGB(x, y, kept.R, kept.G, kept.B);
            Backup->SetPixelRGB(j, i, now.R, now.G, now.B);
        }
    }
    PreviewTick = 0;
    Refresh();
}

void TPixelEditor::UndoAll()
{
    // Only the level this editor saved may be put back: without one the
    // newest level belongs to an earlier operation.
    if (NoUndoYet || !Document->CanUndo()) return;
    Document->RestoreFromUndo();
    Document->UpdateAllViews();
    PreviewTick = 0;
    // The backup itself stays; the flag is off until the next TakeBackup.
    UndoEnabled = false;
    Refresh();
}

void TPixelEditor::DrawBlinkFrame(bool undoImage)
{
    if (undoImage)
        DrawGrid(*Document->GetUndoImage());
    else
        DrawGrid(Image());
    if (OnRepaint) OnRepaint();
}

void TPixelEditor::ButBlinkClick()
{
    if (!Document->CanUndo()) return;
    // Starting shows the undo image at once as count 0, so the first tick brings the edited image.
    // Stopping draws the edited image.
    BlinkCount = 0;
    Blinking = !Blinking;
    DrawBlinkFrame(Blinking);
}

void TPixelEditor::BlinkTick()
{
    if (!Blinking || !Document->CanUndo()) return;
    BlinkCount++;
    DrawBlinkFrame(BlinkCount % 2 == 0);
}

void TPixelEditor::ButPreviewClick()
{
    if (!Document->CanUndo() || !SavedVisu) return;
    const uint32_t now = platform::TickCount();
    // Clicks alternate: the first renders the edited image, and another within 5000 ms shows the
    // unedited one. Setting the tick to 0 afterwards, as edits do, makes the next click render the
    // edited image again. The unsigned difference stays right when the tick counter wraps.
    if (now - PreviewTick > 5000) {
        Document->ComputeImageRange();
        Document->UpdateAllViews();
        PreviewTick = now;
        return;
    }
    // The unedited image is shown with the edited image's stretch, so that
    // only the pixels differ; the undo image keeps its own display state.
    TAImage* undo = Document->GetUndoImage();
    undo->Visu.AssignTo(*SavedVisu);
    undo->Visu.AssignPaletteTo(*SavedVisu);
    Image().CopyDisplayTo(*undo);
    Document->ShowUndoImage();
    // Put back only after ShowUndoImage, which needs the borrowed stretch.
    SavedVisu->AssignTo(undo->Visu);
    SavedVisu->AssignPaletteTo(undo->Visu);
    PreviewTick = 0;
}

// --- Keys ---

void TPixelEditor::MoveCursor(int32_t dx, int32_t dy)
{
    // The typed text belongs to the pixel being left, so it is written before the cursor moves.
    CommitTyping();
    CurX += dx;
    CurY += dy;
    // The view follows by the same step only when the cursor has left it, which keeps the cursor
    // in the edge cell.
    if (!CursorInView()) {
        CentreX += dx;
        CentreY += dy;
    }
    Refresh();
}

bool TPixelEditor::KeyDown(int32_t key, vcl::TShiftState shift)
{
    // The keypad minus zooms out, and its character would also reach KeyPress; this flag makes
    // KeyPress drop it. Every other key down clears it.
    afterPadMinus_ = key == vcl::VK_SUBTRACT;
    if (Typing) {
        // Delete removes the last character just as Backspace does. On an empty text Delete is
        // still consumed, while Backspace falls through and is reported as unhandled.
        if (key == vcl::VK_DELETE || (key == vcl::VK_BACK && !TypedText.empty())) {
            if (!TypedText.empty()) TypedText.pop_back();
            DrawCursorCell();
            return true;
        }
        if (key == vcl::VK_RETURN) {
            CommitTyping();
            Refresh();
            return true;
        }
        if (key == vcl::VK_ESCAPE) {
            CancelTyping();
            return true;
        }
    }
    // While a tool is on, the arrows scroll the view even without Shift. At the image's edge they
    // do nothing but still count as handled.
    const bool scroll = shift.Contains(vcl::ssShift) || ToolActive();
    switch (key) {
    case vcl::VK_LEFT:
        if (CurX > 0) scroll ? ScrollLeft() : MoveCursor(-1, 0);
        return true;
    case vcl::VK_RIGHT:
        if (CurX < Image().Width() - 1) scroll ? ScrollRight() : MoveCursor(1, 0);
        return true;
    case vcl::VK_DOWN:
        if (CurY > 0) scroll ? ScrollDown() : MoveCursor(0, -1);
        return true;
    case vcl::VK_UP:
        if (CurY < Image().Height() - 1) scroll ? ScrollUp() : MoveCursor(0, 1);
        return true;
    case vcl::VK_ADD:
        ZoomIn();
        return true;
    case vcl::VK_SUBTRACT:
        ZoomOut();
        return true;
    // These two codes are F11 and F12.
    case vcl::VK_F1 + 10:
    case vcl::VK_F1 + 11:
        ToggleDarkLook();
        return true;
    case 'C':
        if (ToolActive() || Typing) return false;
        TakeBrushColour(CurX, CurY);
        return true;
    case 'V': {
        if (ToolActive() || Typing) return false;
        // The undo level and the backup must both be taken before the pixel is overwritten.
        PrepareEdit();
        TakeBackup();
        Image().SetPixelRGB(CurX, CurY, BrushR, BrushG, BrushB);
        RecordFirstEdit(CurX, CurY);
        Refresh();
        return true;
    }
    case 'S':
        Document->SelectPointAt(CurX, CurY);
        return true;
    default:
        return false;
    }
}

void TPixelEditor::KeyPress(char c)
{
    if (ToolActive() || afterPadMinus_) return;
    // Works on a copy, so a refused character neither starts typing nor alters the text.
    std::string text = Typing ? TypedText : std::string();
    if (!TypeCellCharacter(text, c)) return;
    Typing = true;
    TypedText = std::move(text);
    DrawCursorCell();
}

// An empty text ends typing and leaves the pixel as it was. Nothing is redrawn here; the callers
// in this class refresh afterwards.
void TPixelEditor::CommitTyping()
{
    if (!Typing) return;
    Typing = false;
    if (TypedText.empty()) return;
    const double v = ParseCellValue(TypedText);
    TypedText.clear();
    PrepareEdit();
    TakeBackup();
    TAImage& image = Image();
    if (image.IsColor())
        SetGrayKeepColour(CurX, CurY, static_cast<float>(v));
    else
        image.SetPixelRGB(CurX, CurY, 0, static_cast<float>(v), 0);
    RecordFirstEdit(CurX, CurY);
}

void TPixelEditor::CancelTyping()
{
    if (!Typing) return;
    Typing = false;
    TypedText.clear();
    DrawCursorCell();
}

bool TPixelEditor::MouseWheel(int32_t delta, vcl::TShiftState shift, bool editFocused, bool gridFocused)
{
    // Order of precedence: an edit with the focus keeps the wheel, then a value being typed on the
    // focused grid steps by 1, then zoom, then the display range.
    if (delta == 0 || editFocused) return false;
    if (Typing && gridFocused) {
        TypedText = AdjustTypedValue(TypedText, delta > 0 ? 1.0 : -1.0);
        DrawCursorCell();
    } else if (GlobalOptions.WheelZooms(shift)) {
        delta > 0 ? ZoomIn() : ZoomOut();
    } else {
        Document->StepDisplayRangeByWheel(delta, shift, false);
        Refresh();
    }
    return true;
}

// --- Value edits ---

void TPixelEditor::SetGrayKeepColour(int32_t x, int32_t y, float v)
{
    const TAImage::TRgb p = Image().GetRGB(x, y);
    const float l = 0.3f * p.R + 0.59f * p.G + 0.11f * p.B;
    // Without a positive luminance there is no ratio to scale by, and zero would divide by zero.
    if (l <= 0) {
        Image().SetPixelRGB(x, y, v, v, v);
        return;
    }
    // For (100, 200, 50) the luminance is 30 + 118 + 5.5 = 153.5; v = 307 gives k = 2 and (200,
    // 400, 100).
    const float k = v / l;
    Image().SetPixelRGB(x, y, k * p.R, k * p.G, k * p.B);
}

void TPixelEditor::SetCursorValue(int32_t channel, double value)
{
    if (ToolActive()) return;
    TAImage& image = Image();
    if (channel != 0 && !image.IsColor()) return;
    PrepareEdit();
    // One backup per entry into a value edit: several changes made there are swapped back together
    // by SwapBackup.
    if (valueBackupPending_) {
        valueBackupPending_ = false;
        TakeBackup();
    }
    const float v = static_cast<float>(value);
    if (!image.IsColor()) {
        image.SetPixelRGB(CurX, CurY, 0, v, 0);
    } else if (channel == 0) {
        SetGrayKeepColour(CurX, CurY, v);
    } else {
        TAImage::TRgb p = image.GetRGB(CurX, CurY);
        (channel == 1 ? p.R : channel == 2 ? p.G : p.B) = v;
        image.SetPixelRGB(CurX, CurY, p.R, p.G, p.B);
    }
    RecordFirstEdit(CurX, CurY);
    DrawCursorCell();
}

// --- Mouse ---

void TPixelEditor::MouseDown(int32_t button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    if (button == 0) {
        if (Blinking || PixelModifierHeld(shift)) return;
        if (ToolActive()) {
            // The first press after a source pick fixes the clone offset in whole cells, and later
            // strokes keep it. With 42 by 15 cells, a source at (210, 30) and a press at (84, 60)
            // give 126 / 42 = 3 columns right and -30 / -15 = 2 rows up; the negative divisor is
            // there because panel y grows downwards.
            if (SourcePicked) {
                CloneDX =
                    static_cast<int32_t>(std::nearbyint(static_cast<double>(SourcePoint.x - x) / CellW));
                CloneDY =
                    static_cast<int32_t>(std::nearbyint(static_cast<double>(SourcePoint.y - y) / -CellH));
                SourcePicked = false;
            }
            Painting = true;
            LastCell.reset();
            // Taken once at the press, so SwapBackup exchanges the whole stroke.
            TakeBackup();
            ToolMove(x, y);
            return;
        }
        CommitTyping();
        const TPoint pixel = CellAt(x, y);
        CurX = pixel.x;
        CurY = pixel.y;
        Refresh();
        const uint32_t now = platform::TickCount();
        // Compares image pixels rather than mouse positions, so small movements within a cell
        // still count as the same place.
        const bool twice = lastClickValid_ && now - lastClickTick_ < kPixelTypingClickMs &&
                           lastClickPixel_.x == pixel.x && lastClickPixel_.y == pixel.y;
        lastClickValid_ = true;
        lastClickTick_ = now;
        lastClickPixel_ = pixel;
        if (twice) {
            Typing = true;
            TypedText = FormatCellValue(CellValueOf(Image(), CurX, CurY));
            DrawCursorCell();
        }
        return;
    }
    // During typing, a right or middle press only cancels the text and starts no drag.
    if (Typing) {
        CancelTyping();
        return;
    }
    drag_ = button == 1 ? TDrag::Pan : TDrag::Zoom;
    dragIsClick_ = true;
    pressMouse_ = {x, y};
    // Moves are computed from this state at the press, not from the previous move, so rounding
    // errors do not build up.
    pressCentre_ = {CentreX, CentreY};
    pressCursor_ = {CurX, CurY};
    pressLevel_ = ZoomLevel;
}

void TPixelEditor::MouseMove(int32_t x, int32_t y)
{
    if (drag_ == TDrag::Pan) {
        // The view moves two cells for each cell width of mouse travel: 42 pixels to the left with
        // 42 pixel cells move the centre 2 columns right. Travel below half a cell rounds to 0.
        const int32_t a = (pressMouse_.x - x) * 2 / CellW;
        const int32_t b = (pressMouse_.y - y) * 2 / CellH;
        // One cell of travel still counts as a click. Once cleared, the flag stays so even if the
        // mouse returns.
        if (std::abs(a) + std::abs(b) > 1) dragIsClick_ = false;
        CentreX = std::clamp(pressCentre_.x + a, 0, Image().Width() - 1);
        CentreY = std::clamp(pressCentre_.y - b, 0, Image().Height() - 1);
        // Uses the centre's move after clamping, so the cursor keeps its cell when the pan stops
        // at an edge.
        CurX = pressCursor_.x + CentreX - pressCentre_.x;
        CurY = pressCursor_.y + CentreY - pressCentre_.y;
        Refresh();
        return;
    }
    if (drag_ == TDrag::Zoom) {
        // From level 13, dragging up by 45 pixels adds 45 / 20 = 2 levels, giving 15.
        const int32_t level = std::clamp(pressLevel_ + (pressMouse_.y - y) / kPixelZoomDragStep,
                                         kPixelEditorMinLevel, kPixelEditorMaxLevel);
        if (level != ZoomLevel) {
            SetZoomLevel(level);
            Refresh();
        }
        return;
    }
    if (ToolActive() && !Blinking) ToolMove(x, y);
}

void TPixelEditor::MouseUp(int32_t button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    // Has to be evaluated before drag_ is reset below. A right button that really panned picks
    // nothing.
    const bool rightClick = button == 1 && drag_ == TDrag::Pan && dragIsClick_;
    if (button == 0 && Blinking)
        ButBlinkClick();
    else if (ToolActive() && !Blinking && (rightClick || PixelModifierHeld(shift))) {
        if (CloneMode) {
            // The source is kept in panel pixels; the next left press turns it into an offset.
            SourcePicked = true;
            SourcePoint = {x, y};
        } else {
            const TPoint pixel = CellAt(x, y);
            TakeBrushColour(pixel.x, pixel.y);
        }
    }
    drag_ = TDrag::None;
    Painting = false;
}

// --- Edits ---

void TPixelEditor::PrepareEdit()
{
    // Saves one level for the whole session, so UndoAll goes back to the state before the first
    // edit.
    if (NoUndoYet) Document->PrepareUndo();
    if (!SavedVisu) SavedVisu = std::make_unique<TAVisu>();
    NoUndoYet = false;
}

void TPixelEditor::RecordFirstEdit(int32_t x, int32_t y)
{
    if (FirstEditRecorded) return;
    FirstEditX = x;
    FirstEditY = y;
    FirstEditRecorded = true;
}

void TPixelEditor::TakeBackup()
{
    const TAImage& image = Image();
    // The margin is split evenly: with 14 columns and CentreX = 200 in a wide image, 116 columns
    // from 142 to 257 are needed, 51 on each side of the view's 193 to 206.
    const int32_t w = std::min(Cols() + kPixelBackupMargin, image.Width());
    const int32_t h = std::min(Rows() + kPixelBackupMargin, image.Height());
    if (!Backup) Backup = std::make_unique<TAImage>();
    // The backup is reused while it is large enough and never shrinks here. It must be a colour
    // image, since SwapBackup exchanges all three planes.
    if (Backup->Width() < w || Backup->Height() < h || !Backup->IsColor()) {
        Backup->Resize(w + kPixelBackupSlack, h + kPixelBackupSlack, true);
        Backup->Fill(0.0f);
    }
    // The centre may lie outside the image after scrolling; clamping keeps the first pixel inside
    // it.
    BackupX0 = std::clamp(CentreX - Cols() / 2 - kPixelBackupMargin / 2, 0, image.Width() - 1);
    BackupY0 = std::clamp(CentreY - Rows() / 2 - kPixelBackupMargin / 2, 0, image.Height() - 1);
    image.CopyRegionTo(*Backup, BackupX0, BackupY0, false);
    UndoEnabled = true;
    PreviewTick = 0;
}

} // namespace ov
