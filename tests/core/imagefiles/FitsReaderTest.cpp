// The FITS reader on files built card by card.

#include "imagefiles/FitsFiles.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        {-32, BigEndian<float>({-1.5, 0.25, 0, 3e38, -1e-3, 7}), {-1.5f, 0.25f, 0, 3e38f, -1e-3f, 7}, true},
        {64, BigEndian<int64_t>({-5, 0, 1, 1e12, -1e12, 42}), {-5, 0, 1, 1e12f, -1e12f, 42}, false},
        {-64, BigEndian<double>({0.1, -2.5, 0, 1e30, 1e-30, 1}), {0.1f, -2.5f, 0, 1e30f, 1e-30f, 1}, true},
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
    };
    const Case cases[] = {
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
        // Scales that would take every sample to 2^63 or beyond, refused
        // before the planes are sized.
        {"BZERO 9.3e18", CardsWith(ImageCards(16, {2, 1}), "BZERO   =               9.3E18"), data, 1280},
        {"BZERO 2^63 on 64 bits", CardsWith(ImageCards(64, {2, 1}), "BZERO   =  9223372036854775808"),
         std::string(16, '\x01'), 1280},
    };
    for (const Case& c : cases) {
        TAllocationWatch watch;
        TLoad load;
        load.image.Resize(5, 7, false);
        Load(load, Write("h.fits", c.cards, c.data));
        EXPECT_EQ(load.Status(), c.status) << c.what;
        // Nothing was sized for the refused file: the image keeps its size.
        EXPECT_TRUE(load.image.HasSize(5, 7)) << c.what;
        EXPECT_LT(TAllocationWatch::Largest, 10000) << c.what;
    }
}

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
