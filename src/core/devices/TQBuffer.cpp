#include "devices/TQBuffer.h"

#include "vcl/EOrvetica.h"

namespace ov {

void TQBuffer::SetSize(int32_t cells, double value)
{
    // The record has 32 cells; a larger count would run past them.
    count_ = cells < 1 ? 1 : (cells > kMaxCells ? kMaxCells : cells);
    Fill(value);
}

void TQBuffer::Add(double value)
{
    cells_[static_cast<size_t>(index_)] = value;
    index_ = (index_ + 1) % count_;
}

void TQBuffer::Fill(double value)
{
    cells_.fill(value);
    index_ = 0;
}

double TQBuffer::WeightedLastTwo() const
{
    if (count_ != 2) throw EOrvetica("QBuffer must be two");
    // The ring index points at the older cell; the other one was written last.
    const double older = cells_[static_cast<size_t>(index_)];
    const double newer = cells_[static_cast<size_t>(1 - index_)];
    return (older + 2.0 * newer) / 3.0;
}

double TQBuffer::Mean() const
{
    double sum = 0.0;
    for (int32_t i = 0; i < count_; ++i)
        sum += cells_[static_cast<size_t>(i)];
    return sum / count_;
}

void TQBuffer::SortDescending()
{
    for (int32_t i = 1; i < count_; ++i) {
        const double value = cells_[static_cast<size_t>(i)];
        int32_t j = i - 1;
        while (j >= 0 && cells_[static_cast<size_t>(j)] < value) {
            cells_[static_cast<size_t>(j + 1)] = cells_[static_cast<size_t>(j)];
            --j;
        }
        cells_[static_cast<size_t>(j + 1)] = value;
    }
}

double TQBuffer::MeanOfTopTwo()
{
    SortDescending();
    if (count_ < 4) return cells_[0];
    return (cells_[0] + cells_[1]) / 2.0;
}

double TQBuffer::MeanWithoutSmallest() const
{
    if (count_ < 2) return Mean();
    // The search starts at 1e9, so a cell above it never counts as the smallest.
    double smallest = 1e9;
    int32_t at = -1;
    double sum = 0.0;
    for (int32_t i = 0; i < count_; ++i) {
        const double value = cells_[static_cast<size_t>(i)];
        sum += value;
        if (value < smallest) {
            smallest = value;
            at = i;
        }
    }
    if (at >= 0) sum -= smallest;
    return sum / (count_ - 1);
}

} // namespace ov
