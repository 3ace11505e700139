#include "devices/TQBuffer.h"

#include "base/EOrvetica.h"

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

} // namespace ov
