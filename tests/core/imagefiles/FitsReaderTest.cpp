// The FITS reader on files built card by card.

#include "imagefiles/FitsFiles.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace ov {
namespace {

using namespace fitstest;

class FitsReader : public ::testing::Test
{
protected:
    void SetUp() override { PendingFitsImageIndex = 0; }
    void TearDown() override { PendingFitsImageIndex = 0; }

    std::string Write(const std::string& name, const std::vector<std::string>& cards, const std::string& data)
    {
        return folder_.Write(name, FitsBytes(cards, data));
    }

    // Adds to Paths the tile-compressed copies of Paths[0], written from Cards
    // and Data, that the peers make: GZIP tiles by CFITSIO (which compresses
    // no 64-bit integers) and, of integer samples, Rice tiles by fpack (which
    // would quantise floats). Stem names them.
    void AddCompressedCopies(std::vector<std::string>& paths, const std::vector<std::string>& cards,
                             const std::string& data, int bitpix, const std::string& stem)
    {
        if (bitpix == 64) return;
#ifdef ORVETICA_TEST_CFITSIO
        const std::string gzip = folder_ / (stem + "-gzip.fz");
        if (WriteCompressedCopy(gzip, cards, data) == 0)
            paths.push_back(gzip);
        else
            ADD_FAILURE() << "CFITSIO made no copy of " << paths[0];
#endif
#ifdef ORVETICA_TEST_FPACK
        if (bitpix < 0) return;
        const std::string rice = folder_ / (stem + "-rice.fz");
        std::remove(rice.c_str());
        if (RunCommand(std::string(ORVETICA_TEST_FPACK) + " -r -O " + Quoted(rice) + " " + Quoted(paths[0]) +
                       " 2>/dev/null") == 0)
            paths.push_back(rice);
        else
            ADD_FAILURE() << "fpack made no copy of " << paths[0];
#endif
    }

    // Opens Path into Load over an image of 5 x 7, as into a window that
    // holds one; the file must give Status, and one that does not open must
    // leave that image as it was. True when the file opened, for the caller
    // to check its pixels.
    static bool OpensOverAnImage(TLoad& load, const std::string& path, int32_t status,
                                 const std::string& what)
    {
        load.image.Resize(5, 7, false);
        Load(load, path);
        EXPECT_EQ(load.Status(), status) << what << " " << path;
        if (status == 130) return true;
        EXPECT_TRUE(load.image.HasSize(5, 7)) << what << " " << path;
        return false;
    }

    TTempFolder folder_;
};

TEST_F(FitsReader, EverySampleTypeOfTheStandard)
{
    struct Case
    {
        int bitpix;
        std::string data;
        Floats expected;
        bool floatData;
    };
    const Case cases[] = {
        {8, BigEndian<uint8_t>({0, 1, 127, 128, 200, 255}), {0, 1, 127, 128, 200, 255}, false},
        {16, BigEndian<int16_t>({-32768, -1, 0, 1, 1000, 32767}), {-32768, -1, 0, 1, 1000, 32767}, false},
        {32,
         BigEndian<int32_t>({-100000, -1, 0, 1, 65536, 16777217}),
         {-100000, -1, 0, 1, 65536, 16777216},
         false},
        {-32,
         BigEndian<float>({-1.5, 0.25, 0, 9.2e18, -1e-3, 7}),
         {-1.5f, 0.25f, 0, 9.2e18f, -1e-3f, 7},
         true},
        {64, BigEndian<int64_t>({-5, 0, 1, 1e12, -9.2e18, 42}), {-5, 0, 1, 1e12f, -9.2e18f, 42}, false},
        {-64,
         BigEndian<double>({0.1, -2.5, 0, 9.2e18, 1e-30, 1}),
         {0.1f, -2.5f, 0, 9.2e18f, 1e-30f, 1},
         true},
    };
    for (const Case& c : cases) {
        const std::string path = Write("t.fits", ImageCards(c.bitpix, {3, 2}), c.data);
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), 130) << c.bitpix;
        EXPECT_TRUE(load.image.HasSize(3, 2)) << c.bitpix;
        EXPECT_FALSE(load.image.IsColor());
        EXPECT_EQ(load.image.FloatData, c.floatData) << c.bitpix;
        // The first row of the data unit is row 0.
        EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), c.expected)) << c.bitpix;
    }
}

