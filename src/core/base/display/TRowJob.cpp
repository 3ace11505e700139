/*
 * Cuts an image's rendering into pixel runs and holds the scalar kernels that turn plane values
 * into 32-bit display pixels. PrepareChunk or SplitHalf sets the run and its pointers, then a
 * kernel walks it through ForEachRun. SetDone and WaitDone pass completion between threads; the
 * scalar kernels here do not call SetDone themselves.
 */
#include "base/display/TRowJob.h"

#include "base/display/RowRuns.h"
#include "platform/Processor.h"

#include <algorithm>
#include <atomic>

namespace ov {

using namespace rowruns;

namespace {

std::atomic<bool> rowJobAvx2Switch{true};
std::atomic<bool> directSwitch{false};

} // namespace

void SetRowJobAvx2(bool on)
{
    // Relaxed order is enough because no other data is published through the switch.
    rowJobAvx2Switch.store(on, std::memory_order_relaxed);
}

bool RowJobAvx2()
{
    return platform::CPUHasAVX2() && rowJobAvx2Switch.load(std::memory_order_relaxed);
}

void SetRowJobDirect(bool on)
{
    directSwitch.store(on, std::memory_order_relaxed);
}

bool RowJobDirect()
{
    return directSwitch.load(std::memory_order_relaxed);
}

bool TRowJob::PrepareChunk(int32_t start, int32_t size)
{
    if (start >= Total) return false;
    Start = start;
    // With Total 1000, start 900 and size 300 the chunk has 100 pixels; a size of 0 or less still
    // gives one.
    Count = std::clamp(Total - start, 1, std::max(size, 1));
    Green = GreenBase + start;
    Red = RedBase ? RedBase + start : nullptr;
    Blue = BlueBase ? BlueBase + start : nullptr;
    // At width 1000, pixel 2500 is x = 500 in row 2 from the bottom.
    Dest = DestBase->Pixels32FromBottom(start / DestBase->Width()) + start % DestBase->Width();
    return true;
}

void TRowJob::SplitHalf()
{
    // Of 7 pixels this copy takes the last 4, from offset 3. The record must be copied before the
    // other copy's Count is halved.
    const int32_t half = Count / 2;
    Count -= half;
    Start += half;
    Green += half;
    if (Red) Red += half;
    if (Blue) Blue += half;
    Dest = DestBase->Pixels32FromBottom(Start / DestBase->Width()) + Start % DestBase->Width();
}

void TRowJob::SetDone()
{
    // Release pairs with the acquire in WaitDone, so the waiting thread sees the pixels stored
    // before this.
    std::atomic_ref<int32_t>(Done).store(1, std::memory_order_release);
}

void TRowJob::WaitDone()
{
    while (std::atomic_ref<int32_t>(Done).load(std::memory_order_acquire) == 0)
        platform::SpinPause();
}

void TRowJob::RenderMonoPalette(bool withColors)
{
    const TChannel g = GreenChannel(*this);
    ForEachRun(*this, [&](const TRun& run) {
        for (int32_t i = 0; i < run.N; ++i) {
            const uint32_t t = DisplayByte(run.Green[i], g);
            run.Dest[i] = withColors ? Colors[t] : t * 0x010101u;
        }
    });
}

void TRowJob::RenderRGB(bool invert)
{
    const TChannel g = GreenChannel(*this);
    // XOR with 0xFF equals 255 minus the byte, 0x10 becoming 0xEF; the top byte stays untouched.
    const uint32_t flip = invert ? 0xFFFFFFu : 0u;
    ForEachRun(*this, [&](const TRun& run) {
        for (int32_t i = 0; i < run.N; ++i) {
            const uint32_t c = PackRGB(DisplayByte(run.Red[i], g), DisplayByte(run.Green[i], g),
                                       DisplayByte(run.Blue[i], g));
            run.Dest[i] = c ^ flip;
        }
    });
}

void TRowJob::RenderLuminancePalette()
{
    // The levels and table apply to the weighted sum, not to each channel: red 100, green 200,
    // blue 40 are looked up as 142.5.
    const TChannel g = GreenChannel(*this);
    ForEachRun(*this, [&](const TRun& run) {
        for (int32_t i = 0; i < run.N; ++i)
            run.Dest[i] = Colors[DisplayByte(Luminance(run.Red[i], run.Green[i], run.Blue[i]), g)];
    });
}

void TRowJob::RenderRGBBalanced()
{
    const TChannel g = GreenChannel(*this);
    const TChannel r = RedChannel(*this);
    const TChannel b = BlueChannel(*this);
    ForEachRun(*this, [&](const TRun& run) {
        for (int32_t i = 0; i < run.N; ++i)
            run.Dest[i] = PackRGB(DisplayByte(run.Red[i], r), DisplayByte(run.Green[i], g),
                                  DisplayByte(run.Blue[i], b));
    });
}

} // namespace ov
