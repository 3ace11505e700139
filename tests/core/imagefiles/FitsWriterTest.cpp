// Writing images as FITS files: the sample format chosen, the bytes written,
// and what the peers (our reader, CFITSIO, fitsverify) make of them.

#include "imagefiles/FitsFiles.h"

#include "base/image/TAImage.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "imagefiles/CFitsioLibrary.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <random>
#include <sys/resource.h>

namespace ov {
namespace {

using namespace fitstest;

// An image whose planes hold the values, repeated as needed.
std::unique_ptr<TAImage> ImageOf(int32_t w, int32_t h, const Floats& main, const Floats& red = {},
                                 const Floats& blue = {})
{
    auto image = std::make_unique<TAImage>();
    // A non-empty red list is what makes the image colour. Blue must then be given as well,
    // because fill takes the index modulo the list's size and an empty list would mean a division
    // by zero.
    image->Resize(w, h, !red.empty());
    // Runs through the plane in storage order and starts the list again when it ends: {0, 255} on
    // a 4 x 2 plane gives 0, 255, 0, 255 and so on. A list as long as the plane sets each pixel by
    // itself.
    auto fill = [](TBWImage& plane, const Floats& values) {
        for (int32_t i = 0; i < plane.Count; ++i)
            plane.Data[i] = values[static_cast<size_t>(i) % values.size()];
    };
    fill(*image->Main, main);
    if (!red.empty()) {
        fill(*image->Red, red);
        fill(*image->Blue, blue);
    }
    return image;
}

TEST(FitsWriter, TheSampleFormatFollowsTheValues)
{
    // The codes are BITPIX values except for two: 17 is unsigned 16-bit, stored as BITPIX 16 with
    // BZERO 32768, and 33 is float, stored as BITPIX -32. In colour one code serves all three
    // planes, so a -3 in red alone moves 0..40000 from 17 to 32.
    struct Case
    {
        std::string what;
        Floats main;
        Floats red;
        Floats blue;
        bool floatData;
        int32_t code;
    };
    const Case cases[] = {
        {"0..255", {0, 255}, {}, {}, false, 8},
        {"0..1000", {0, 1000}, {}, {}, false, 16},
        {"-5..1000", {-5, 1000}, {}, {}, false, 16},
        {"0..40000", {0, 40000}, {}, {}, false, 17},
        {"-1..40000", {-1, 40000}, {}, {}, false, 32},
        {"0..70000", {0, 70000}, {}, {}, false, 32},
        {"beyond int32", {0, 3e9f}, {}, {}, false, 33},
        {"float data", {0, 1}, {}, {}, true, 33},
        {"colour 8-bit", {0, 255}, {1, 2}, {3, 4}, false, 8},
        {"colour unsigned and small", {0, 40000}, {0, 300}, {0, 1}, false, 17},
        {"colour unsigned and negative", {0, 40000}, {-3, 300}, {0, 1}, false, 32},
        {"colour signed 16", {-3, 300}, {0, 20}, {0, 1}, false, 16},
        {"colour wide", {0, 1}, {0, 1e6f}, {0, 1}, false, 32},
    };
    for (const Case& c : cases) {
        // Eight pixels repeat a two-value list four times, so both ends of each range are certain
        // to be in the plane.
        const auto image = ImageOf(4, 2, c.main, c.red, c.blue);
        // The flag decides before the values do: 0 and 1 would fit in 8 bits, yet float data must
        // give 33.
        image->FloatData = c.floatData;
        EXPECT_EQ(image->FitsBitpixCode(), c.code) << c.what;
    }
}

TEST(FitsWriter, AHeaderIsCardsOfEightyAsciiBytesInWholeBlocks)
{
    TFitsStrings h;
    h.SetImageFormat(3, 3, 8, false);
    // Filling up by Count() keeps the test independent of how many cards SetImageFormat wrote. A
    // block of 2880 bytes holds 36 cards of 80, so the 37th needs a second block.
    for (int i = 0; h.Count() < 37; ++i)
        h.SetInteger("KEY" + std::to_string(i), i, true);
    // 37 cards with END: two blocks.
    EXPECT_EQ(FitsHeaderBytes(h).size(), 5760u);

    TFitsStrings odd;
    for (const char* line :
         {"SIMPLE  =                    T", "NOTE    = 'caf\xC3\xA9 \xE2\x84\xA6'",
          "LONG    = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'", "",
          " END ", "AFTER   = 1"})
        odd.Add(line);
    // Six lines go in, and the fifth, " END " with blanks around it, must already end the header.
    // Four cards and END fill 400 bytes, which are padded with blanks to one block.
    const std::string bytes = FitsHeaderBytes(odd);
    ASSERT_EQ(bytes.size(), 2880u);
    // The accented letter takes two UTF-8 bytes and the ohm sign three, but each becomes a single
    // question mark. Replacing byte by byte would shift the closing quote and the columns after
    // it.
    EXPECT_EQ(bytes.substr(80, 80), "NOTE    = 'caf? ?'" + std::string(62, ' '));
    // A line longer than a card is cut at column 80. It must not run over into the next card,
    // which would move each card behind it.
    EXPECT_EQ(bytes.substr(160, 80), std::string(odd[2]).substr(0, 80));
    // An empty line keeps its place as a blank card instead of being dropped.
    EXPECT_EQ(bytes.substr(240, 80), std::string(80, ' '));
    // The END card in columns 1 to 3 whatever the list held; nothing after it.
    EXPECT_EQ(bytes.substr(320, 80), "END" + std::string(77, ' '));
    EXPECT_EQ(bytes.find("AFTER"), std::string::npos);
    for (const char c : bytes)
        EXPECT_TRUE(c >= 32 && c <= 126);

    // Cards that would make the primary header invalid or contradict it.
    TFitsStrings mixed;
    for (const std::string& line :
         {std::string("SIMPLE  =                    T"), IntCard("BITPIX", 16), IntCard("NAXIS", 2),
          IntCard("NAXIS1", 3), IntCard("NAXIS2", 3), IntCard("PCOUNT", 0), IntCard("GCOUNT", 1),
          std::string("XTENSION= 'IMAGE   '"), IntCard("BITPIX", 8), IntCard("NAXIS1", 9),
          std::string("SIMPLE  =                    F"), std::string("NAXISX  = 'kept'"),
          std::string("COMMENT PCOUNT = 3 is a comment"), std::string("END")})
        mixed.Add(line);
    const std::string kept = FitsHeaderBytes(mixed);
    std::vector<std::string> cards;
    // Steps card by card and skips those that begin with a blank, which here are the padding
    // behind END. The trailing blanks are trimmed so that the cards compare with the lines put in.
    for (size_t at = 0; at < kept.size(); at += 80)
        if (kept[at] != ' ') cards.push_back(std::string(TrimRightText(kept.substr(at, 80))));
    EXPECT_EQ(cards, (std::vector<std::string>{mixed[0], mixed[1], mixed[2], mixed[3], mixed[4], mixed[11],
                                               mixed[12], "END"}));

    // Keywords typed in lower case are written upper case; values and
    // comment texts keep their case.
    TFitsStrings lower;
    lower.Add("SIMPLE  =                    T");
    lower.Add("object  = 'm31 core'");
    lower.Add("comment made by hand");
    const std::string upper = FitsHeaderBytes(lower);
    EXPECT_EQ(upper.substr(80, 80), "OBJECT  = 'm31 core'" + std::string(60, ' '));
    EXPECT_EQ(upper.substr(160, 80), "COMMENT made by hand" + std::string(60, ' '));

    // Without END one is added.
    TFitsStrings open;
    open.Add("SIMPLE  =                    T");
    EXPECT_EQ(FitsHeaderBytes(open).substr(80, 80), "END" + std::string(77, ' '));
}

class FitsWriterFiles : public ::testing::Test
{
protected:
    // The index lives outside the fixture and so outlasts a test. Setting it to 0 keeps a value
    // left by one test from reaching the next.
    void SetUp() override { PendingFitsImageIndex = 0; }