TEST_F(FitsReader, SixteenBitSamplesAndBzero)
{
    struct Case
    {
        std::vector<std::string> extraCards;
        bool allowUnsigned;
        Floats expected;
    };
    const std::string data = BigEndian<int16_t>({-32768, -1, 0, 32767});
    const Case cases[] = {
        // BZERO 32768 gives 0..65535, and the samples stay signed with the
        // option on, BZERO being there.
        {{"BZERO   =              32768.0", "BSCALE  =                  1.0"},
         false,
         {0, 32767, 32768, 65535}},
        {{"BZERO   =              32768.0"}, true, {0, 32767, 32768, 65535}},
        // Without BZERO the option reads the bytes FF FF as 65535.
        {{}, false, {-32768, -1, 0, 32767}},
        {{}, true, {32768, 65535, 0, 32767}},
        {{"BSCALE  =                  2.0", "BZERO   =                 10.0"}, false, {-65526, 8, 10, 65544}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = ImageCards(16, {2, 2});
        cards.insert(cards.end(), c.extraCards.begin(), c.extraCards.end());
        TLoad load;
        Load(load, Write("u.fit", cards, data), 0, c.allowUnsigned);
        EXPECT_EQ(load.Status(), 130);
        EXPECT_EQ(PlaneValues(*load.image.Main), c.expected) << c.extraCards.size() << c.allowUnsigned;
        EXPECT_FALSE(load.image.FloatData);
    }
}

TEST_F(FitsReader, ThirdAxis)
{
    // Planes of 2 x 1 pixels holding 10 + plane number.
    auto cube = [](int planes) {
        std::vector<double> values;
        for (int p = 1; p <= planes; ++p)
            values.insert(values.end(), {10.0 + p, 10.0 + p});
        return BigEndian<int16_t>(values);
    };
    for (const int depth : {1, 2}) {
        TLoad load;
        Load(load, Write("c.fits", ImageCards(16, {2, 1, depth}), cube(depth)));
        EXPECT_EQ(load.Status(), 130);
        EXPECT_FALSE(load.image.IsColor()) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Main), Floats({11, 11})) << depth;
    }
    for (const int depth : {3, 4}) {
        TLoad load;
        Load(load, Write("c.fits", ImageCards(16, {2, 1, depth}), cube(depth)));
        EXPECT_EQ(load.Status(), 130);
        ASSERT_TRUE(load.image.IsColor()) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Red), Floats({11, 11})) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Main), Floats({12, 12})) << depth;
        EXPECT_EQ(PlaneValues(*load.image.Blue), Floats({13, 13})) << depth;
    }

    // An image out of a cube of 10: mono, and only for one read.
    const std::string path = Write("cube.fts", ImageCards(16, {2, 1, 10}), cube(10));
    PendingFitsImageIndex = 3;
    TLoad third;
    Load(third, path);
    EXPECT_EQ(third.Status(), 130);
    EXPECT_FALSE(third.image.IsColor());
    EXPECT_EQ(PlaneValues(*third.image.Main), Floats({13, 13}));
    EXPECT_EQ(PendingFitsImageIndex, 0);
    TLoad next;
    Load(next, path);
    EXPECT_TRUE(next.image.IsColor());

    struct Case
    {
        int32_t index;
        int32_t status;
        float value;
    };
    // Indexes out of range count as 0; one past the cube does not load.
    for (const Case& c : {Case{10, 130, 20}, Case{11, 256, 0}, Case{-1, 130, 12}, Case{100001, 130, 12}}) {
        PendingFitsImageIndex = c.index;
        TLoad load;
        Load(load, path);
        EXPECT_EQ(load.Status(), c.status) << c.index;
        if (c.status == 130) {
            EXPECT_EQ(load.image.Main->Data[0], c.value) << c.index;
        }
    }
    // The index of a 2-D image can only be 1.
    const std::string flat = Write("flat.fits", ImageCards(8, {2, 1}), BigEndian<uint8_t>({1, 2}));
    PendingFitsImageIndex = 2;
    TLoad load;
    Load(load, flat);
    EXPECT_EQ(load.Status(), 256);
}

