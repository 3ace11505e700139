/*
 * Runs whole formula filters: a formula text goes in, changed pixels or mask weights come out, and
 * the returned string is empty on success or "Syntax", "Math" or "Stop" on failure. The cases
 * begin with splitting a text into red, green and blue parts, go on to image runs with masks,
 * second images, several threads and cancelling, and end with formulas that write a selection
 * mask. In-place runs are compared with a copy taken beforehand, since the filter overwrites its
 * own input. The progress hook and the thread setting live outside the filter call, so scope
 * guards hold them for the length of a test or block.
 */
#include "imaging/FormulaFilter.h"

#include "base/ImageProgressHook.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TThreadsGuard;

// Installs a progress hook for one scope: Answer(total, done, index, count)
// decides, every call is counted.
class THookGuard
{
public:
    using TAnswer = std::function<bool(int32_t, int32_t, int32_t, int32_t)>;
    // The installed lambda keeps the this pointer, so a guard must stay where it was built, which
    // is why copying is deleted. The hook is set in the constructor body, once mutex_ and answer_
    // are ready, and cleared in the destructor before they go away.
    explicit THookGuard(TAnswer answer) : answer_(std::move(answer))
    {
        SetImageProgressHook([this](int32_t total, int32_t done, int32_t index, int32_t count) {
            // The answer runs with the lock held, so calls from several workers come one at a time
            // and an answer may fill a plain vector. It must not call Last(), which takes the same
            // non-recursive mutex.
            std::lock_guard lock(mutex_);
            last_ = {total, done, index, count};
            ++calls_;
            return answer_(total, done, index, count);
        });
    }
    ~THookGuard() { ClearImageProgressHook(); }
    THookGuard(const THookGuard&) = delete;
    THookGuard& operator=(const THookGuard&) = delete;
    // Hands out a copy made under the lock, so the caller never reads the vector while a worker
    // replaces it. It is empty until the first hook call.
    std::vector<int32_t> Last()
    {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    std::mutex mutex_;
    TAnswer answer_;
    std::vector<int32_t> last_;
    int32_t calls_ = 0;
};

void MakeImage(TAImage& image, int32_t w, int32_t h, bool color, uint32_t seed)
{
    image.Resize(w, h, color);
    FillRandom(image, seed);
}

// ---- The formula texts ----

TEST(FormulaFilterText, SplitsIntoPlanes)
{
    struct TCase
    {
        // A semicolon ends the text, except that ";v+1", with nothing before it, stays whole. One
        // colon is enough for the split form: "v*2: \t v*3" leaves blue missing, and a missing or
        // blank part becomes "v". The third part keeps later colons, so "\x01v:9" ends as "v:9"
        // once the leading control character is trimmed.
        const char* Text;
        const char* Red;
        const char* Green;
        const char* Blue;
    } cases[] = {
        {"v*2", "v*2", "v*2", "v*2"},
        {"v+1;v+2", "v+1", "v+1", "v+1"},
        {";v+1", ";v+1", ";v+1", ";v+1"},
        {"v*0.5:v:v*2", "v*0.5", "v", "v*2"},
        {"v*2:v*3: ", "v*2", "v*3", "v"},
        {"v*2: \t v*3", "v*2", "v*3", "v"},
        {" :\n v*3:\x01v:9", " ", "v*3", "v:9"},
        {"v*2:v*3:v*4;x", "v*2", "v*3", "v*4"},
    };
    for (const TCase& c : cases) {
        const TFormulaTexts t = SplitFormulaText(c.Text);
        // A blank red part becomes "v" as well.
        const std::string red = std::string(c.Red) == " " ? "v" : c.Red;
        EXPECT_EQ(t.Red, red) << c.Text;
        EXPECT_EQ(t.Green, c.Green) << c.Text;
        EXPECT_EQ(t.Blue, c.Blue) << c.Text;
    }
}

// ---- The formula filter ----

// A selection over rows 10 .. 20 with weights 0, 32768 and 65535: rows
// outside take the source, inside the result is mixed with it by the weight.
TEST(FormulaFilter, TimesTwoThroughMaskRows)
{
    TAImage image, source;
    MakeImage(image, 40, 30, false, 1);
    MakeImage(source, 40, 30, false, 2);
    image.Mask.Allocate();
    // The three weights cover no effect, a real mix and the full result. Columns 0 to 9 must equal
    // the source even inside the selected rows.
    const auto weightAt = [](int32_t x) -> uint16_t { return x < 10 ? 0 : x < 20 ? 32768 : 65535; };
    for (int32_t y = 10; y <= 20; ++y) {
        for (int32_t x = 0; x < 40; ++x)
            image.Mask.SetValue(x, y, weightAt(x));
    }
    // The weights were written pixel by pixel, so bounds worked out earlier no longer count.
    // Without this the selected rows could be taken from an old state of the mask.
    image.Mask.BoundsValid = false;
    // The image and the source hold different random pixels, so a result mixed with the image's
    // old content instead of the source would show up.
    EXPECT_EQ(FormulaFilter(image, &source, nullptr, "v*2"), "");
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const float s = source.Main->GetPixelFast(x, y);
            float expected = s;
            if (y >= 10 && y <= 20) {
                const float w = MaskWeight(weightAt(x));
                // The comparison is exact, so the order of these float operations matters. The
                // shorter s * (1 + w) may differ in the last bit.
                expected = (s * 2.0f) * w + s * (1.0f - w);
            }
            ASSERT_EQ(image.Main->GetPixelFast(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(FormulaFilter, InPlaceWithoutMask)
{
    TAImage image;
    MakeImage(image, 37, 11, false, 3);
    const auto before = image.CreateLike(true, false);
    // Without a source the image is its own input. The random pixels must not be negative here,
    // because sqrt would give NaN and NaN never compares equal.
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "sqrt(v) * 10 + x - y"), "");
    for (int32_t y = 0; y < 11; ++y) {
        for (int32_t x = 0; x < 37; ++x) {
            const double v = before->Main->GetPixelFast(x, y);
            // The formula is worked out in double and rounded to float once, at the end. Rounding
            // in between could miss the exact match.
            ASSERT_EQ(image.Main->GetPixelFast(x, y), static_cast<float>(std::sqrt(v) * 10 + x - y));
        }
    }
}

TEST(FormulaFilter, ColonFormOnColourAndMono)
{
    TAImage color, mono;
    MakeImage(color, 20, 9, true, 4);
    MakeImage(mono, 20, 9, false, 5);
    const auto colorBefore = color.CreateLike(true, false);
    const auto monoBefore = mono.CreateLike(true, false);
    EXPECT_EQ(FormulaFilter(color, nullptr, nullptr, "v*0.5:v:v*2"), "");
    // A mono image uses the middle part of the colon form. That part is plain "v", so the pixels
    // stay as they were; using the red part would halve them.
    EXPECT_EQ(FormulaFilter(mono, nullptr, nullptr, "v*0.5:v:v*2"), "");
    EXPECT_TRUE(SamePixels(*mono.Main, *monoBefore->Main));
    // Main is the green plane of a colour image, so it too follows the middle part and stays
    // unchanged.
    EXPECT_TRUE(SamePixels(*color.Main, *colorBefore->Main));
    for (int32_t i = 0; i < color.PixelCount(); ++i) {
        ASSERT_EQ(color.Red->Data[i], static_cast<float>(colorBefore->Red->Data[i] * 0.5));
        ASSERT_EQ(color.Blue->Data[i], static_cast<float>(colorBefore->Blue->Data[i] * 2.0));
    }
}

TEST(FormulaFilter, SemicolonAndEmptyParts)
{
    TAImage image;
    MakeImage(image, 16, 8, true, 6);
    const auto before = image.CreateLike(true, false);
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "v+1;v+2"), "");
    EXPECT_EQ(image.Main->Data[5], static_cast<float>(before->Main->Data[5] + 1.0));
    EXPECT_EQ(image.Blue->Data[5], static_cast<float>(before->Blue->Data[5] + 1.0));