    // Saves, reads back with our reader and checks the pixels: the values
    // rounded into the code's range, or the floats themselves.
    void SaveAndReadBack(TAImage& image, const std::string& name, bool compress, const std::string& what,
                         bool foreignHeader = false)
    {
        const std::string path = folder_ / name;
        // A failed ASSERT leaves only this helper, not the test that called it, so a caller goes
        // on to its next lines or its next case after a failure here.
        ASSERT_TRUE(image.SaveToFits(path, compress)) << what;
        TLoad load;
        Load(load, path);
        ASSERT_EQ(load.Status(), 130) << what;
        EXPECT_EQ(load.image.FloatData, image.FloatData) << what;
        // The sizes must agree before the planes are compared value by value.
        ASSERT_TRUE(load.image.SameSize(image, true)) << what;
        // Plain == would not do for the float cases: a NaN is unequal to itself, and -0.0 would
        // pass for 0.0.
        EXPECT_TRUE(SameBits(PlaneValues(*load.image.Main), PlaneValues(*image.Main))) << what;
        if (image.IsColor()) {
            EXPECT_TRUE(SameBits(PlaneValues(*load.image.Red), PlaneValues(*image.Red))) << what;
            EXPECT_TRUE(SameBits(PlaneValues(*load.image.Blue), PlaneValues(*image.Blue))) << what;
        }
#ifdef ORVETICA_TEST_CFITSIO
        // CFITSIO finds the same pixels, the primary's or the compressed
        // extension's.
        const TCfitsioImage peer = CfitsioRead(path, compress ? 2 : 1);
        ASSERT_EQ(peer.status, 0) << what;
        // CFITSIO counts header units from 1, so a compressed image is in unit 2, behind the empty
        // primary. The planes are stored red, green, blue and Main is the green one: plane 2 in a
        // colour file, plane 1 in a mono file.
        EXPECT_TRUE(SameBits(peer.Plane(image.IsColor() ? 2 : 1), PlaneValues(*image.Main))) << what;
#endif
#ifdef ORVETICA_TEST_FITSVERIFY
        // foreignHeader is true for headers that came from published files, and false for those
        // built by these tests.
        ExpectVerified(path, foreignHeader);
#endif
    }