TEST_F(FitsReader, ThePendingIndexIsTakenBeforeTheNameIsLookedAt)
{
    const std::string path =
        Write("cube.fits", ImageCards(8, {2, 1, 3}), BigEndian<uint8_t>({1, 1, 2, 2, 3, 3}));
    PendingFitsImageIndex = 2;
    TLoad other;
    Load(other, folder_ / "picture.png");
    EXPECT_EQ(other.Status(), 0);
    EXPECT_EQ(PendingFitsImageIndex, 0);
    TLoad load;
    Load(load, path);
    EXPECT_TRUE(load.image.IsColor());
}

TEST_F(FitsReader, FileNamesAndFilesThatAreNotThisReaders)
{
    const std::string data = BigEndian<uint8_t>({1, 2, 3, 4});
    const std::string fits = FitsBytes(ImageCards(8, {2, 2}), data);
    struct Case
    {
        std::string name;
        std::string bytes;
        int32_t status;
    };
    const Case cases[] = {
        {"image.FIT", fits, 130},
        {"image.Fz", fits, 130},
        {"image.fits.gz", fits, 0},
        {"image.txt", fits, 0},
        {"image", fits, 0},
        {"garbage.fits", std::string(5000, 'x'), 0},
        {"empty.fits", "", 0},
        {"header-only.fits", HeaderBytes({"SIMPLE  =                    T", IntCard("BITPIX", 8)}), 0},
    };
    for (const Case& c : cases) {
        TLoad load;
        load.image.Header.SetMinimal();
        load.image.Header.SetString("OBJECT", "before", true);
        Load(load, folder_.Write(c.name, c.bytes));
        EXPECT_EQ(load.Status(), c.status) << c.name;
        // A declined file leaves the header as it was.
        EXPECT_EQ(load.image.Header.HasKey("OBJECT"), c.status == 0) << c.name;
    }
    // Neither a missing file nor a folder named like a FITS file.
    std::filesystem::create_directory(folder_ / "folder.fits");
    for (const std::string& name : {folder_ / "missing.fits", folder_ / "folder.fits"}) {
        TLoad load;
        Load(load, name);
        EXPECT_EQ(load.Status(), 0) << name;
    }
}

// The values as big-endian samples of the BITPIX.
std::string SamplesOf(int bitpix, const std::vector<double>& values)
{
    switch (bitpix) {
    case 8:
        return BigEndian<uint8_t>(values);
    case 16:
        return BigEndian<int16_t>(values);
    case 32:
        return BigEndian<int32_t>(values);
    case 64:
        return BigEndian<int64_t>(values);
    case -32:
        return BigEndian<float>(values);
    default:
        return BigEndian<double>(values);
    }
}

// The cards with one more.
std::vector<std::string> CardsWith(std::vector<std::string> cards, const std::string& card)
{
    cards.push_back(card);
    return cards;
}

