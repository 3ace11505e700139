#pragma once

// What the image-processing tests share: switch guards, planes of pseudo-random
// values, bit-exact plane comparison, the published test image and a recorder
// of the image-progress hook.

#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

// Sets the multithreading switch for one scope.
class TThreadsGuard
{
public:
    explicit TThreadsGuard(bool on) : old_(platform::GetPermitMT()) { platform::SetPermitMT(on); }
    ~TThreadsGuard() { platform::SetPermitMT(old_); }
    TThreadsGuard(const TThreadsGuard&) = delete;
    TThreadsGuard& operator=(const TThreadsGuard&) = delete;

private:
    bool old_;
};

// Sets the vector switch for one scope.
class TSseGuard
{
public:
    explicit TSseGuard(bool on) : old_(platform::GetPermitSSE()) { platform::SetPermitSSE(on); }
    ~TSseGuard() { platform::SetPermitSSE(old_); }
    TSseGuard(const TSseGuard&) = delete;
    TSseGuard& operator=(const TSseGuard&) = delete;

private:
    bool old_;
};

// Values uniform in Lo .. Hi from a fixed seed.
inline void FillRandom(TBWImage& plane, uint32_t seed, float lo = 0.0f, float hi = 1000.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> values(lo, hi);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = values(gen);
}

inline void FillRandom(TAImage& image, uint32_t seed)
{
    FillRandom(*image.Main, seed);
    if (image.IsColor()) {
        FillRandom(*image.Red, seed + 1);
        FillRandom(*image.Blue, seed + 2);
    }
}

// Same size and every float bit-identical.
inline ::testing::AssertionResult SamePixels(const TBWImage& a, const TBWImage& b)
{
    if (!a.SameSize(b))
        return ::testing::AssertionFailure()
               << a.Width << " x " << a.Height << " against " << b.Width << " x " << b.Height;
    for (int32_t i = 0; i < a.Count; ++i) {
        if (std::memcmp(a.Data + i, b.Data + i, sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "pixel (" << i % a.Width << ", " << i / a.Width
                                                 << "): " << a.Data[i] << " against " << b.Data[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SamePixels(const TAImage& a, const TAImage& b)
{
    if (a.IsColor() != b.IsColor()) return ::testing::AssertionFailure() << "colour state differs";
    ::testing::AssertionResult main = SamePixels(*a.Main, *b.Main);
    if (!main || !a.IsColor()) return main;
    ::testing::AssertionResult red = SamePixels(*a.Red, *b.Red);
    if (!red) return red;
    return SamePixels(*a.Blue, *b.Blue);
}

// The FITS file Name of the test data's fits folder.
inline void LoadFits(TAImage& image, const char* name)
{
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/" + name, image), "");
}

// A real sky image: 100 x 100, 16-bit samples (astropy's fixed-1890.fits).
inline void LoadSkyImage(TAImage& image)
{
    LoadFits(image, "fixed-1890.fits");
}

// Records every call of the image-progress hook and answers by Answer.
class TProgressRecorder
{
public:
    struct TCall
    {
        int32_t Total, Done, Index, Count;
        bool operator==(const TCall&) const = default;
    };
    using TAnswer = std::function<bool(const TCall&)>;

    explicit TProgressRecorder(TAnswer answer = {}) : answer_(std::move(answer))
    {
        SetImageProgressHook([this](int32_t total, int32_t done, int32_t index, int32_t count) {
            const TCall call{total, done, index, count};
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
            return !answer_ || answer_(call);
        });
    }
    ~TProgressRecorder() { ClearImageProgressHook(); }
    std::vector<TCall> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::vector<TCall> calls_;
    TAnswer answer_;
};

} // namespace ov::test