    // Puts the old pixels back, so that the next check can tell an untouched image from one that
    // was written.
    before->CopyPixelsTo(image);
    // Nothing stands before the semicolon, so there is no value to compile. The filter fails
    // before it writes a pixel, which also lets the next run start from the old values without
    // another restore.
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, ";v+1"), "Syntax");
    EXPECT_TRUE(SamePixels(image, *before));

    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "v*2:v*3: "), "");
    EXPECT_TRUE(SamePixels(*image.Blue, *before->Blue));
    EXPECT_EQ(image.Red->Data[3], static_cast<float>(before->Red->Data[3] * 2.0));
    EXPECT_EQ(image.Main->Data[3], static_cast<float>(before->Main->Data[3] * 3.0));
}

TEST(FormulaFilter, SyntaxErrorStopsBeforeTheColourPlanes)
{
    TAImage image;
    MakeImage(image, 16, 8, true, 7);
    const auto before = image.CreateLike(true, false);
    // Only the green part is wrong, yet red must stay unchanged as well although its own formula
    // is valid.
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "v*2:v v:v*2"), "Syntax");
    EXPECT_TRUE(SamePixels(image, *before));
}

TEST(FormulaFilter, PlainVCopiesTheSource)
{
    TAImage image, source;
    MakeImage(image, 12, 7, false, 8);
    MakeImage(source, 12, 7, false, 9);
    image.Mask.Allocate();
    image.Mask.SetValue(3, 3, 65535);
    image.Mask.BoundsValid = false;
    // White space around a lone "v" does not matter. One pixel is selected and the others are not,
    // but both kinds end as the source value: selected ones through "v", the others because they
    // take the source.
    EXPECT_EQ(FormulaFilter(image, &source, nullptr, " \tv \n"), "");
    EXPECT_TRUE(SamePixels(*image.Main, *source.Main));
}