TEST_F(FitsReader, FormatsNotReadAndHostileSizes)
{
    const std::string data = BigEndian<uint8_t>({1, 2, 3, 4});
    struct Case
    {
        std::string what;
        std::vector<std::string> cards;
        std::string data;
        int32_t status;
        // A tile-compressed copy of the file is refused the same way.
        bool compressedToo = false;
    };
    std::vector<Case> cases = {
        // One axis: no height, so not this reader's; with a stray NAXIS2 card
        // it is a format not read.
        {"one axis", ImageCards(8, {4}), data, 0},
        {"one axis and NAXIS2",
         {"SIMPLE  =                    T", IntCard("BITPIX", 8), IntCard("NAXIS", 1), IntCard("NAXIS1", 4),
          IntCard("NAXIS2", 1)},
         data,
         1280},
        {"BITPIX 24", ImageCards(24, {2, 2}), data, 1280},
        {"BITPIX -16", ImageCards(-16, {2, 2}), data, 1280},
        {"BITPIX 0", ImageCards(0, {2, 2}), data, 1280},
        {"width 0", ImageCards(8, {0, 2}), data, 0},
        {"NAXIS1 777777701, NAXIS2 0", ImageCards(16, {777777701, 0}), data, 0},
        {"width 30001", ImageCards(8, {30001, 2}), data, 768},
        {"height 30001", ImageCards(8, {2, 30001}), data, 768},
        {"huge sides", ImageCards(8, {99999999, 99999999}), data, 768},
        // Sides within the limit, but data the file does not hold.
        {"30000 x 30000 without data", ImageCards(-64, {30000, 30000}), data, 256},
        {"a colour cube without its blue plane", ImageCards(8, {100, 100, 3}), std::string(20000, '\x01'),
         256},
        // Samples that the scale carries where the planes would turn them
        // into 0 (2^63 and beyond in magnitude): judged on the samples read,
        // never opened as zeros.
        {"BZERO 9.3e18", CardsWith(ImageCards(16, {2, 1}), "BZERO   =               9.3E18"), data, 1280,
         true},
        {"BZERO 2^63 on 64 bits", CardsWith(ImageCards(64, {2, 1}), "BZERO   =  9223372036854775808"),
         std::string(16, '\x01'), 1280},
        {"64-bit 1e12 with BSCALE 1e8", CardsWith(ImageCards(64, {2, 1}), "BSCALE  =                  1E8"),
         BigEndian<int64_t>({1, 1e12}), 1280},
        {"floats 1e12 with BSCALE 1e8", CardsWith(ImageCards(-32, {2, 1}), "BSCALE  =                  1E8"),
         BigEndian<float>({1, 1e12}), 1280, true},
    };
    // Scale cards that hold no number to apply, and BSCALE 0 (every pixel
    // BZERO): refused, a plain file as its compressed copy.
    for (const char* card :
         {"BSCALE  =                  NAN", "BSCALE  =                  INF", "BZERO   =               -INF",
          "BZERO   =                1E400", "BSCALE  = 'abc'", "BZERO   = '5'",
          "BSCALE  =                    T", "BSCALE  =", "BSCALE  = / no value",
          "BSCALE  =                    0", "BSCALE  =                 0.0"})
        cases.push_back({card, CardsWith(ImageCards(16, {2, 1}), card), data, 1280, true});
    // A scale that takes the samples far beyond 2^63, for every sample type.
    for (const int bitpix : {8, 16, 32, 64, -32, -64}) {
        const std::vector<std::string> scaled =
            CardsWith(CardsWith(ImageCards(bitpix, {2, 1}), "BZERO   =                  0.5"),
                      "BSCALE  =               2.5E20");
        cases.push_back({"BZERO 0.5, BSCALE 2.5e20 on BITPIX " + std::to_string(bitpix), scaled,
                         SamplesOf(bitpix, {1, 2}), 1280, bitpix != 64});
    }
    for (const Case& c : cases) {
        std::vector<std::string> paths = {Write("h.fits", c.cards, c.data)};
#ifdef ORVETICA_TEST_CFITSIO
        if (c.compressedToo) {
            paths.push_back(folder_ / "h.fz");
            ASSERT_EQ(WriteCompressedCopy(paths.back(), c.cards, c.data), 0) << c.what;
        }
#endif
        for (const std::string& path : paths) {
            TAllocationWatch watch;
            TLoad load;
            load.image.Resize(5, 7, false);
            Load(load, path);
            EXPECT_EQ(load.Status(), c.status) << c.what << " " << path;
            // The image keeps its size, and nothing large was reserved for
            // the refused file.
            EXPECT_TRUE(load.image.HasSize(5, 7)) << c.what << " " << path;
            EXPECT_LT(TAllocationWatch::Largest, 10000) << c.what << " " << path;
        }
    }
}

