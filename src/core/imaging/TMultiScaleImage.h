#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

class TAImage;

// The pyramid of an image for the multiscale filters (multiscale low-pass and
// denoise), whose dialogs keep one alive between previews. Level k + 1 is
// level k halved by 2 x 2 means, its sides rounded up; a filter computes a
// result per level, coarsest first, and pushes each coarse result into the
// next finer source level so that the fine level's 2 x 2 block means follow
// it:
//
//   TMultiScaleImage pyramid;
//   pyramid.Allocate(target, 3);
//   pyramid.Decompose(source);
//   Filter(*pyramid.SourceLevel[2], *pyramid.ResultLevel[2]);
//   pyramid.Compose(1);
//   Filter(*pyramid.SourceLevel[1], *pyramid.ResultLevel[1]);
//   pyramid.Compose(0);
//   Filter(*pyramid.SourceLevel[0], *pyramid.ResultLevel[0]);  // the target
//
// Every level has the target's colour state.
class TMultiScaleImage
{
public:
    static constexpr int32_t kMaxLevels = 10;

    // The pyramid, all owned; null past the last level.
    std::array<TAImage*, kMaxLevels> SourceLevel{};
    // The results: level 0 is the target given to Allocate (not owned), the
    // others have their source level's size and are owned.
    std::array<TAImage*, kMaxLevels> ResultLevel{};

    // All slots empty.
    TMultiScaleImage();
    ~TMultiScaleImage();
    TMultiScaleImage(const TMultiScaleImage&) = delete;
    TMultiScaleImage& operator=(const TMultiScaleImage&) = delete;

    // Count levels (limited to 1 .. kMaxLevels) for Target, the earlier ones
    // dropped. Raises "Out of memory" when an image cannot be allocated.
    void Allocate(TAImage& target, int32_t count);
    // The leading non-empty result slots.
    int32_t LevelCount() const;
    // Image's pixels into SourceLevel[0] (of its size), then each further
    // level the halved mean of the one before.
    void Decompose(const TAImage& image);
    // SourceLevel[K] rescaled by blocks to the coarse result ResultLevel[K + 1]
    // (TAImage::RescaleBlocks). Raises "Multiscale compose" unless
    // 0 <= K < LevelCount() - 1.
    void Compose(int32_t k);

private:
    void Free();
    TAImage* NewLevel(int32_t width, int32_t height, bool color);

    std::vector<std::unique_ptr<TAImage>> owned_;
};

} // namespace ov
