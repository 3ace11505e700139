/*
 * Drives the image opening code with fake loaders and checks which loaders run, what status and
 * error text come back, and how a loaded picture is finished. The fixture puts fakes into the
 * global loader table, and the fakes read their orders from one shared record and log their calls
 * there. A test fills that record, opens a file, then compares the log, the image, its header and
 * the recorded message boxes. Options, table and user interface hook are process-wide, so the
 * fixture resets them around each test. The last test uses its own loader and atomic counters to
 * show that loads from two threads do not overlap.
 */
#include "imagefiles/OpenImageFile.h"

#include "base/display/TCurvePoints.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/RawDecoderLibRaw.h"
#include "vcl/EOrvetica.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace ov {
namespace {

using platform::test::TTempFolder;

// What the fake loaders of a test saw and do.
struct TFakeLoads
{
    // One entry for each call of a recording loader, in call order, so the log shows both which
    // slots ran and how often.
    std::vector<std::string> Calls;
    // Status bits that TakeAll adds to the image; they steer how the dispatcher finishes the
    // picture afterwards.
    int32_t Status = 0;
    int32_t Side = 8;
    bool Color = false;
    // Lowest pixel value. With 100 the main plane runs from 100 to 106.
    float Value = 100.0f;
    std::vector<std::string> Cards;
};
// Loaders are plain functions without a place for test state, so they share this global; SetUp
// replaces it to keep one test's settings out of the next.
TFakeLoads Fake;

// Leaves the image untouched and adds no status, which the dispatcher reads as "not mine" and goes
// on to the next slot.
void RecordingDecline(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage&)
{
    Fake.Calls.push_back("decline " + fileName);
}

// Takes every file: an image of Side x Side, Value with a gradient, the
// cards and the status of the test.
void TakeAll(const std::string& fileName, int32_t frameIndex, vcl::TBitmap*, TAImage& image)
{
    Fake.Calls.push_back("take " + fileName + " " + std::to_string(frameIndex));
    image.Resize(Fake.Side, Fake.Side, Fake.Color);
    image.Header.SetImageFormat(Fake.Side, Fake.Side, 16, Fake.Color);
    // The remainder by 7 gives seven different values, so minimum, maximum and automatic levels
    // have something to work on.
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        image.Main->Data[i] = Fake.Value + static_cast<float>(i % 7);
    if (Fake.Color) {
        image.Red->Fill(Fake.Value);
        image.Blue->Fill(Fake.Value);
    }
    for (const std::string& card : Fake.Cards)
        image.Header.AddCard(card);
    image.AddLoadStatus(Fake.Status);
}

void ThrowError(const std::string&, int32_t, vcl::TBitmap*, TAImage&)
{
    throw EOrvetica("File read error");
}

void ThrowBadAlloc(const std::string&, int32_t, vcl::TBitmap*, TAImage&)
{
    throw std::bad_alloc();
}

// Throws the same exception type as ThrowError, but sets the image's flag first; that flag alone
// turns the result from a foreign format into a lack of memory.
void RunOutOfMemory(const std::string&, int32_t, vcl::TBitmap*, TAImage& image)
{
    image.OutOfMemory = true;
    throw EOrvetica("Out of memory");
}

class OpenDispatcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        // The hook keeps a bare pointer to a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        vcl::SetUiServices(&ui_);
        Fake = TFakeLoads{};
        // Ten bytes are enough to pass the readability check, so opens of this file do reach the
        // loaders.
        file_ = folder_.Write("frame.xyz", "0123456789");
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        // Puts the real loaders back after UseLoaders has overwritten the table, for tests that
        // rely on it without filling it.
        ImaFilesInit();
        ResetGlobalOptions();
    }
    // Slot 0 declines and records, slot 1 is Loader, the rest empty.
    void UseLoaders(TLoaderProc loader)
    {
        LoaderTable.fill(nullptr);
        LoaderTable[0] = RecordingDecline;
        // Slot 2 declines and records too, so a second "decline" entry in one open proves that the
        // walk went past slot 1.
        LoaderTable[1] = loader;
        LoaderTable[2] = RecordingDecline;
    }

    vcl::TRecordingUiServices ui_;
    TTempFolder folder_;
    std::string file_;
};