// Scale cards and samples at the edges of what the planes hold, the files
// that open beside those refused, each plain and, where the library writes
// such samples, as a GZIP copy and an fpack Rice copy, which open alike. A
// sample that is out of the planes' range as it stands (an infinity, a float
// of 1e20) is the file's own and opens as it is, for the range pass to take;
// one that the scale carries out of range refuses the file. A sample whose
// product with BSCALE underflows opens as 0 beside samples that keep their
// values, as CFITSIO gives it; a BSCALE that leaves no sample a value
// refuses the file. A scale card is read as CFITSIO reads it (no blank after
// "=", 1e-400 as 0); a lower-case d as astropy reads it (CFITSIO drops such
// a card). Of two cards of a keyword the first counts, as for every keyword
// of the header (CFITSIO and astropy scale with the last).
TEST_F(FitsReader, SamplesAndScaleCardsAtTheEdgesOfThePlanes)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        int bitpix;
        std::vector<std::string> scaleCards;
        std::vector<double> samples;
        int32_t status;
        // The pixels of an image that opens.
        Floats pixels;
        // CFITSIO reads the plain file's cards the same way.
        bool asCfitsio = false;
    };
    const Case cases[] = {
        {"a float of 1e20", -32, {}, {1e20, 1}, 130, {1e20f, 1}, true},
        {"a float of 1e30", -32, {}, {1e30, 1}, 130, {1e30f, 1}, true},
        {"an infinite float with BSCALE 2",
         -32,
         {"BSCALE  =                  2.0"},
         {inf, 1},
         130,
         {INFINITY, 2},
         true},
        {"an infinite double", -64, {}, {1, -inf}, 130, {1, -INFINITY}, true},
        {"a 64-bit sample that rounds to 2^63", 64, {}, {9223372036854774784.0, 1}, 130, {0x1p63f, 1}, true},
        {"floats 1e12 with BSCALE 1e8", -32, {"BSCALE  =                  1E8"}, {1, 1e12}, 1280, {}},
        {"BSCALE 1d1, BZERO 3.2768d4",
         16,
         {"BSCALE  = 1d1", "BZERO   = 3.2768d4"},
         {1, -4},
         130,
         {32778, 32728}},
        {"BSCALE 1D1", 16, {"BSCALE  = 1D1"}, {1, -4}, 130, {10, -40}, true},
        {"BSCALE =2.0 without a blank", 16, {"BSCALE  =2.0"}, {1, -4}, 130, {2, -8}, true},
        {"BZERO 1e-400", 16, {"BZERO   = 1e-400"}, {1, -4}, 130, {1, -4}, true},
        {"BSCALE twice", 16, {"BSCALE  = 2.0", "BSCALE  = 3.0"}, {1, -4}, 130, {2, -8}},
        {"BZERO twice", 16, {"BZERO   = 10.0", "BZERO   = 20.0"}, {1, -4}, 130, {11, 6}},
        {"BSCALE and BZERO twice",
         16,
         {"BZERO   = 10.0", "BSCALE  = 2.0", "BSCALE  = 3.0", "BZERO   = 20.0"},
         {1, -4},
         130,
         {12, 2}},
        {"BSCALE 1e-40 on 32-bit", 32, {"BSCALE  = 1E-40"}, {1, 1000}, 130, {1e-40f, 1e-37f}, true},
        {"zeros only with BSCALE 1e-300", 16, {"BSCALE  = 1e-300"}, {0, 0}, 130, {0, 0}, true},
        {"BSCALE 1e-300", 16, {"BSCALE  = 1e-300"}, {1, -4}, 1280, {}},
        {"a zero and a sample BSCALE 1e-300 turns into 0", 16, {"BSCALE  = 1e-300"}, {0, 3}, 1280, {}},
        {"BSCALE 4.9e-324", 16, {"BSCALE  = 4.9e-324"}, {1, -4}, 1280, {}},
        {"BSCALE 1e-400", 16, {"BSCALE  = 1e-400"}, {1, -4}, 1280, {}},
        {"floats 5 and 1e-20 with BSCALE 1e-30",
         -32,
         {"BSCALE  = 1E-30"},
         {5, 1e-20},
         130,
         {static_cast<float>(5 * 1e-30), 0},
         true},
        {"floats 3 and 1e-35 with BSCALE 1e-20",
         -32,
         {"BSCALE  =                1E-20"},
         {3, 1e-35},
         130,
         {static_cast<float>(3 * 1e-20), 0},
         true},
        {"floats 1e-35 and 0 with BSCALE 1e-20",
         -32,
         {"BSCALE  =                1E-20"},
         {1e-35, 0},
         1280,
         {}},
        {"32-bit 1 and 1000 with BSCALE 1e-46",
         32,
         {"BSCALE  = 1E-46"},
         {1, 1000},
         130,
         {0, static_cast<float>(1000 * 1e-46)},
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = ImageCards(c.bitpix, {2, 1});
        cards.insert(cards.end(), c.scaleCards.begin(), c.scaleCards.end());
        const std::string data = SamplesOf(c.bitpix, c.samples);
        std::vector<std::string> paths = {Write("edge.fits", cards, data)};
#ifdef ORVETICA_TEST_CFITSIO
        if (c.status == 130 && c.asCfitsio) {
            const TCfitsioImage peer = CfitsioRead(paths[0], 1);
            ASSERT_EQ(peer.status, 0) << c.what;
            EXPECT_TRUE(SameBits(peer.Plane(1), c.pixels)) << c.what;
        }
#endif
        AddCompressedCopies(paths, cards, data, c.bitpix, "edge");
        for (const std::string& path : paths) {
            TLoad load;
            if (!OpensOverAnImage(load, path, c.status, c.what)) continue;
            ASSERT_TRUE(load.image.HasSize(2, 1)) << c.what << " " << path;
            EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), c.pixels)) << c.what << " " << path;
        }
    }
}