    // GoogleTest builds a new fixture for each test, so each starts with its own folder. The tests
    // that count the directory's entries depend on this.
    TTempFolder folder_;
};

TEST_F(FitsWriterFiles, EveryFormatReadsBackIdentical)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. The generator
    // is shared by all cases, so a case added in the middle changes the pixels of those after it.
    std::mt19937 random(5);
    struct Case
    {
        std::string what;
        float lo, hi;
        bool floatData;
        bool colour;
        // What the header must say after saving. For the unsigned cases the file holds the value
        // minus BZERO: 0 is stored as -32768 and 40000 as 7232, which fits signed 16-bit samples.
        int32_t bitpix;
        double bzero;
    };
    const Case cases[] = {
        {"8-bit", 0, 255, false, false, 8, 0},
        {"16-bit", -3000, 1000, false, false, 16, 0},
        {"0..1000", 0, 1000, false, false, 16, 0},
        {"0..40000", 0, 40000, false, false, 16, 32768},
        {"32-bit", -100000, 100000, false, false, 32, 0},
        {"float", -1, 1, true, false, -32, 0},
        {"colour 16-bit unsigned", 0, 60000, false, true, 16, 32768},
        {"colour float", -1e6f, 1e6f, true, true, -32, 0},
    };
    for (const Case& c : cases) {
        for (const bool compress : {false, true}) {
            const std::string what = c.what + (compress ? " compressed" : "");
            std::uniform_real_distribution<float> value(c.lo, c.hi);
            auto image = ImageOf(37, 23, {0});
            // ImageOf made a mono image, so the red and blue planes exist only after this call. It
            // has to come before the loop that fills them.
            image->SetColor(c.colour);
            image->FloatData = c.floatData;
            for (TBWImage* plane : {image->Main.get(), image->Red.get(), image->Blue.get()}) {
                // A mono image has no red and blue planes.
                if (plane == nullptr) continue;
                for (int32_t i = 0; i < plane->Count; ++i)
                    plane->Data[i] = c.floatData ? value(random) : std::nearbyint(value(random));
                // The ends of the range, so that the format is the one meant.
                plane->Data[0] = c.lo;
                plane->Data[1] = c.hi;
            }
            // Values that a conversion on the way could change: a NaN, a number below the smallest
            // normal float, and a negative zero. They go behind the two range ends so as not to
            // overwrite them.
            if (c.floatData) {
                image->Main->Data[2] = std::numeric_limits<float>::quiet_NaN();
                image->Main->Data[3] = 1e-40f;
                image->Main->Data[4] = -0.0f;
            }
            image->Header.SetMinimal();
            // The apostrophe has to survive the quoting of FITS strings, in which it is doubled.
            // The degree sign is outside ASCII and comes back from the file as a question mark.
            image->Header.SetString("OBJECT", "O'Neil's \xC2\xB0 field", true);
            image->Header.AddHistory("written by a test");
            // Saving also brings the image's own header up to date, which is why BITPIX, BZERO and
            // NAXIS can be checked on the image afterwards.
            SaveAndReadBack(*image, compress ? "out.fz" : "out.fits", compress, what);
            // The structural cards stay as they were written.
            EXPECT_EQ(image->Header.GetInteger("BITPIX"), c.bitpix) << what;
            bool found = false;
            EXPECT_EQ(image->Header.GetFloat("BZERO", found), c.bzero) << what;
            EXPECT_EQ(image->Header.GetInteger("NAXIS"), c.colour ? 3 : 2) << what;
            TFitsStrings header;
            ASSERT_TRUE(FitsReadHeaderFile(header, folder_ / (compress ? "out.fz" : "out.fits"), 0)) << what;
            EXPECT_EQ(header.GetString("OBJECT", found), "O'Neil's ? field") << what;
        }
    }
}

TEST_F(FitsWriterFiles, PublishedFilesSavedAgain)
{
    // Real headers (merged extensions, history, world coordinates, the cards
    // of a compressed image, extension cards in a primary) go out again as
    // valid files. (Whole-numbered pixels: a scaled file such as scale.fits
    // is rounded when saved in an integer format.)
    for (const char* name : {"fixed-1890.fits", "arange.fits", "test0.fits", "o4sp040b0_raw.fits",
                             "comp.fits", "double_ext.fits", "history_header.fits", "blank.fits"}) {
        // Each file is opened at image 0. Only history_header.fits may fail to load, so any other
        // name that ends up in the branch below is a failure.
        TLoad original;
        Load(original, TestDataPath(name), 0);
        if (original.Status() != 130) {
            // history_header.fits holds no image.
            EXPECT_STREQ(name, "history_header.fits");
            continue;
        }
        // Both saves use the same image object, so the compressed one starts from the header that
        // the plain one left behind.
        for (const bool compress : {false, true})
            SaveAndReadBack(original.image, compress ? "again.fz" : "again.fits", compress,
                            std::string(name) + (compress ? " compressed" : ""), true);
    }
}

TEST_F(FitsWriterFiles, CardsTheLibraryRefusesAreLeftOutOfACompressedFile)
{
    auto image = ImageOf(4, 4, {1, 2});
    image->Header.SetMinimal();
    // A FITS keyword is made of capitals, digits, hyphen and underscore, so the blank inside BAD
    // KEY makes it invalid. One bad card must cost neither the whole save nor the good card behind
    // it.
    for (const char* card : {"lower   = 1", "BAD KEY = 2", "GOOD    = 3"})
        image->Header.AddCard(card);
    const std::string path = folder_ / "cards.fz";
    ASSERT_TRUE(image->SaveToFits(path, true));
    TFitsStrings header;
    ASSERT_TRUE(FitsReadHeaderFile(header, path, 0));
    EXPECT_EQ(header.GetInteger("GOOD"), 3);
    EXPECT_FALSE(header.HasKey("BAD KEY"));
#ifdef ORVETICA_TEST_FITSVERIFY
    ExpectVerified(path);
#endif
}

TEST_F(FitsWriterFiles, ACompressedRoundTripLeavesTheHeaderAsItWas)
{
    auto image = ImageOf(6, 5, {1, 2, 3});
    image->Header.SetMinimal();
    image->Header.SetString("OBJECT", "M31", true);
    image->Header.AddComment("typed by the observer");
    // Counts whole lines that are equal to the comment, so a copy added in a later round shows up
    // as 2.
    const auto comments = [](const TFitsStrings& header) {
        int32_t count = 0;
        for (const std::string& line : header.Lines())
            if (line == "COMMENT typed by the observer") ++count;
        return count;
    };
    // Open and save as .fz again and again: the header read back stays the
    // one first read (the library's notice on the FITS reference once, from
    // the empty primary header), the observer's comment in it once.
    std::vector<std::string> first;
    TAImage* source = image.get();
    // The array stands outside the loop because source points into it: each round saves the image
    // loaded in the round before, which must still exist.
    TLoad loads[3];
    for (int round = 0; round < 3; ++round) {
        const std::string path = folder_ / ("round" + std::to_string(round) + ".fz");
        ASSERT_TRUE(source->SaveToFits(path, true)) << round;
        Load(loads[round], path);
        ASSERT_EQ(loads[round].Status(), 130) << round;
        const TFitsStrings& header = loads[round].image.Header;
        EXPECT_EQ(comments(header), 1) << round;
        // The first round sets the reference, since the first save may still add cards. Rounds 1
        // and 2 must then reproduce the list line for line.
        if (round == 0)
            first = header.Lines();
        else
            EXPECT_EQ(header.Lines(), first) << round;
        source = &loads[round].image;
    }
}

TEST_F(FitsWriterFiles, IntegerFormatsRoundHalvesToEven)
{
    // The values lie within 0..255, so the 8-bit format is chosen. Halves go to the even
    // neighbour: 0.5 becomes 0, 1.5 and 2.5 both become 2, and 3.5 becomes 4. The others go to the
    // nearest: 200.4 to 200 (C8) and 254.6 to 255 (FF).
    auto image = ImageOf(3, 3, {0.5f, 1.5f, 2.5f, 3.5f, 200.4f, 254.6f, 0.0f, 1.0f, 2.0f});
    const std::string path = folder_ / "small.fits";
    ASSERT_TRUE(image->SaveToFits(path, false));
    const std::string bytes = ReadBytes(path);
    // One header block and one data block for 3 x 3 bytes.
    ASSERT_EQ(bytes.size(), 5760u);
    // The length 9 has to be given, because a string built from the literal alone would end at its
    // first zero byte. The samples follow in the order of the plane's Data.
    EXPECT_EQ(bytes.substr(2880, 9), std::string("\x00\x02\x02\x04\xC8\xFF\x00\x01\x02", 9));
    EXPECT_EQ(bytes.substr(2889), std::string(2880 - 9, '\0'));
    EXPECT_TRUE(bytes.starts_with("SIMPLE  =                    T"));
#ifdef ORVETICA_TEST_FITSVERIFY
    ExpectVerified(path);
#endif
}

TEST_F(FitsWriterFiles, AFailedWriteLeavesTheOldFile)
{
    const std::string path = folder_ / "kept.fits";
    auto small = ImageOf(10, 10, {1});
    ASSERT_TRUE(small->SaveToFits(path, false));
    const std::string good = ReadBytes(path);

    // The file-size limit fails a write as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // The soft limit alone is lowered, since an ordinary process can raise it again up to the hard
    // one. 100 x 100 floats need 40000 bytes besides the header, so the write breaks off on the
    // way.
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto large = ImageOf(100, 100, {0.5f, 1e6f});
    large->FloatData = true;
    // The result is kept and the limit put back before any check, so neither the test's report nor
    // later tests run under the small limit.
    const bool saved = large->SaveToFits(path, false);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), good);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);

    EXPECT_FALSE(small->SaveToFits(folder_ / "no-such-folder/x.fits", false));
}

TEST_F(FitsWriterFiles, CompressionWithoutTheLibraryFails)
{
    const std::string path = folder_.Write("old.fz", "old contents");
    // The replacement holds for the whole process. The library must therefore be put back before
    // the checks, or later compressed saves would fail too.
    CFitsioReplaceLibrary("libcfitsio-missing.so.0");
    auto image = ImageOf(4, 4, {1, 2});
    const bool saved = image->SaveToFits(path, true);
    CFitsioReplaceLibrary(TCFitsioLibrary::kLibraryFile);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

} // namespace
} // namespace ov