// Order matters because the first loader that takes a file ends the walk. The table is read as it
// stands, so it must have been filled before this test runs.
TEST_F(OpenDispatcher, TheTableHoldsTheLoadersInTheirOrder)
{
    const TLoaderProc expected[] = {
        LoadClipboard, LoadUserRawFirst, LoadBMP,         LoadAVIFrame, LoadJPEG,    LoadPNG,
        LoadFITS,      LoadTextImage,    LoadSBIG,        LoadPIC,      LoadDSLRRaw, LoadTIFF,
        LoadST4,       LoadPIX,          LoadCCD,         LoadIMG,      LoadTGA,     LoadFreeImageOther,
        LoadSER,       LoadUserRawLast,  LoadRaw16BySize,
    };
    // Slots from kLoadersInUse upwards must be null. The condition also keeps the index inside the
    // expected list, which has 21 entries.
    for (int32_t i = 0; i < kLoaderSlots; ++i)
        EXPECT_EQ(LoaderTable[i], i < kLoadersInUse ? expected[i] : nullptr) << i;
    // The DSLR loader's decoder is LibRaw's.
    EXPECT_EQ(RawDecoder.InitializeW, RawDecoderInitializeW);
    EXPECT_EQ(RawDecoder.Finalize, RawDecoderFinalize);
}

// The cases fix the precedence when several bits are set: 128 gives no text at all, then 2048 wins
// over 768, 768 over 4096, and 4096 over a plain 256. Since 768 is 512 + 256, 256 alone must not
// bring up the size text.
TEST_F(OpenDispatcher, ErrorTexts)
{
    const struct
    {
        int32_t status;
        const char* text;
    } cases[] = {
        {128, ""},
        {128 | 2048 | 256, ""},
        {2048 | 768, "Out of memory"},
        {768, "Max size is : 30000 x 30000"},
        {4096 | 768, "Max size is : 30000 x 30000"},
        {4096, "Cannot load the plugin for compressed FITS"},
        {4096 | 256, "Cannot load the plugin for compressed FITS"},
        {256, "Incompatible file format"},
        {1280, "Incompatible file format"},
        {0, "Incompatible file format"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenErrorText(c.status), c.text) << c.status;
}

// Covers a missing file, a file of three bytes and a folder. The loader would take anything, so
// the empty call log proves that the refusal came before the walk.
TEST_F(OpenDispatcher, UnreadableNamesAreRefusedBeforeAnyLoader)
{
    UseLoaders(TakeAll);
    const std::string shortFile = folder_.Write("short.fits", "abc");
    for (const std::string& name : {folder_ / "missing.fits", shortFile, folder_.Path()}) {
        TAImage image;
        EXPECT_EQ(OpenImageFile(name, 0, nullptr, image), 256) << name;
    }
    EXPECT_TRUE(Fake.Calls.empty());
    EXPECT_TRUE(FileIsReadable(file_));
    EXPECT_FALSE(FileIsReadable(shortFile));
}

TEST_F(OpenDispatcher, SpecialNamesReachTheLoadersWithoutAFile)
{
    UseLoaders(RecordingDecline);
    for (const std::string_view name : {ClipboardFileName, PendingPictureFileName}) {
        TAImage image;
        EXPECT_EQ(OpenImageFile(std::string(name), 0, nullptr, image), 256);
    }
    // Two names, each passed to three declining slots, give six calls.
    EXPECT_EQ(Fake.Calls.size(), 6u);
}

TEST_F(OpenDispatcher, AFileNoLoaderTakesIsIncompatibleAndShownWhenAsked)
{
    ImaFilesInit();
    const std::string doc = folder_.Write("letter.doc", std::string(3000, 'x'));
    EXPECT_EQ(OpenImage(doc, 0, false), nullptr);
    EXPECT_TRUE(ui_.Boxes.empty());
    EXPECT_EQ(OpenImage(doc, 0, true), nullptr);
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Open");
    EXPECT_EQ(ui_.Boxes[0].Text, "Incompatible file format\r" + doc);
    EXPECT_EQ(ui_.Boxes[0].Flags & vcl::MB_ICONMASK, vcl::MB_ICONERROR);

    // The old status of 128 would mean success; ending at 256 shows that an open starts from a
    // cleared status instead of adding to what the image held.
    TAImage image;
    image.LoadStatus = 128;
    EXPECT_EQ(OpenImageInto(doc, image), "Incompatible file format");
    EXPECT_EQ(image.LoadStatus, 256);
}

TEST_F(OpenDispatcher, ANameThatIsNoFileIsToldAsMissing)
{
    ImaFilesInit();
    const std::string missing = folder_ / "nope.fits";
    const std::string folder = folder_.Path() + "/night.1";
    // The folder must exist, or this case would only repeat the missing file. Its name has an
    // extension, so it looks like a file name.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& name : {missing, folder}) {
        // The recorder collects boxes over the whole test, so it is emptied before each open to
        // make the count of one meaningful.
        ui_.Boxes.clear();
        EXPECT_EQ(OpenImage(name, 0, true), nullptr);
        ASSERT_EQ(ui_.Boxes.size(), 1u) << name;
        EXPECT_EQ(ui_.Boxes[0].Caption, "Error");
        EXPECT_EQ(ui_.Boxes[0].Text, "Cannot find file:\r\n" + name);
        EXPECT_EQ(ui_.Boxes[0].Flags & vcl::MB_ICONMASK, vcl::MB_ICONERROR);
    }
    // A file too short to be an image is there: it is foreign, not missing.
    ui_.Boxes.clear();
    const std::string tiny = folder_.Write("tiny.fits", "SI");
    EXPECT_EQ(OpenImage(tiny, 0, true), nullptr);
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Text, "Incompatible file format\r" + tiny);
}

