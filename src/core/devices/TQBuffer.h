#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov {

// A small ring of guide errors (or other readings) that the guide code
// averages. It holds 1 to 32 cells and starts with one cell of 0.
//
//   TQBuffer errors;
//   errors.SetSize(2, 0.0);
//   errors.Add(3.0);
//   errors.Add(6.0);
//   errors.WeightedLastTwo(); // 5: the newer cell counts twice
class TQBuffer
{
public:
    static constexpr int32_t kMaxCells = 32;

    TQBuffer() = default;
    // SetSize(Cells, Value).
    TQBuffer(int32_t cells, double value) { SetSize(cells, value); }

    // Cell count := Cells, at least 1 and at most 32 (the cells there are),
    // then Fill(Value).
    void SetSize(int32_t cells, double value);
    // Stores Value at the ring index and moves the index on.
    void Add(double value);
    // Every cell := Value; the ring index back to the first cell.
    void Fill(double value);
    // (older + 2 x newer) / 3 of a two-cell buffer, newer being the cell
    // written last; raises "QBuffer must be two" for any other count.
    double WeightedLastTwo() const;
    // Sum / count.
    double Mean() const;
    // Insertion sort of the cells, largest first; the ring index stays.
    void SortDescending();
    // Sorts, then the largest cell below 4 cells, else the mean of the two
    // largest.
    double MeanOfTopTwo();
    // The mean without one occurrence (the first) of the smallest cell, the
    // plain mean below 2 cells. Cells above 1e9 are never the smallest.
    double MeanWithoutSmallest() const;

    int32_t Count() const { return count_; }
    double Cell(int32_t index) const { return cells_[static_cast<size_t>(index)]; }

private:
    std::array<double, kMaxCells> cells_{};
    int32_t count_ = 1;
    int32_t index_ = 0;
};

} // namespace ov
