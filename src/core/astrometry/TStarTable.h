#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
struct TStarItem;

// What a Stars window knows of its table, without the window: the document
// shown, the current row, the marked stars, the column sorted last, and the
// timing of highlights on the image. Rows count as the grid shows them: row
// 0 the header, row r star r - 1, and one empty row after the last star.
//
//   TStarTable table;
//   table.Document = document;
//   table.Reload();                // rows follow the star count
//   table.ToggleMark(3);           // Ctrl+click on star 3
//   table.SortByField(kStarFieldFlux);
//   for (int32_t i : table.ChosenStars()) ...
class TStarTable
{
public:
    static constexpr int32_t kMarkSlots = 20;
    // Two highlights of one star this close remove it again.
    static constexpr uint64_t kHighlightToggleMs = 3000;
    // A selection this soon after a Shift+wheel turn highlights its star.
    static constexpr uint64_t kWheelSelectMs = 1000;
    // Image clicks closer than this to the last one, in both axes, are
    // ignored.
    static constexpr int32_t kClickSlack = 3;
    // How near a click a star is looked for.
    static constexpr int32_t kClickTolerance = 2;

    TAstroDocument* Document = nullptr;
    // Star indices, -1 for a free slot.
    std::array<int32_t, kMarkSlots> Marks;
    // The field sorted last, -1 when none (the next sort by it reverses).
    int32_t SortColumn = -1;
    int32_t RowCount = 2;
    int32_t Row = 1;
    // The star highlighted last and when; no time after its removal.
    int32_t LastHighlighted = -1;
    std::optional<uint64_t> HighlightTime;
    // The time of the last Shift+wheel turn.
    std::optional<uint64_t> WheelTime;
    // The last image position a click was taken at.
    int32_t LastX = -1000;
    int32_t LastY = -1000;
    // The star file chosen last in the open dialog (read again by
    // Ctrl+Shift+Enter).
    std::string LastOpenedFile;

    TStarTable();

    // --- Marks ---
    void ClearMarks();
    int32_t MarkCount() const;
    // The star of the N-th used slot, N from 1; -1 when there are fewer.
    int32_t NthMark(int32_t n) const;
    bool IsMarked(int32_t index) const;
    // Unmarks a marked star (false); else marks it in the first free slot
    // (true); with every slot used nothing changes (false). The first mark
    // is remembered program-wide (MarkedStar); unmarking and ClearMarks
    // forget it.
    bool ToggleMark(int32_t index);
    // What the commands act on: the marked stars in slot order when there
    // are any, else the current row's star, else nothing.
    std::vector<int32_t> ChosenStars() const;

    // --- Rows ---
    int32_t StarCount() const;
    // The current row's star, -1 on the header or the empty row.
    int32_t SelectedStarIndex() const;
    const TStarItem* SelectedStar() const;
    TStarItem* SelectedStar();
    // The row count becomes the star count + 2; a current row beyond the
    // last star then moves onto it. True when the row count changed.
    bool Reload();
    // The current row, kept within 1 .. RowCount - 1.
    void SetRow(int32_t row);
    // The row one star down (Forward) or up from the current one, within
    // the stars; the current row when there are none.
    int32_t MovedRow(bool forward) const;
    void MoveSelection(bool forward) { Row = MovedRow(forward); }

    // --- The image ---
    // The star under an image click at (X, Y), -1 when none or when the
    // click is ignored: no document, a window without width (WindowWidth),
    // no stars, or within kClickSlack of the last click taken.
    int32_t StarAtClick(int32_t x, int32_t y, int32_t windowWidth);
    // Highlights star Index on the image; the same star again within
    // kHighlightToggleMs removes the highlight instead. Invalid indices do
    // nothing.
    void HighlightStarOnImage(int32_t index);
    // Highlights the star highlighted last again.
    void RestoreSelection();
    // The document shows no highlighted star.
    void HighlightNothing();
    void RememberWheel();
    bool WheelTurnedRecently() const;

    // --- Reference flags, by the keys and Shift+clicks ---
    // AstroRef only for a star with coordinates, PhotoRef only with a
    // magnitude; true when it changed.
    bool ToggleAstroRef(int32_t index);
    bool TogglePhotoRef(int32_t index);

    // --- Sorting ---
    // The sign of key(A) - key(B) for Field, negated when Field is
    // SortColumn; larger keys sort first. A NaN difference counts as 0.
    int32_t Compare(const TStarItem& a, const TStarItem& b, int32_t field) const;
    // Sorts Items by Compare: a quicksort about a copy of the middle record
    // that leaves equal records where they are.
    void QuickSort(std::span<TStarItem> items, int32_t field) const;
    // A header click: the document's stars sorted by Field, then SortColumn
    // becomes Field (or -1 when it was Field) and the marks are cleared.
    void SortByField(int32_t field);

private:
    void RememberMarkedStar(int32_t index) const;
};

// The sort key of Field for the numeric fields (all but the name, 19).
double StarSortKey(const TStarItem& star, int32_t field);

// The process-wide flag that makes the next SetDocument of a Stars window
// do nothing (a copy adding stars one by one sets it before each).
void SetStarWindowsSuppressed(bool suppressed);
// Whether it is set; clears it.
bool TakeStarWindowsSuppressed();

} // namespace ov