TEST_F(OpenDispatcher, ALoaderErrorEndsTheWalk)
{
    const struct
    {
        TLoaderProc loader;
        int32_t status;
        const char* text;
    } cases[] = {
        {ThrowError, 256, "Incompatible file format"},
        {ThrowBadAlloc, 256 | 2048, "Out of memory"},
        {RunOutOfMemory, 256 | 2048, "Out of memory"},
    };
    for (const auto& c : cases) {
        UseLoaders(c.loader);
        Fake.Calls.clear();
        TAImage image;
        EXPECT_EQ(OpenImageFile(file_, 0, nullptr, image), c.status);
        // Opens the same file again into the same image, this time for the text. That makes two
        // opens for each case, hence the two log entries expected below.
        EXPECT_EQ(OpenImageInto(file_, image), c.text);
        // Slot 0 ran each time, slot 2 never.
        EXPECT_EQ(Fake.Calls, std::vector<std::string>(2, "decline " + file_));
    }
}

TEST_F(OpenDispatcher, ACompressedFileWithoutItsLibraryEndsTheWalk)
{
    // Without this the file would go on to the later loaders, one of which
    // could take it for headerless data of a matching size.
    CFitsioReplaceLibrary("libcfitsio-missing.so.0");
    // The real FITS loader sits in slot 1 between two recording ones; a walk that continued would
    // log a second "decline".
    UseLoaders(LoadFITS);
    const std::string compressed = std::string(ORVETICA_TEST_DATA) + "/fits/comp.fits";
    TAImage image;
    const std::string text = OpenImageInto(compressed, image);
    // The library name is process-wide, so it is restored before the checks; the text was already
    // copied.
    CFitsioReplaceLibrary(TCFitsioLibrary::kLibraryFile);
    EXPECT_EQ(text, "Cannot load the plugin for compressed FITS");
    EXPECT_EQ(image.LoadStatus, 4096 | 256);
    EXPECT_EQ(Fake.Calls, std::vector<std::string>{"decline " + compressed});
}

