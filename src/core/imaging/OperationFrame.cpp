#include "imaging/OperationFrame.h"

#include "base/ImageProgressHook.h"
#include "platform/Processor.h"

namespace ov {

void TRowProgress::Start() const
{
    if (enabled_) ImageProgress(height_, 0, channel_.Index, channel_.Count);
}

bool TRowProgress::RowDone(int32_t row) const
{
    return !enabled_ || ImageProgress(height_, row, channel_.Index, channel_.Count);
}

int32_t PlaneThreads(const TAImage& source)
{
    const int32_t n = ThreadCount();
    // Three planes with a third each keep the processors busy without
    // oversubscribing them: the waits spin rather than sleep.
    if (source.IsColor() && source.UseColorThreads()) return std::max(1, n / 3);
    return n;
}

bool UseFourLanes(const TAImage& image)
{
    return image.IsLargeForThreads() && platform::UseSSE();
}

TRunSource::TRunSource(const TAImage& dest, const TAImage* source)
{
    if (source == nullptr || source == &dest) {
        copy_ = dest.CreateLike(true, false);
        image_ = copy_.get();
    } else {
        image_ = source;
    }
}

} // namespace ov
