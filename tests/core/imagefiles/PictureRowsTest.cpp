#include "imagefiles/PictureRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ov {
namespace {

float* AlignedTo64(float* p)
{
    const auto bytes = reinterpret_cast<uintptr_t>(p);
    return p + ((64 - bytes % 64) % 64) / sizeof(float);
}

// Rows of every length around the 16-pixel blocks, at every alignment of
// the targets, cached and streamed: each sample lands in its plane as the
// byte's value, and a single pixel whose bytes differ, anywhere, makes the
// row a colour one.
TEST(PictureRows, BgrBytesIntoThreeRows)
{
    std::mt19937 random(9);
    for (int32_t n = 0; n <= 50; ++n) {
        for (int32_t odd = -1; odd<n; odd += n> 20 ? 7 : 1) {
            std::vector<uint8_t> bgr(3 * static_cast<size_t>(n));
            for (int32_t x = 0; x < n; ++x) {
                const auto grey = static_cast<uint8_t>(random());
                bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = grey;
            }
            // Pixel Odd gets a different red or blue byte.
            if (odd >= 0) bgr[3 * odd + (odd % 2 == 0 ? 0 : 2)] ^= 1;
            for (const TSampleStores stores : {TSampleStores::Cached, TSampleStores::Streamed}) {
                // Offsets from a 64-byte boundary: the wide blocks stream only
                // into targets aligned to 32 bytes, the narrow ones to 16.
                for (const int32_t offset : {0, 2, 4, 8}) {
                    std::vector<float> planes(3 * (static_cast<size_t>(n) + 4) + 24, -1.0f);
                    float* blue = AlignedTo64(planes.data()) + offset;
                    float* green = blue + n + 4;
                    float* red = green + n + 4;
                    EXPECT_EQ(BgrRowToPlanes(bgr.data(), n, blue, green, red, stores), odd >= 0)
                        << n << " " << odd << " " << offset;
                    for (int32_t x = 0; x < n; ++x) {
                        EXPECT_EQ(blue[x], bgr[3 * x]) << n << " " << x;
                        EXPECT_EQ(green[x], bgr[3 * x + 1]) << n << " " << x;
                        EXPECT_EQ(red[x], bgr[3 * x + 2]) << n << " " << x;
                    }
                    EXPECT_EQ(blue[n], -1.0f);
                    EXPECT_EQ(red[n], -1.0f);
                }
            }
        }
    }
}

} // namespace
} // namespace ov
