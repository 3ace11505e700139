/*
 * Checks the merging of several frames into one by median, kappa-sigma clipping or averaging,
 * against values worked out in the tests themselves. A list entry is either a file name to be read
 * or an image already open, which has to outlive the call because the list holds a bare pointer.
 * Helpers write small FITS files or build frames in memory, and a separate byte decoder supplies
 * the reference for a multi-extension file. Several tests send the same frames down two routes
 * (memory or disk, files or open images, read ahead or in turn) and demand equal results.
 */
#include "preprocessing/CombineFiles.h"

#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "core/platform/ProcessThreads.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

namespace ov {
namespace {

using fitstest::BigEndian;
using fitstest::FitsBytes;
using fitstest::ImageCards;
using fitstest::IntCard;
using fitstest::TTempFolder;
using test::PaintPlane;

const std::string kMultiFits = std::string(ORVETICA_TEST_DATA) + "/fits/multi.fits";

// The image extensions of a FITS file decoded straight from its bytes (16-bit
// integers with BZERO), as a reference independent of the program's reader.
struct TExtension
{
    int32_t Width = 0;
    int32_t Height = 0;
    // Width * Height values in the order of the file, row after row, with BZERO already added.
    std::vector<double> Values;
};

// Walks the file header by header. It relies on a primary header without data, on 16-bit samples
// in the extensions and on an END card in each header; without END the card scan would run past
// the end and substr would throw.
std::vector<TExtension> DecodeExtensions(const std::string& bytes)
{
    std::vector<TExtension> extensions;
    size_t at = 0;
    // Headers and data both start on multiples of 2880 bytes, so a shorter remainder cannot hold
    // another header.
    while (at + 2880 <= bytes.size()) {
        const bool extension = bytes.compare(at, 8, "XTENSION") == 0;
        TExtension e;
        double bzero = 0.0;
        size_t card = at;
        for (;; card += 80) {
            const std::string key = bytes.substr(card, 8);
            // The value starts after the eight-character key and "= ". The number parsers skip
            // leading blanks and stop at the comment, so the rest of the card can stay.
            const std::string value = bytes.substr(card + 10, 70);
            if (key == "NAXIS1  ") e.Width = std::stoi(value);
            if (key == "NAXIS2  ") e.Height = std::stoi(value);
            if (key == "BZERO   ") bzero = std::stod(value);
            if (key == "END     ") break;
        }
        // Moves to the block after the one holding END: END at byte 2800 gives 2880, END at byte
        // 2880 gives 5760.
        at = (card / 2880 + 1) * 2880;
        const size_t count = static_cast<size_t>(e.Width) * static_cast<size_t>(e.Height);
        // The primary header is passed over here without skipping any data, as is an extension
        // without pixels.
        if (!extension || count == 0) continue;
        for (size_t i = 0; i < count; ++i) {
            const auto hi = static_cast<unsigned char>(bytes[at + 2 * i]);
            const auto lo = static_cast<unsigned char>(bytes[at + 2 * i + 1]);
            // Samples are big-endian and signed, so the cast to int16_t must come before BZERO is
            // added. With BZERO 32768 the bytes 80 00 become -32768 and then 0.
            e.Values.push_back(static_cast<int16_t>((hi << 8) | lo) + bzero);
        }
        // Data is padded to whole blocks: 1441 pixels take 2882 bytes, so the next header is 5760
        // bytes further on.
        at += (count * 2 + 2879) / 2880 * 2880;
        extensions.push_back(std::move(e));
    }
    return extensions;
}

// Writes a ramp whose pixel (x, y) is base + y * w + x, so an expected value can be worked out
// from its position. The largest, base + w * h - 1, must fit in 16 signed bits.
std::string WriteFrame(const TTempFolder& temp, const std::string& name, int32_t w, int32_t h, double base,
                       int exposure)
{
    std::vector<std::string> cards = ImageCards(16, {w, h});
    cards.push_back(IntCard("EXPTIME", exposure));
    std::vector<double> values;
    for (int32_t i = 0; i < w * h; ++i)
        values.push_back(base + i);
    const std::string file = temp / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its name is returned for reading.
    std::ofstream(file, std::ios::binary) << FitsBytes(cards, BigEndian<int16_t>(values));
    return file;
}

TEST(CombineFiles, MultiFitsExtensionsGiveMedianSigmaAndAveragePerPixel)
{
    const std::vector<TExtension> reference = DecodeExtensions(fitstest::ReadBytes(kMultiFits));
    ASSERT_EQ(reference.size(), 3u);
    // Held through pointers so that the addresses stored in the list stay valid while this vector
    // grows.
    std::vector<std::unique_ptr<TAImage>> images;
    std::vector<TCombineEntry> list;
    // Images of a multi-image file count from 1.
    for (int32_t k = 1; k <= 3; ++k) {
        images.push_back(std::make_unique<TAImage>());
        ASSERT_EQ(OpenImageFile(kMultiFits, k, nullptr, *images.back()) & 256, 0);
        list.push_back({"", images.back().get()});
    }
    // A copy taken before the first combine, to compare with the image afterwards.
    const std::vector<float> firstBefore(images[0]->Main->Data,
                                         images[0]->Main->Data + images[0]->Main->Count);
    TTempFolder temp;
    const auto median = CombineFiles(list, temp.Path(), 100, false, 0, 3.0);
    const auto sigma = CombineFiles(list, temp.Path(), 100, true, 0, 1.0);
    const auto average = AverageFiles(list);
    ASSERT_TRUE(median && sigma && average);
    ASSERT_EQ(median->Width(), reference[0].Width);
    ASSERT_EQ(median->Height(), reference[0].Height);
    int32_t clipped = 0;
    for (int32_t i = 0; i < median->PixelCount(); ++i) {
        double v[3] = {reference[0].Values[i], reference[1].Values[i], reference[2].Values[i]};
        // Median, sigma and average are the same in whatever order the frames come, so swapped
        // extensions would show up only here. It has to run before the sort, while v[1] still
        // belongs to the second extension.
        ASSERT_EQ(images[1]->Main->Data[i], static_cast<float>(v[1])) << "extension order at " << i;
        std::sort(v, v + 3);
        ASSERT_EQ(median->Main->Data[i], static_cast<float>(v[1])) << i;
        // Kappa 1: all three when each gap + 1 is below twice the other.
        const double g1 = v[1] - v[0] + 1;
        const double g2 = v[2] - v[1] + 1;
        // With 10, 12, 20 the gaps plus 1 are 3 and 9; 3 * 2 is not above 9, so the outlier goes
        // and the result is the median 12. With 10, 12, 15 they are 3 and 4, all three stay and
        // the result is 37 / 3.
        const bool keepAll = g2 * 2 > g1 && g1 * 2 > g2;
        clipped += keepAll ? 0 : 1;
        // The comparison below is exact, so the arithmetic matters: multiplying by 1.0 / 3 can
        // differ in the last bit from dividing by 3.
        const double sigmaValue = (keepAll ? v[0] + v[1] + v[2] : 3 * v[1]) * (1.0 / 3);
        ASSERT_EQ(sigma->Main->Data[i], static_cast<float>(sigmaValue)) << i;
        // Unlike the sigma result, the average is expected rounded to a whole number.
        ASSERT_EQ(average->Main->Data[i], static_cast<float>(std::nearbyint((v[0] + v[1] + v[2]) / 3))) << i;
    }
    // Makes sure the data reaches the clipping branch at least once; otherwise the sigma check
    // would prove nothing about rejection.
    EXPECT_GT(clipped, 0);
    EXPECT_EQ(median->Header.GetInteger("NCOMBINE"), 3);
    EXPECT_EQ(median->Header.GetValueText("MCOMBINE"), "Median");
    EXPECT_EQ(sigma->Header.GetValueText("MCOMBINE"), "Sigma");
    EXPECT_EQ(average->Header.GetValueText("MCOMBINE"), "Average");
    // The attached images are copied, never changed.
    EXPECT_TRUE(std::equal(firstBefore.begin(), firstBefore.end(), images[0]->Main->Data));
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST(CombineFiles, OnlyTheFirst2000EntriesAreCombined)
{
    TAImage frame;
    frame.Resize(2, 2, false);
    frame.Header.SetImageFormat(2, 2, 16, false);
    PaintPlane(*frame.Main, [](int32_t x, int32_t y) { return x + y; });
    // The same open image may appear many times in a list, so 2001 entries need just one frame in
    // memory.
    const std::vector<TCombineEntry> list(2001, TCombineEntry{"", &frame});
    TTempFolder temp;
    const auto result = CombineFiles(list, temp.Path(), 100, false, 0, 3.0);
    ASSERT_TRUE(result);
    // All frames are equal, so the pixel value cannot tell 2000 from 2001 frames; this key does.
    EXPECT_EQ(result->Header.GetInteger("NCOMBINE"), 2000);
    EXPECT_FLOAT_EQ(result->Main->GetPixel(1, 1), 2.0f);
}

TEST(CombineFiles, ExposuresAddUpAndOneFileGetsNoCombineKeys)
{
    TTempFolder temp;
    std::vector<TCombineEntry> list;
    for (int k = 0; k < 3; ++k)
        list.push_back({WriteFrame(temp, "f" + std::to_string(k) + ".fits", 8, 6, 100 * k, 60)});
    // Kept apart from the folder with the input frames, so that the engine's files and the test's
    // files never mix.
    TTempFolder engineTemp;
    const auto combined = CombineFiles(list, engineTemp.Path(), 100, false, 0, 3.0);
    const auto average = AverageFiles(list);
    ASSERT_TRUE(combined && average);
    EXPECT_DOUBLE_EQ(std::stod(combined->Header.GetValueText("TCOMBINE")), 180.0);
    EXPECT_DOUBLE_EQ(std::stod(average->Header.GetValueText("TCOMBINE")), 180.0);
    // The bases 0, 100 and 200 average to 100, and the ramp adds 3 + 2 * 8, giving 119.
    EXPECT_FLOAT_EQ(average->Main->GetPixel(3, 2), 100.0f + 3 + 2 * 8);

    const std::vector<TCombineEntry> one(list.begin(), list.begin() + 1);
    const auto single = CombineFiles(one, engineTemp.Path(), 100, false, 0, 3.0);
    const auto singleAverage = AverageFiles(one);
    ASSERT_TRUE(single && singleAverage);
    EXPECT_FALSE(single->Header.HasKey("NCOMBINE"));
    EXPECT_FALSE(singleAverage->Header.HasKey("NCOMBINE"));
    EXPECT_FLOAT_EQ(single->Main->GetPixel(3, 2), 3.0f + 2 * 8);
}

TEST(CombineFiles, MonoAndColourFailToCombineButAverage)
{
    TAImage mono;
    TAImage colour;
    mono.Resize(4, 3, false);
    colour.Resize(4, 3, true);
    PaintPlane(*mono.Main, [](int32_t, int32_t) { return 10; });
    PaintPlane(*colour.Main, [](int32_t, int32_t) { return 30; });
    const std::vector<TCombineEntry> list = {{"", &mono}, {"", &colour}};
    TTempFolder temp;
    // A median needs frames of one kind, whereas the average below accepts the mixture and gives
    // (10 + 30) / 2 = 20 in the main plane.
    EXPECT_FALSE(CombineFiles(list, temp.Path(), 100, false, 0, 3.0));
    const auto average = AverageFiles(list);
    ASSERT_TRUE(average);
    EXPECT_FLOAT_EQ(average->Main->GetPixel(0, 0), 20.0f);
}

TEST(CombineFiles, SpillingGivesTheSameResultAndLeavesTheFolderEmptyAlsoAfterAFailure)
{
    TTempFolder temp;
    std::vector<TCombineEntry> list;
    for (int k = 0; k < 4; ++k)
        list.push_back({WriteFrame(temp, "f" + std::to_string(k) + ".fits", 60, 40, 50 * (k % 3), 10)});
    TTempFolder engineTemp;
    const auto inMemory = CombineFiles(list, engineTemp.Path(), 100, true, 0, 2.0);
    // A memory budget of 0 sends the frames through the folder; the pixels must still equal the
    // in-memory result exactly.
    const auto spilled = CombineFiles(list, engineTemp.Path(), 0, true, 0, 2.0);
    ASSERT_TRUE(inMemory && spilled);
    EXPECT_TRUE(
        std::equal(inMemory->Main->Data, inMemory->Main->Data + inMemory->PixelCount(), spilled->Main->Data));
    EXPECT_TRUE(std::filesystem::is_empty(engineTemp.Path()));

    // The missing file stands last, behind four readable ones, so the folder check also covers a
    // combine that fails after good frames.
    list.push_back({temp / "missing.fits"});
    EXPECT_FALSE(CombineFiles(list, engineTemp.Path(), 0, true, 0, 2.0));
    EXPECT_TRUE(std::filesystem::is_empty(engineTemp.Path()));
    EXPECT_FALSE(AverageFiles(list));
    EXPECT_FALSE(AllFilesExist(list));
    list.pop_back();
    EXPECT_TRUE(AllFilesExist(list));
    TAImage open;
    // An entry with an open image counts as existing even though its file name leads nowhere.
    list.push_back({temp / "missing.fits", &open});
    EXPECT_TRUE(AllFilesExist(list));
}

TEST(CombineFiles, NormalisationBringsFramesToTheFirstOnesBackground)
{
    TAImage a;
    TAImage b;
    a.Resize(64, 64, false);
    b.Resize(64, 64, false);
    // Both frames carry the same pattern and differ by exactly 500. At (10, 10) the pattern is 200
    // % 11 = 2, so the values are 1002 and 1502: their plain median is 1252, and levelling brings
    // it back to about 1002.
    PaintPlane(*a.Main, [](int32_t x, int32_t y) { return 1000 + (x * 7 + y * 13) % 11; });
    PaintPlane(*b.Main, [](int32_t x, int32_t y) { return 1500 + (x * 7 + y * 13) % 11; });
    const std::vector<TCombineEntry> list = {{"", &a}, {"", &b}};
    TTempFolder temp;
    const auto plain = CombineFiles(list, temp.Path(), 100, false, 0, 3.0);
    const auto levelled = CombineFiles(list, temp.Path(), 100, false, 1, 3.0);
    ASSERT_TRUE(plain && levelled);
    EXPECT_NEAR(plain->Main->GetPixel(10, 10), a.Main->GetPixel(10, 10) + 250.0f, 0.5f);
    EXPECT_NEAR(levelled->Main->GetPixel(10, 10), a.Main->GetPixel(10, 10), 1.0f);
}

// A frame of noisy whole values around Level (a fixed sequence per Seed), so
// that clipping, normalisation and the order of the frames all count.
std::string WriteNoisyFrame(const TTempFolder& temp, const std::string& name, int32_t w, int32_t h,
                            uint32_t seed, double level, int exposure)
{
    std::vector<std::string> cards = ImageCards(16, {w, h});
    cards.push_back(IntCard("EXPTIME", exposure));
    std::vector<double> values;
    // Unsigned arithmetic wraps by definition, so a seed gives the same frame on every platform.
    // The added 1 keeps seed 0 from starting at zero.
    uint32_t state = seed * 2654435761u + 1u;
    for (int32_t i = 0; i < w * h; ++i) {
        state = state * 1664525u + 1013904223u;
        // About one pixel in 16 has its top four bits clear and becomes an outlier for the
        // clipping to reject.
        const double spike = (state >> 28) == 0 ? 9000.0 : 0.0;
        // Seed 0 at level 1000 starts with 1000 + 96 = 1096, without a spike. Level, noise, spike
        // and column slope together must stay within 16 signed bits.
        values.push_back(level + static_cast<double>((state >> 16) % 200) + spike + (i % w));
    }
    const std::string file = temp / name;
    std::ofstream(file, std::ios::binary) << FitsBytes(cards, BigEndian<int16_t>(values));
    return file;
}

TEST(CombineFiles, FilesReadAheadGiveWhatImagesOpenedOneByOneGive)
{
    TTempFolder temp;
    std::vector<TCombineEntry> files;
    std::vector<std::unique_ptr<TAImage>> opened;
    std::vector<TCombineEntry> attached;
    for (uint32_t k = 0; k < 5; ++k) {
        files.push_back({WriteNoisyFrame(temp, "n" + std::to_string(k) + ".fits", 37, 23, k,
                                         1000.0 + 150.0 * k, 10 + static_cast<int>(k))});
        opened.push_back(std::make_unique<TAImage>());
        ASSERT_TRUE(OpenImageFile(files.back().FileName, 0, nullptr, *opened.back()) & kStatusLoaded);
        attached.push_back({"", opened.back().get()});
    }
    // Sizes are compared first, because std::equal reads as many pixels from b as a has. Header
    // lines must agree in text and order too.
    auto same = [](const TAImage& a, const TAImage& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() &&
               std::equal(a.Main->Data, a.Main->Data + a.PixelCount(), b.Main->Data) &&
               a.Header.Lines() == b.Header.Lines();
    };
    TTempFolder engineTemp;
    for (const bool sigma : {false, true})
        for (const int32_t norm : {0, 1}) {
            const auto ahead = CombineFiles(files, engineTemp.Path(), 100, sigma, norm, 2.0, true);
            const auto inTurn = CombineFiles(files, engineTemp.Path(), 100, sigma, norm, 2.0, false);
            const auto open = CombineFiles(attached, engineTemp.Path(), 100, sigma, norm, 2.0);
            ASSERT_TRUE(ahead && inTurn && open);
            EXPECT_TRUE(same(*ahead, *inTurn)) << "sigma " << sigma << " normalisation " << norm;
            EXPECT_TRUE(same(*ahead, *open)) << "sigma " << sigma << " normalisation " << norm;
        }
    const auto average = AverageFiles(files, true);
    const auto averageInTurn = AverageFiles(files, false);
    const auto averageOpen = AverageFiles(attached);
    ASSERT_TRUE(average && averageInTurn && averageOpen);
    EXPECT_TRUE(same(*average, *averageInTurn));
    EXPECT_TRUE(same(*average, *averageOpen));
    // Files and open images mixed, in list order.
    const std::vector<TCombineEntry> mixed = {files[3], attached[1], files[0], attached[4], files[2]};
    const std::vector<TCombineEntry> mixedOpen = {attached[3], attached[1], attached[0], attached[4],
                                                  attached[2]};
    const auto mixedRead = CombineFiles(mixed, engineTemp.Path(), 100, true, 1, 2.0);
    const auto mixedOneByOne = CombineFiles(mixedOpen, engineTemp.Path(), 100, true, 1, 2.0);
    ASSERT_TRUE(mixedRead && mixedOneByOne);
    EXPECT_TRUE(same(*mixedRead, *mixedOneByOne));
}

TEST(CombineFiles, AnUnreadableFileInTheMiddleFailsTheCombineAndLeavesNoThread)
{
    TTempFolder temp;
    std::vector<TCombineEntry> list;
    for (uint32_t k = 0; k < 5; ++k)
        list.push_back({WriteNoisyFrame(temp, "n" + std::to_string(k) + ".fits", 16, 8, k, 500.0, 5)});
    TTempFolder engineTemp;
    // A first combine lets the worker pool start its threads.
    ASSERT_TRUE(CombineFiles(list, engineTemp.Path(), 100, true, 0, 3.0));
    // Counted after the warm-up combine, since the pool's threads stay alive and would otherwise
    // look like leftovers.
    const int32_t before = ov::platform::test::ProcessThreadCount();
    // Opening for output truncates the file, so it still exists but can no longer be read as an
    // image. That is why AllFilesExist stays true below while both ways of merging fail.
    std::ofstream(list[2].FileName, std::ios::binary) << "SIMPLE  = garbage";
    // Covers a failure with the frames held in memory and one with them spilled to the folder.
    for (const int32_t budget : {100, 0}) {
        EXPECT_FALSE(CombineFiles(list, engineTemp.Path(), budget, true, 0, 3.0));
        EXPECT_TRUE(std::filesystem::is_empty(engineTemp.Path()));
    }
    EXPECT_FALSE(AverageFiles(list));
    EXPECT_TRUE(AllFilesExist(list));
    EXPECT_EQ(ov::platform::test::ProcessThreadCount(), before);
}

// Frames of whole numbers held in the program (not files): Values per
// pixel of a 4 x 1 frame.
std::unique_ptr<TAImage> WholeFrame(const std::vector<float>& values)
{
    auto image = std::make_unique<TAImage>();
    image->Resize(static_cast<int32_t>(values.size()), 1, false);
    std::copy(values.begin(), values.end(), image->Main->Data);
    // The pixels are stored as floats either way; this flag is what declares them whole numbers.
    image->FloatData = false;
    return image;
}

// A median of two frames is their mean: half values make the result real
// whatever the last frame's flag; whole results of whole frames stay whole.
TEST(CombineFiles, TheResultIsRealWhenAnyValueIsNotWhole)
{
    const auto a = WholeFrame({-3, 2, 10, 7});
    const auto b = WholeFrame({0, 3, 12, 7});
    const auto c = WholeFrame({0, 4, 12, 9});
    TTempFolder temp;
    const auto halves = CombineFiles({{"", a.get()}, {"", b.get()}}, temp.Path(), 100, false, 0, 3.0);
    ASSERT_TRUE(halves);
    EXPECT_EQ(std::vector<float>(halves->Main->Data, halves->Main->Data + 4),
              (std::vector<float>{-1.5f, 2.5f, 11.0f, 7.0f}));
    EXPECT_TRUE(halves->FloatData);
    const auto second = CombineFiles({{"", b.get()}, {"", c.get()}}, temp.Path(), 100, false, 0, 3.0);
    ASSERT_TRUE(second);
    // One half value, (3 + 4) / 2 = 3.5, is enough to make the whole result real, although the
    // other three are whole.
    EXPECT_EQ(std::vector<float>(second->Main->Data, second->Main->Data + 4),
              (std::vector<float>{0.0f, 3.5f, 12.0f, 8.0f}));
    EXPECT_TRUE(second->FloatData);
    const auto d = WholeFrame({0, 4, 12, 9});
    const auto e = WholeFrame({0, 4, 14, 9});
    const auto f = WholeFrame({2, 6, 12, 9});
    const auto odd =
        CombineFiles({{"", d.get()}, {"", e.get()}, {"", f.get()}}, temp.Path(), 100, false, 0, 3.0);
    ASSERT_TRUE(odd);
    // With an odd count the median is one of the input values, here 0, 4, 12 and 9, so nothing
    // fractional can arise.
    EXPECT_FALSE(odd->FloatData);
}

// An undefined pixel (NaN) of a whole-number frame is left out of its
// pixel's median, whether the frame also holds values below 0 (kept as
// reals) or not (kept in 16 bits).
TEST(CombineFiles, ANaNIsLeftOutHoweverItsFrameIsKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float other : {5.0f, -5.0f}) {
        const auto a = WholeFrame({nan, other, 1, 1});
        const auto b = WholeFrame({10, 10, 1, 1});
        const auto c = WholeFrame({20, 10, 1, 1});
        TTempFolder temp;
        const auto median =
            CombineFiles({{"", a.get()}, {"", b.get()}, {"", c.get()}}, temp.Path(), 100, false, 0, 3.0);
        ASSERT_TRUE(median) << other;
        // Leaving the NaN out gives the median of 10 and 20, which is 15. Treating it as 0 would
        // give 10, and as a very large value 20.
        EXPECT_EQ(median->Main->Data[0], 15.0f) << other;
    }
}

TEST(CombineFiles, EmptyListGivesNothing)
{
    EXPECT_FALSE(CombineFiles({}, "/tmp", 100, false, 0, 3.0));
    EXPECT_FALSE(AverageFiles({}));
    // No entry is missing from an empty list, so the answer is true although there is nothing to
    // combine.
    EXPECT_TRUE(AllFilesExist({}));
}

} // namespace
} // namespace ov
