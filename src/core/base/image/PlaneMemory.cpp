#include "base/image/PlaneMemory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif

constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kMaxPlaneCacheLimit = size_t{1} << 30;

size_t HugePageBytes(size_t bytes)
{
    return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

// Maps Mapped bytes (whole huge pages) at a huge-page boundary: one more
// huge page is mapped and the unaligned ends given back.
void* MapHugePageBlock(size_t mapped)
{
    const size_t span = mapped + kHugePageBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const size_t head = aligned - start;
    const size_t tail = span - head - mapped;
    if (head > 0) munmap(raw, head);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + mapped), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    // Without huge pages (switched off, or none to be had) the block still
    // works with small ones.
    madvise(block, mapped, MADV_HUGEPAGE);
    return block;
}

size_t DefaultPlaneCacheLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const size_t physical = static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
    return std::min(physical / 16, kMaxPlaneCacheLimit);
}

// The freed large blocks kept for reuse, oldest first.
class TPlaneCache
{
public:
    void* Take(size_t mapped)
    {
        std::lock_guard guard(lock_);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->Mapped != mapped) continue;
            void* block = it->Block;
            bytes_ -= mapped;
            kept_.erase(std::next(it).base());
            return block;
        }
        return nullptr;
    }

    void Keep(void* block, size_t mapped)
    {
        if (mapped > Limit()) {
            munmap(block, mapped);
            return;
        }
        std::vector<TKept> released;
        {
            std::lock_guard guard(lock_);
            kept_.push_back({block, mapped});
            bytes_ += mapped;
            ReleaseBeyond(limit_, released);
        }
        Unmap(released);
    }

    size_t Limit()
    {
        std::lock_guard guard(lock_);
        return limit_;
    }

    void SetLimit(size_t bytes)
    {
        std::vector<TKept> released;
        {
            std::lock_guard guard(lock_);
            limit_ = bytes;
            ReleaseBeyond(limit_, released);
        }
        Unmap(released);
    }

    void ReleaseAll()
    {
        std::vector<TKept> released;
        {
            std::lock_guard guard(lock_);
            ReleaseBeyond(0, released);
        }
        Unmap(released);
    }

    size_t Bytes()
    {
        std::lock_guard guard(lock_);
        return bytes_;
    }

private:
    struct TKept
    {
        void* Block;
        size_t Mapped;
    };

    // The oldest blocks go until the rest fits; they are unmapped outside
    // the lock.
    void ReleaseBeyond(size_t limit, std::vector<TKept>& released)
    {
        size_t n = 0;
        while (bytes_ > limit && n < kept_.size()) {
            bytes_ -= kept_[n].Mapped;
            released.push_back(kept_[n]);
            ++n;
        }
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<ptrdiff_t>(n));
    }

    static void Unmap(const std::vector<TKept>& blocks)
    {
        for (const TKept& k : blocks)
            munmap(k.Block, k.Mapped);
    }

    std::mutex lock_;
    std::vector<TKept> kept_;
    size_t bytes_ = 0;
    size_t limit_ = DefaultPlaneCacheLimit();
};

// Never destroyed: a plane of a static image may be freed at exit after the
// cache would have gone (it is made at the first large plane, which may come
// after such an image).
TPlaneCache& PlaneCache()
{
    static TPlaneCache* const cache = new TPlaneCache;
    return *cache;
}

bool IsMappedPlaneBlock(size_t bytes)
{
    return kMapLargeBlocks && bytes >= kLargePlaneBytes;
}

} // namespace

void* AllocatePlaneBlock(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    if (!IsMappedPlaneBlock(bytes)) return std::malloc(bytes);
    const size_t mapped = HugePageBytes(bytes);
    if (void* kept = PlaneCache().Take(mapped)) return kept;
    if (void* block = MapHugePageBlock(mapped)) return block;
    // The kept blocks of other sizes may be what the system is short of.
    PlaneCache().ReleaseAll();
    return MapHugePageBlock(mapped);
}

void FreePlaneBlock(void* block, size_t bytes)
{
    if (block == nullptr) return;
    if (!IsMappedPlaneBlock(bytes)) {
        std::free(block);
        return;
    }
    PlaneCache().Keep(block, HugePageBytes(bytes));
}

size_t PlaneCacheLimit()
{
    return PlaneCache().Limit();
}

void SetPlaneCacheLimit(size_t bytes)
{
    PlaneCache().SetLimit(bytes);
}

size_t PlaneCacheBytes()
{
    return PlaneCache().Bytes();
}

} // namespace ov