// Follows a picture without a header of its own through the whole finish: statistics, levels 0 to
// 255, a comment with its name, and the observatory keys from the options.
TEST_F(OpenDispatcher, APictureGetsStatisticsLevelsItsNameAndTheSiteKeys)
{
    UseLoaders(TakeAll);
    Fake.Status = 128 | 1 | 4;
    GlobalOptions.Files.AddObsKeysOnImport = true;
    GlobalOptions.Files.AddInsKeysOnImport = true;
    GlobalOptions.Observatory.Observer = "Ann Smith";
    GlobalOptions.Observatory.Camera = "Cam 1";
    GlobalOptions.Observatory.Lon = 2.5;
    GlobalOptions.Observatory.Lat = -33.25;

    // A path longer than 72 characters forces the cut checked below. Four bytes of content are
    // enough for the file to count as readable.
    const std::string longName = folder_.Write(std::string(90, 'n') + ".png", "0123");
    auto image = OpenImage(longName, 3, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Fake.Calls.back(), "take " + longName + " 3");
    EXPECT_EQ(image->LoadStatus, 128 | 1 | 4);
    EXPECT_EQ(image->Minimum, 100.0f);
    EXPECT_EQ(image->Maximum, 106.0f);
    EXPECT_EQ(image->BlackLevel(), 0.0f);
    EXPECT_EQ(image->WhiteLevel(), 255.0f);

    const auto& lines = image->Header.Lines();
    // "COMMENT " takes 8 characters and the name at most 72, which fills the 80 characters of a
    // FITS card.
    const std::string comment = "COMMENT " + longName.substr(0, 72);
    EXPECT_NE(std::find(lines.begin(), lines.end(), comment), lines.end());
    bool found = false;
    EXPECT_EQ(image->Header.GetString("OBSERVER", found), "Ann Smith");
    EXPECT_EQ(image->Header.GetString("INSTRUME", found), "Cam 1");
    // The test never sets the focal length, so 1800 is the value that ResetGlobalOptions left in
    // the options.
    EXPECT_EQ(image->Header.GetFloat("FOCALLEN", found), 1800.0);
    // -33.25 degrees become -33 degrees and 0.25 x 60 = 15 minutes; the sign stays on the degrees.
    EXPECT_EQ(image->Header.GetString("SITELAT", found), "-33 15 00.000");
    EXPECT_TRUE(image->Header.HasKey("SITELONG"));
    EXPECT_TRUE(image->Header.HasKey("ORIGIN"));
    EXPECT_TRUE(ui_.Boxes.empty());
}

TEST_F(OpenDispatcher, SixteenBitDataGetAutomaticLevelsAndTheClipboardNoComment)
{
    UseLoaders(TakeAll);
    Fake.Status = 128;
    Fake.Side = 64;
    Fake.Value = 1000.0f;
    TAImage image;
    EXPECT_EQ(OpenImageFile(std::string(ClipboardFileName), 0, nullptr, image), 128);
    TAImage reference;
    // Calling the loader directly gives the same pixels without the dispatcher's finish, so the
    // expected levels are computed independently of it.
    TakeAll("", 0, nullptr, reference);
    reference.UpdateMinMax();
    const TDisplayLevels levels = reference.AutoLevelsValues();
    EXPECT_EQ(image.BlackLevel(), levels.Black);
    EXPECT_EQ(image.WhiteLevel(), levels.White);
    for (const std::string& line : image.Header.Lines())
        EXPECT_FALSE(line.starts_with("COMMENT")) << line;
    // Without the options no site keys are added.
    EXPECT_FALSE(image.Header.HasKey("OBSERVER"));
    EXPECT_FALSE(image.Header.HasKey("SITELAT"));
}