TEST(FormulaFilter, StatisticsOfSourceAndSecondImage)
{
    TAImage image, second;
    MakeImage(image, 10, 6, false, 10);
    MakeImage(second, 10, 6, false, 11);
    image.Minimum = 1;
    image.Maximum = 2;
    image.Background = 3;
    image.SetLevels(4, 5, 0);
    second.Minimum = 10;
    second.Maximum = 20;
    second.Background = 30;
    second.SetLevels(40, 50, 0);

    // Each formula runs on a fresh copy, so the statistics and pixels of image stay as set above.
    // One pixel is enough, since the statistics are the same at every position.
    const auto valueOf = [&](const char* formula, const TAImage* other) {
        TAImage work;
        image.CopyTo(work);
        EXPECT_EQ(FormulaFilter(work, nullptr, other, formula), "") << formula;
        return work.Main->Data[0];
    };
    // Each variable gets its own decimal place: 1 + 20 + 300 + 4000 + 50000 = 54321. Two swapped
    // variables would swap digits.
    EXPECT_EQ(valueOf("vmin + vmax*10 + vbkg*100 + vismin*1000 + vismax*10000", nullptr), 54321.0f);
    // Without a second image: 0, 0, 0 and the source's display levels.
    EXPECT_EQ(valueOf("vmin2 + vmax2 + vbkg2 + v2 + vr2 + vg2 + vb2", nullptr), 0.0f);
    EXPECT_EQ(valueOf("vismin2*1000 + vismax2", nullptr), 4005.0f);
    // The same scheme with tens: 10 + 200 + 3000 + 40000 + 500000 = 543210.
    EXPECT_EQ(valueOf("vmin2 + vmax2*10 + vbkg2*100 + vismin2*1000 + vismax2*10000", &second), 543210.0f);
    // For a mono second image v2 equals vg2 and vr2 equals vb2, so the differences cancel to 0.
    EXPECT_EQ(valueOf("v2 - vg2 + vr2 - vb2", &second), 0.0f);
    EXPECT_EQ(valueOf("v2", &second), second.Main->Data[0]);
}