// Whether a BSCALE left any sample a value is judged on the whole image:
// over the three planes of a colour image and over the runs of a plane that
// is read in several (and, Rice-coded, on several threads). Plain files and
// their compressed copies alike; CFITSIO gives the plain files' pixels.
TEST_F(FitsReader, ABscaleThatLeavesNoValueIsJudgedOnTheWholeImage)
{
    struct Case
    {
        const char* what;
        int bitpix;
        std::vector<long long> axes;
        const char* scaleCard;
        // Every sample but the last; the last.
        double most;
        double last;
        int32_t status;
    };
    const Case cases[] = {
        {"a colour image whose one value lies in its blue plane",
         -32,
         {2, 1, 3},
         "BSCALE  = 1E-20",
         1e-35,
         2,
         130},
        {"a colour image, every plane underflows", -32, {2, 1, 3}, "BSCALE  = 1E-20", 1e-35, 1e-36, 1280},
        {"floats of many runs, the last keeps a value", -32, {300, 300}, "BSCALE  = 1E-20", 1e-35, 2, 130},
        {"floats of many runs, every one underflows", -32, {300, 300}, "BSCALE  = 1E-20", 1e-35, 1e-36, 1280},
        {"32-bit of many runs, the last keeps a value", 32, {300, 300}, "BSCALE  = 1E-46", 1, 1000, 130},
        {"32-bit of many runs, every one underflows", 32, {300, 300}, "BSCALE  = 1E-46", 1, 1, 1280},
    };
    for (const Case& c : cases) {
        long long count = 1;
        for (const long long axis : c.axes)
            count *= axis;
        std::vector<double> samples(static_cast<size_t>(count), c.most);
        samples.back() = c.last;
        std::vector<std::string> cards = ImageCards(c.bitpix, c.axes);
        cards.emplace_back(c.scaleCard);
        const std::string data = SamplesOf(c.bitpix, samples);
        std::vector<std::string> paths = {Write("small.fits", cards, data)};
        // The pixels of an image that opens, in the file's order.
        Floats expected(static_cast<size_t>(count));
        const double bscale = c.bitpix < 0 ? 1e-20 : 1e-46;
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<float>(samples[i] * bscale);
#ifdef ORVETICA_TEST_CFITSIO
        if (c.status == 130) {
            const TCfitsioImage peer = CfitsioRead(paths[0], 1);
            ASSERT_EQ(peer.status, 0) << c.what;
            EXPECT_TRUE(SameBits(peer.pixels, expected)) << c.what;
        }
#endif
        AddCompressedCopies(paths, cards, data, c.bitpix, "small");
        for (const std::string& path : paths) {
            TLoad load;
            if (!OpensOverAnImage(load, path, c.status, c.what)) continue;
            Floats pixels;
            for (const TBWImage* plane :
                 {load.image.Red.get(), load.image.Main.get(), load.image.Blue.get()}) {
                if (plane == nullptr) continue;
                const Floats values = PlaneValues(*plane);
                pixels.insert(pixels.end(), values.begin(), values.end());
            }
            EXPECT_TRUE(SameBits(pixels, expected)) << c.what << " " << path;
        }
    }
}