// Bit 2 marks a header that came from the file. Its levels and curve then win, and neither site
// keys nor a name comment are added, even with the option on.
TEST_F(OpenDispatcher, AHeaderFromTheFileKeepsItsLevelsAndCurve)
{
    UseLoaders(TakeAll);
    Fake.Status = 128 | 2;
    // 101 and 104 lie inside the data range of 100 to 106 and differ from 0 and 255, so they can
    // only have come from the cards.
    Fake.Cards = {"AVISUMIN=                  101", "AVISUMAX=                  104",
                  "AVISUTYP=                 1002", "AVISUCRV= '200300500800000000000000'"};
    GlobalOptions.Files.AddObsKeysOnImport = true;
    TAImage image;
    EXPECT_EQ(OpenImageFile(file_, 0, nullptr, image), 128 | 2);
    EXPECT_EQ(image.BlackLevel(), 101.0f);
    EXPECT_EQ(image.WhiteLevel(), 104.0f);
    EXPECT_EQ(image.CurveKind(), 1002);
    EXPECT_EQ(CurveToText(image.Visu.Curve), "200300500800000000000000");
    EXPECT_FALSE(image.Header.HasKey("SITELAT"));
    for (const std::string& line : image.Header.Lines())
        EXPECT_FALSE(line.starts_with("COMMENT")) << line;

    // Without stored levels: 0..255 for 8-bit samples, else automatic.
    Fake.Cards.clear();
    // Bit 4 selects the fixed range for 8-bit samples; the second open drops it and so gets
    // automatic levels.
    Fake.Status = 128 | 2 | 4;
    TAImage bytes;
    OpenImageFile(file_, 0, nullptr, bytes);
    EXPECT_EQ(bytes.WhiteLevel(), 255.0f);
    Fake.Status = 128 | 2;
    Fake.Value = 5000.0f;
    TAImage words;
    OpenImageFile(file_, 0, nullptr, words);
    // The data run from 5000 to 5006, so a black level above 4000 rules out the fixed range
    // starting at 0.
    EXPECT_GT(words.BlackLevel(), 4000.0f);
}

TEST_F(OpenDispatcher, ACurveKindNoStretchKnowsIsReadAsLinear)
{
    UseLoaders(TakeAll);
    Fake.Status = 128 | 2;
    struct TCase
    {
        const char* Kind;
        int32_t Expected;
    };
    // Values sit on both sides of the limits: 20, -20, 1000 and 1004 are kept, while 21, -21, 999
    // and 1005 fall back to 0. The largest 32-bit value must fall back as well.
    const TCase cases[] = {{"0", 0},       {"-20", -20}, {"20", 20},   {"1000", 1000},
                           {"1004", 1004}, {"21", 0},    {"-21", 0},   {"25", 0},
                           {"999", 0},     {"1005", 0},  {"-1001", 0}, {"2147483647", 0}};
    for (const TCase& c : cases) {
        Fake.Cards = {"AVISUMIN=                  101", "AVISUMAX=                  104",
                      std::string("AVISUTYP= ") + c.Kind};
        TAImage image;
        EXPECT_EQ(OpenImageFile(file_, 0, nullptr, image), 128 | 2) << c.Kind;
        EXPECT_EQ(image.CurveKind(), c.Expected) << c.Kind;
        // An unknown curve kind costs only the curve; the stored levels still apply.
        EXPECT_EQ(image.BlackLevel(), 101.0f) << c.Kind;
        EXPECT_EQ(image.WhiteLevel(), 104.0f) << c.Kind;
    }
}

TEST_F(OpenDispatcher, OptionOpenAsFloatMarksTheData)
{
    UseLoaders(TakeAll);
    Fake.Status = 128;
    TAImage plain;
    OpenImageFile(file_, 0, nullptr, plain);
    EXPECT_FALSE(plain.FloatData);
    GlobalOptions.Files.OpenAsFloat = true;
    TAImage real;
    OpenImageFile(file_, 0, nullptr, real);
    EXPECT_TRUE(real.FloatData);
}