TEST(FormulaFilter, SecondImageOfAnotherSizeReadsItsOutValue)
{
    TAImage image, second;
    MakeImage(image, 10, 6, false, 12);
    MakeImage(second, 4, 3, false, 13);
    second.SetOutOfRangeValue(-7.0f);
    EXPECT_EQ(FormulaFilter(image, nullptr, &second, "v2"), "");
    // The second image is read at the same coordinates and is not scaled to fit. Pixel (2, 1) lies
    // inside its 4 by 3 area, while (9, 5) lies outside and gives the value set above.
    EXPECT_EQ(image.Main->GetPixelFast(2, 1), second.Main->GetPixelFast(2, 1));
    EXPECT_EQ(image.Main->GetPixelFast(9, 5), -7.0f);
}

TEST(FormulaFilter, SwapsChannelsInPlace)
{
    TAImage image;
    MakeImage(image, 23, 9, true, 14);
    const auto before = image.CreateLike(true, false);
    // Each part must read the channels as they were before the run. If the red part read a green
    // plane that had already been overwritten, it would get its own old values back.
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "vg:vr:vb"), "");
    EXPECT_TRUE(SamePixels(*image.Red, *before->Main));
    EXPECT_TRUE(SamePixels(*image.Main, *before->Red));
    EXPECT_TRUE(SamePixels(*image.Blue, *before->Blue));
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "vb:vg:vr"), "");
    EXPECT_TRUE(SamePixels(*image.Red, *before->Blue));
    // After the first run the red plane holds the old green, so moving red into blue brings the
    // old Main there.
    EXPECT_TRUE(SamePixels(*image.Blue, *before->Main));
}

TEST(FormulaFilter, OneThreadGivesTheSameAsMany)
{
    TAImage source;
    MakeImage(source, 301, 97, true, 15);
    // The red part mixes position, channel and neighbour reads. v(x + 0.5, y - 0.25) reaches into
    // another row, which a second worker may already have finished, so the result must not depend
    // on the order of rows. The base of the power is 1 or 2, so the fractional exponent gives no
    // error.
    const char* formula =
        "sqrt(v) * xc - r + a + v(x + 0.5, y - 0.25) + ifhigher(vr, vb, 1, 2) ^ 1.5:v - yc:v MOD 7";
    TAImage one, many;
    source.CopyTo(one);
    source.CopyTo(many);
    {
        const TThreadsGuard threads(false);
        EXPECT_EQ(FormulaFilter(one, nullptr, nullptr, formula), "");
    }
    {
        const TThreadsGuard threads(true);
        EXPECT_EQ(FormulaFilter(many, nullptr, nullptr, formula), "");
    }
    EXPECT_TRUE(SamePixels(one, many));
    // Guards against a match that only means neither run changed anything.
    EXPECT_FALSE(SamePixels(one, source));
}

// The failing row is taken by another thread while the calling thread is
// held at its start: the error still reaches the caller, and the other
// workers stop soon after it.
TEST(FormulaFilter, MathErrorOnAnotherThreadStopsEveryWorker)
{
    if (ProcessorCount() < 2) GTEST_SKIP() << "one processor";
    const TThreadsGuard threads(true);
    TAImage image;
    MakeImage(image, 64, 2000, false, 16);
    const auto before = image.CreateLike(true, false);
    // The filter is called from this thread, so the id tells it from the other workers inside the
    // hook.
    const std::thread::id caller = std::this_thread::get_id();
    const THookGuard hook([&](int32_t, int32_t done, int32_t, int32_t) {
        if (std::this_thread::get_id() == caller) {
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else if (done > 3) {
            // The rows after the failing one go at a row every 2 ms a
            // worker: on a busy machine the failing row's worker may wait
            // its turn for a while, and the others must not finish the image
            // meanwhile. Workers that go on still change every row.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    });
    // At y = 3 the base is -1, and a negative base with a fractional exponent is a math error. In
    // other rows 1^0.5 * 0 adds nothing and leaves v + 1, which shows whether a row was written.
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "(if(y = 3, -1, 1))^0.5 * 0 + v + 1"), "Math");
    // Workers that went on would have changed nearly every row; those that
    // stop leave most untouched.
    int32_t untouched = 0;
    for (int32_t y = 0; y < 2000; ++y)
        untouched += image.Main->GetPixelFast(5, y) == before->Main->GetPixelFast(5, y);
    EXPECT_GT(untouched, 1000);
}

TEST(FormulaFilter, MathErrorOnOneThread)
{
    // One thread takes the rows in order, which makes the state after the error predictable. Row 5
    // itself is not checked, only its neighbours.
    const TThreadsGuard threads(false);
    TAImage image;
    MakeImage(image, 30, 20, false, 17);
    const auto before = image.CreateLike(true, false);
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "(if(y = 5, -1, 1))^0.5 * 0 + v + 1"), "Math");
    // Rows before the failing one hold results, later rows their old values.
    EXPECT_EQ(image.Main->GetPixelFast(2, 4), before->Main->GetPixelFast(2, 4) + 1.0f);
    EXPECT_EQ(image.Main->GetPixelFast(2, 6), before->Main->GetPixelFast(2, 6));
}