// A float frame that astropy wrote with one infinite and one undefined
// sample opens whole; the open dispatcher's range pass makes the infinite
// pixel 0, as it makes any value of that size, and the rest are the file's.
TEST_F(FitsReader, AFloatFrameWithOneInfiniteSampleOpens)
{
    TAImage image;
    ASSERT_EQ(OpenImageFile(TestDataPath("inf-nan-8x8.fits"), 0, nullptr, image), 130);
    ASSERT_TRUE(image.HasSize(8, 8));
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const float expected = x == 5 && y == 2 ? 0.0f : static_cast<float>(8 * y + x) * 1.5f - 20.0f;
            if (x == 1 && y == 6) continue;
            EXPECT_EQ(image.Main->Data[8 * y + x], expected) << x << " " << y;
        }
    }
}

#ifdef ORVETICA_TEST_CFITSIO
// The file's samples as CFITSIO gives them as unsigned 64-bit integers.
std::vector<uint64_t> CfitsioUnsigned64(const std::string& path, size_t count)
{
    std::vector<unsigned long long> values(count);
    int status = 0;
    fitsfile* f = nullptr;
    fits_open_diskfile(&f, path.c_str(), READONLY, &status);
    long first[2] = {1, 1};
    int anyNull = 0;
    fits_read_pix(f, TULONGLONG, first, static_cast<LONGLONG>(count), nullptr, values.data(), &anyNull,
                  &status);
    int closeStatus = 0;
    if (f != nullptr) fits_close_file(f, &closeStatus);
    EXPECT_EQ(status, 0) << path;
    return {values.begin(), values.end()};
}

// Scaled samples that the planes hold open with the values CFITSIO gives for
// them as floats, bit for bit, whatever the scale would do to samples the
// file does not hold, and so does a tile-compressed copy: unsigned integers
// of 16, 32 and 64 bits exactly, scales far beyond what the sample type's
// whole range would stand, samples beyond single precision brought within it
// by the scale, and the undefined pixels of floating-point data.
TEST_F(FitsReader, ScaledSamplesOpenAsCfitsioReadsThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int bitpix;
        std::vector<std::string> cards;
        std::string data;
        // Checked besides against the integers CFITSIO reads.
        bool unsigned64 = false;
    };
    const Case cases[] = {
        {"unsigned 64-bit",
         64,
         {"BZERO   =  9223372036854775808", "BSCALE  =                    1"},
         StoredUnsigned64({0, 1, 40, 1000000, (uint64_t{1} << 53) + 1, 9000000000000000000u}),
         true},
        {"unsigned 32-bit",
         32,
         {"BZERO   =           2147483648"},
         BigEndian<int32_t>({-2147483648.0, -2147483647.0, -2147483548.0, 2147483647.0})},
        {"unsigned 16-bit",
         16,
         {"BZERO   =                32768"},
         BigEndian<int16_t>({-32768, -32767, 7232, 32767})},
        {"floats with BSCALE 1e10",
         -32,
         {"BSCALE  =                 1E10"},
         BigEndian<float>({1, -2.5, 0, 7e8})},
        {"32-bit with BSCALE 1e10",
         32,
         {"BSCALE  =                 1E10"},
         BigEndian<int32_t>({1, -2, 0, 40})},
        {"16-bit with BSCALE 1e15",
         16,
         {"BSCALE  =                 1E15", "BZERO   =                   -3"},
         BigEndian<int16_t>({1, -2, 0, 40})},
        {"doubles with BSCALE 1e-290",
         -64,
         {"BSCALE  =               1E-290"},
         BigEndian<double>({1e300, -1e299, 0, 5e290})},
        {"64-bit with BSCALE 1e-8",
         64,
         {"BSCALE  =                 1E-8", "BZERO   =                  0.5"},
         BigEndian<int64_t>({1e12, -5, 0, 4e18})},
        {"undefined float samples", -32, {}, BigEndian<float>({-5, nan, 7, 0})},
    };
    for (const Case& c : cases) {
        const long width = static_cast<long>(c.data.size() / static_cast<size_t>(std::abs(c.bitpix) / 8)) / 2;
        std::vector<std::string> cards = ImageCards(c.bitpix, {width, 2});
        cards.insert(cards.end(), c.cards.begin(), c.cards.end());
        const std::string path = Write("scaled.fits", cards, c.data);
        TLoad plain;
        Load(plain, path);
        ASSERT_EQ(plain.Status(), 130) << c.what;
        const TCfitsioImage peer = CfitsioRead(path, 1);
        ASSERT_EQ(peer.status, 0) << c.what;
        EXPECT_TRUE(SameBits(PlaneValues(*plain.image.Main), peer.Plane(1))) << c.what;
        if (c.unsigned64) {
            Floats exact;
            for (const uint64_t v : CfitsioUnsigned64(path, static_cast<size_t>(2 * width)))
                exact.push_back(static_cast<float>(v));
            EXPECT_TRUE(SameBits(PlaneValues(*plain.image.Main), exact)) << c.what;
        }
        // The library compresses no 64-bit integers.
        if (c.bitpix == 64) continue;
        const std::string compressed = folder_ / "scaled.fz";
        ASSERT_EQ(WriteCompressedCopy(compressed, cards, c.data), 0) << c.what;
        TLoad copy;
        Load(copy, compressed);
        ASSERT_EQ(copy.Status(), 130) << c.what;
        EXPECT_TRUE(SameBits(PlaneValues(*copy.image.Main), PlaneValues(*plain.image.Main))) << c.what;
    }
    // The published files with their scales, plain and compressed.
    for (const auto& [name, hdu] : {std::pair{"scale.fits", 1}, std::pair{"fixed-1890.fits", 1},
                                    std::pair{"a8280271.fits", 1}, std::pair{"double_ext.fits", 2}}) {
        TLoad load;
        Load(load, TestDataPath(name));
        ASSERT_EQ(load.Status(), 130) << name;
        const TCfitsioImage peer = CfitsioRead(TestDataPath(name), hdu);
        ASSERT_EQ(peer.status, 0) << name;
        EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), peer.Plane(1))) << name;
    }
}
#endif