// With a thumbnail requested the dispatcher draws the picture into it and leaves out the site
// keys. Bit 8 reports that the loader has drawn already, and then the bitmap and the image stay as
// the loader left them.
TEST_F(OpenDispatcher, ThumbnailsAreDrawnUnlessTheLoaderDrewOne)
{
    UseLoaders(TakeAll);
    Fake.Status = 128 | 4;
    Fake.Side = 40;
    Fake.Color = true;
    GlobalOptions.Files.AddObsKeysOnImport = true;
    vcl::TBitmap thumbnail(20, 10, vcl::TPixelFormat::pf32bit);
    TAImage image;
    EXPECT_EQ(OpenImageFile(file_, 0, &thumbnail, image), 128 | 4);
    // A 40 x 40 image in a 20 x 10 box is scaled by the smaller ratio, 10/40, which gives 10 x 10.
    EXPECT_EQ(thumbnail.Width(), 10); // fitted to the square image
    EXPECT_NE(thumbnail.Pixels32FromBottom(5)[5], 0u);
    EXPECT_FALSE(image.Header.HasKey("SITELAT"));

    // The loader drew it: nothing is finished.
    Fake.Status = 128 | 8 | 4 | 1;
    // TakeAll never touches the bitmap, so an unchanged width of 20 shows that the dispatcher did
    // not draw either.
    vcl::TBitmap own(20, 10, vcl::TPixelFormat::pf32bit);
    TAImage picture;
    EXPECT_EQ(OpenImageFile(file_, 0, &own, picture), 128 | 8 | 4 | 1);
    EXPECT_EQ(own.Width(), 20);
    EXPECT_EQ(picture.Maximum, 1.0f); // as created: no statistics
    for (const std::string& line : picture.Header.Lines())
        EXPECT_FALSE(line.starts_with("COMMENT")) << line;
}

TEST_F(OpenDispatcher, ExistingKeysAreKeptUnlessOverwriteIsAllowed)
{
    GlobalOptions.Files.AddInsKeysOnImport = true;
    GlobalOptions.Observatory.Telescope = "New scope";
    TAImage image;
    image.Header.SetMinimal();
    image.Header.SetString("TELESCOP", "Old scope", true);
    image.AddObservatoryKeys();
    bool found = false;
    EXPECT_EQ(image.Header.GetString("TELESCOP", found), "Old scope");
    // Protection covers only keys that are already there; the absent DIAMETER is still added, with
    // the value from the reset options.
    EXPECT_EQ(image.Header.GetFloat("DIAMETER", found), 300.0);
    EXPECT_FALSE(image.Header.HasKey("OBSERVER"));

    // The first call kept the old name under the reset options; with this switch off the same call
    // replaces it.
    GlobalOptions.Files.DontOverwriteKeys = false;
    image.AddObservatoryKeys();
    EXPECT_EQ(image.Header.GetString("TELESCOP", found), "New scope");
}

// Loads from two threads never overlap: the loader would see a second one.
std::atomic<int32_t> Inside{0};
std::atomic<int32_t> Overlaps{0};

// Uses only atomics and its own image, not the shared record, so the test itself stays free of
// data races even if two loads do overlap.
void SlowLoader(const std::string&, int32_t, vcl::TBitmap*, TAImage& image)
{
    // fetch_add returns the count before the increment; anything but 0 means another thread is
    // still inside.
    if (Inside.fetch_add(1) != 0) Overlaps.fetch_add(1);
    // Holding the loader open for a moment makes an overlap likely to show if the loads were not
    // serialised.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    image.Resize(8, 8, false);
    image.Fill(1.0f);
    image.AddLoadStatus(128 | 2);
    Inside.fetch_sub(1);
}

TEST_F(OpenDispatcher, LoadsFromTwoThreadsAreSerialised)
{
    LoaderTable.fill(nullptr);
    LoaderTable[0] = SlowLoader;
    Overlaps = 0;
    // Each thread runs 20 loads, every one into its own image, so the only things shared are the
    // file, the table and the dispatcher.
    const auto work = [&] {
        for (int32_t i = 0; i < 20; ++i) {
            TAImage image;
            OpenImageFile(file_, 0, nullptr, image);
        }
    };
    std::thread other(work);
    work();
    // The join must come before the counter is read, and before the locals that the lambda refers
    // to go out of scope.
    other.join();
    EXPECT_EQ(Overlaps.load(), 0);
}

} // namespace
} // namespace ov