TEST(FormulaFilter, CancelGivesStopAndNoFurtherPlane)
{
    TAImage image;
    MakeImage(image, 50, 40, true, 18);
    const auto before = image.CreateLike(true, false);
    std::atomic<int32_t> rows{0};
    THookGuard hook([&](int32_t total, int32_t done, int32_t, int32_t) {
        // The total of 40 leaves out the closing call, which has a total of 1, and done > 0 leaves
        // out the start of a plane. The tenth counted row answers false and cancels the run inside
        // the first plane, Main, so red and blue are never reached.
        if (total == 40 && done > 0) return ++rows < 10;
        return true;
    });
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "v+1"), "Stop");
    EXPECT_TRUE(SamePixels(*image.Red, *before->Red));
    EXPECT_TRUE(SamePixels(*image.Blue, *before->Blue));
    EXPECT_FALSE(SamePixels(*image.Main, *before->Main));
    // The wait window is closed at the end.
    EXPECT_EQ(hook.Last(), (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST(FormulaFilter, ProgressReportsRowsOfEachPlane)
{
    // With several threads the reports could come in another order, and the exact list below would
    // not hold.
    const TThreadsGuard threads(false);
    TAImage image;
    MakeImage(image, 8, 5, true, 19);
    std::vector<std::vector<int32_t>> calls;
    THookGuard hook([&](int32_t total, int32_t done, int32_t index, int32_t count) {
        calls.push_back({total, done, index, count});
        return true;
    });
    EXPECT_EQ(FormulaFilter(image, nullptr, nullptr, "v*3"), "");
    std::vector<std::vector<int32_t>> expected;
    for (int32_t plane = 0; plane < 3; ++plane) {
        // A plane reports its start with done 0 and then each row with its own number. So 0 comes
        // twice, 5 never comes, and three planes with the closing call make 3 * 6 + 1 = 19 calls.
        expected.push_back({5, 0, plane, 3});
        for (int32_t row = 0; row < 5; ++row)
            expected.push_back({5, row, plane, 3});
    }
    expected.push_back({1, 1, 0, 0});
    EXPECT_EQ(calls, expected);
}

// ---- The mask formula ----

TEST(MaskFormula, ValuesAndLimits)
{
    TAImage image;
    MakeImage(image, 130, 4, false, 20);
    struct TCase
    {
        // A result is scaled by 65535, rounded and limited to 0 .. 65535. Halves go to the even
        // number: 2.5 gives 2 and 3.5 gives 4. NaN from 0/0 becomes 0, infinity becomes 65535, and
        // "m" reads 0 from an input mask that was never allocated.
        const char* Formula;
        int32_t Column;
        uint16_t Value;
    } cases[] = {
        {"x > 100", 100, 0}, {"x > 100", 101, 65535}, {"0.5", 7, 32768},
        {"-1", 7, 0},        {"2", 7, 65535},         {"0/0", 7, 0},
        {"1/0", 7, 65535},   {"1/65535 * 2.5", 7, 2}, {"1/65535 * 3.5", 7, 4},
        {"m", 7, 0},
    };
    for (const TCase& c : cases) {
        TAMask target, input;
        target.SetSize(130, 4);
        input.SetSize(130, 4);
        EXPECT_EQ(MaskFormulaFilter(target, input, image, c.Formula), "") << c.Formula;
        // The target had only a size before the call, so the filter must allocate it. The
        // assertion stops the test before a value is read from a missing buffer.
        ASSERT_TRUE(target.IsAllocated());
        EXPECT_EQ(target.GetValue(c.Column, 2), c.Value) << c.Formula;
        EXPECT_FALSE(target.BoundsValid);
    }
}

TEST(MaskFormula, ReadsTheImageAndTheInputMask)
{
    TAImage image;
    MakeImage(image, 20, 10, true, 21);
    image.Minimum = 0;
    // The maximum must not be 0: v / vmax would then be infinite or NaN, times 0 still NaN, and
    // every weight would end as 0.
    image.Maximum = 1000;
    TAMask input, target;
    input.SetSize(20, 10);
    input.Allocate();
    target.SetSize(20, 10);
    target.Allocate();
    input.SetValue(4, 3, 65535);
    input.SetValue(5, 3, 13107);
    EXPECT_EQ(MaskFormulaFilter(target, input, image,
                                "m * 0.5 + (vr - vb) * 0 + v / vmax * 0 + m(4, 3) / 65535 * 0.25"),
              "");
    // "m" is a weight from 0 to 1, while m(x, y) gives the raw 0 .. 65535. Here 1 * 0.5 + 1 * 0.25
    // = 0.75, and 0.75 * 65535 = 49151.25 rounds to 49151. At (0, 0) only the 0.25 is left,
    // 16383.75, which rounds to 16384.
    EXPECT_EQ(target.GetValue(4, 3), 49151);
    EXPECT_EQ(target.GetValue(5, 3), RoundClamped((0.5 * MaskWeight(13107) + 0.25) * 65535.0));
    EXPECT_EQ(target.GetValue(0, 0), 16384);
    // Second-image variables are 0 here.
    EXPECT_EQ(MaskFormulaFilter(target, input, image, "(v2 + vismax2 + vmin2 = 0) * (vg = v)"), "");
    EXPECT_EQ(target.GetValue(9, 9), 65535);
}

TEST(MaskFormula, OnItselfReadsTheMaskAsItWas)
{
    const TThreadsGuard threads(true);
    TAImage image;
    MakeImage(image, 64, 300, false, 22);
    TAMask mask;
    mask.SetSize(64, 300);
    mask.Allocate();
    for (int32_t y = 0; y < 300; ++y)
        mask.SetValue(10, y, 65535);
    // Each pixel takes its right neighbour of the row below.
    EXPECT_EQ(MaskFormulaFilter(mask, mask, image, "m(x + 1, y + 1) / 65535"), "");
    // The last row is left out because the row below it lies outside the mask. Elsewhere the line
    // moves from column 10 to column 9, and column 10 takes the empty column 11.
    for (int32_t y = 0; y < 299; ++y) {
        ASSERT_EQ(mask.GetValue(9, y), 65535) << y;
        ASSERT_EQ(mask.GetValue(10, y), 0) << y;
    }
}

TEST(MaskFormula, ErrorsLeaveOrStopTheMask)
{
    TAImage image;
    MakeImage(image, 20, 10, false, 23);
    TAMask input, target;
    input.SetSize(20, 10);
    target.SetSize(20, 10);
    target.Allocate();
    target.SetValue(1, 1, 77);
    EXPECT_EQ(MaskFormulaFilter(target, input, image, "v v"), "Syntax");
    // A formula that does not compile leaves the target's weights alone. After the math error
    // below, only the returned text is checked.
    EXPECT_EQ(target.GetValue(1, 1), 77);
    EXPECT_EQ(MaskFormulaFilter(target, input, image, "(-1)^0.5"), "Math");
}

} // namespace
} // namespace ov