TEST_F(FitsReader, ACutDataUnitDoesNotLoad)
{
    std::vector<double> values(100 * 50, 7.0);
    const std::string whole = FitsBytes(ImageCards(16, {100, 50}), BigEndian<int16_t>(values));
    // The last block holds 2880 - 10000 % 2880 = 1520 padding bytes.
    const size_t dataEnd = 2880 + 10000;
    for (const size_t size : {dataEnd - 1, dataEnd - 2000, size_t{2880}, dataEnd, whole.size()}) {
        TLoad load;
        Load(load, folder_.Write("cut.fits", whole.substr(0, size)));
        EXPECT_EQ(load.Status(), size >= dataEnd ? 130 : 256) << size;
    }
}

TEST_F(FitsReader, HeaderAstrometryAndDate)
{
    std::vector<std::string> cards = ImageCards(8, {4, 4});
    cards.insert(cards.end(),
                 {"DATE-OBS= '2024-01-05T18:00:00'", "CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'",
                  "CRVAL1  =                 10.0", "CRVAL2  =                 20.0",
                  "CRPIX1  =                  2.0", "CRPIX2  =                  2.0",
                  "CD1_1   =              -0.0002", "CD1_2   =                  0.0",
                  "CD2_1   =                  0.0", "CD2_2   =               0.0002",
                  "PPOLY0  =                 20.0", "PPOLY1  =                 -1.0"});
    const std::string path = Write("wcs.fits", cards, std::string(16, '\x01'));
    TLoad load;
    Load(load, path);
    EXPECT_EQ(load.Status(), 130);
    EXPECT_TRUE(load.image.HasWcs);
    EXPECT_TRUE(load.image.HasPhotometry);
    bool found = false;
    EXPECT_EQ(load.image.Header.GetString("CTYPE1", found), "RA---TAN");

    TFitsStrings header;
    EXPECT_TRUE(FitsReadHeaderFile(header, path, 0));
    EXPECT_EQ(header.GetInteger("NAXIS1"), 4);
    EXPECT_DOUBLE_EQ(FitsFileJD(path), 2460315.25);
    EXPECT_FALSE(FitsReadHeaderFile(header, folder_.Write("wcs.txt", ReadBytes(path)), 0));
    EXPECT_EQ(FitsFileJD(folder_ / "missing.fits"), 0.0);
    EXPECT_EQ(FitsFileJD(Write("nodate.fits", ImageCards(8, {4, 4}), std::string(16, '\x01'))), 0.0);
}

} // namespace
} // namespace ov
