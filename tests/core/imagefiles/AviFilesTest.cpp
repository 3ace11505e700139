// AVI videos: uncompressed frames written by ffmpeg and read back against
// ffmpeg, and files built here for what ffmpeg does not write (bottom-up and
// bit-field frames, colour tables before the pixels, OpenDML parts, cut
// recordings).

#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/JpegEncoder.h"
#include "imagefiles/TAvi.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace picturetest;

std::string Chunk(const std::string& id, const std::string& data)
{
    return id + Le32(static_cast<uint32_t>(data.size())) + data +
           (data.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string List(const std::string& type, const std::string& content)
{
    return Chunk("LIST", type + content);
}

// A BITMAPINFOHEADER and what follows it in the stream format.
std::string InfoHeader(int32_t w, int32_t h, int32_t bits, uint32_t compression,
                       const std::string& extra = {})
{
    return Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) + Le16(1) +
           Le16(static_cast<uint32_t>(bits)) + Le32(compression) + std::string(20, '\0') + extra;
}

// An AVI of one video stream with the frames in its 'movi' list, and an
// OpenDML part with further frames when given.
std::string AviFile(int32_t w, int32_t h, const std::string& format, const std::vector<std::string>& frames,
                    const std::vector<std::string>& laterFrames = {})
{
    std::string avih(56, '\0');
    avih.replace(32, 8, Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)));
    std::string strh = "vidsDIB " + std::string(48, '\0');
    const std::string hdrl =
        List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", format)));
    auto movi = [](const std::vector<std::string>& list) {
        std::string chunks;
        for (const std::string& f : list)
            chunks += Chunk("00db", f);
        return List("movi", chunks);
    };
    std::string file = Chunk("RIFF", "AVI " + hdrl + movi(frames));
    if (!laterFrames.empty()) file += Chunk("RIFF", "AVIX" + movi(laterFrames));
    return file;
}

// The bitmap's pixels, top row first, as red, green, blue.
TPixels BitmapRgb(const vcl::TBitmap& bitmap)
{
    TPixels p{bitmap.Width(), bitmap.Height(), 3, {}};
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint8_t* q = bitmap.ScanLine(row) + 3 * x;
            p.Values.insert(p.Values.end(), {q[2], q[1], q[0]});
        }
    return p;
}

class AviFiles : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

#ifdef ORVETICA_TEST_FFMPEG
TEST_F(AviFiles, UncompressedFramesEqualFfmpegs)
{
    // Rows of 33 pixels are not padded to 4 bytes by ffmpeg; 64 need none.
    const std::pair<std::string, std::string> cases[] = {
        {"pal8", "33x20"}, {"rgb555le", "33x20"}, {"bgr24", "33x20"}, {"bgr24", "64x48"}, {"bgra", "33x20"}};
    for (const auto& [pixelFormat, size] : cases) {
        const std::string path = folder_ / ("video-" + pixelFormat + ".avi");
        const TToolRun run = RunTool(
            std::string(ORVETICA_TEST_FFMPEG) + " -nostdin -v error -y -f lavfi -i testsrc=size=" + size +
                ":rate=5 -frames:v 3 -c:v rawvideo -pix_fmt " + pixelFormat + " " + Quoted(path),
            folder_);
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        const int32_t w = std::stoi(size);
        const int32_t h = std::stoi(size.substr(size.find('x') + 1));
        const std::string frames = pngtest::FfmpegFrames(path, "", "rgb24", folder_);
        const TPixels first = RawPixels(frames.substr(0, static_cast<size_t>(3 * w * h)), w, h, 3, 1);

        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0) << pixelFormat;
        EXPECT_EQ(avi.Width, w);
        EXPECT_EQ(avi.Height, h);
        EXPECT_EQ(avi.FrameCount, 3);
        ASSERT_TRUE(avi.GetFrame(2));
        EXPECT_EQ(BitmapRgb(avi.Bitmap), RawPixels(frames.substr(static_cast<size_t>(6 * w * h)), w, h, 3, 1))
            << pixelFormat << " " << size;
        EXPECT_FALSE(avi.GetFrame(3));
        avi.Close();
        EXPECT_FALSE(avi.IsOpen);

        // The dispatcher shows frame 0, whatever frame is asked.
        const TOpened opened = Open(path, 2);
        ASSERT_EQ(opened.Status, kPicture) << pixelFormat;
        EXPECT_EQ(ImagePixels(*opened.Image, 3), first) << pixelFormat << " " << size;
    }
}

// Camera frames (grey, YCbCr 4:2:2 and 4:2:0, Motion JPEG) decode to what
// ffmpeg makes of them; colour conversions round and resample chroma their
// own way, and JPEG decoders their own inverse transform, so colour frames
// may differ a little per channel (a wrong range or swapped chroma differs by
// tens on average). The Motion JPEG frame's mean sits near 3 and was seen at
// 3.09 on a loaded machine, so its bound leaves room below those tens.
TEST_F(AviFiles, CameraFramesEqualFfmpegs)
{
    const struct
    {
        const char* Codec;
        const char* PixelFormat;
        int MaxDifference;
        double MeanDifference;
    } cases[] = {{"rawvideo", "gray", 0, 0.0},
                 {"rawvideo", "yuyv422", 4, 2.0},
                 {"rawvideo", "yuv420p", 4, 2.0},
                 {"mjpeg", "yuvj420p", 24, 4.0}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.PixelFormat) + ".avi";
        const std::string path = folder_ / name;
        // A smooth picture: chroma resampling is not what is compared.
        const TToolRun run =
            RunTool(std::string(ORVETICA_TEST_FFMPEG) +
                        " -nostdin -v error -y -f lavfi -i gradients=size=34x20:rate=5:seed=7 "
                        "-frames:v 3 -c:v " +
                        c.Codec + " -q:v 1 -pix_fmt " + c.PixelFormat + " " + Quoted(path),
                    folder_);
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        const int32_t w = 34;
        const int32_t h = 20;
        const std::string frames = pngtest::FfmpegFrames(path, "", "rgb24", folder_);
        ASSERT_EQ(frames.size(), size_t{3 * 3 * w * h}) << name;

        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0) << name;
        EXPECT_EQ(avi.FrameCount, 3);
        ASSERT_TRUE(avi.GetFrame(2)) << name;
        const TPixels expected = RawPixels(frames.substr(static_cast<size_t>(6 * w * h)), w, h, 3, 1);
        const TPixels got = BitmapRgb(avi.Bitmap);
        ASSERT_EQ(got.Values.size(), expected.Values.size()) << name;
        int largest = 0;
        double sum = 0;
        for (size_t i = 0; i < got.Values.size(); ++i) {
            const int d = std::abs(int(got.Values[i]) - int(expected.Values[i]));
            largest = std::max(largest, d);
            sum += d;
        }
        EXPECT_LE(largest, c.MaxDifference) << name;
        EXPECT_LE(sum / double(got.Values.size()), c.MeanDifference) << name;

        // The dispatcher opens the first frame, grey for a grey video.
        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, kPicture) << name;
        EXPECT_EQ(opened.Image->IsColor(), std::string(c.PixelFormat) != "gray") << name;
    }
}

TEST_F(AviFiles, CompressedVideoHasNoDecoder)
{
    const std::string path = folder_ / "mpeg4.avi";
    const TToolRun run =
        RunTool(std::string(ORVETICA_TEST_FFMPEG) +
                    " -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -frames:v 2 "
                    "-c:v mpeg4 " +
                    Quoted(path),
                folder_);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    TAvi avi;
    EXPECT_EQ(avi.Open(path), -2);
    EXPECT_FALSE(avi.IsOpen);
    EXPECT_EQ(Open(path).Status, kStatusNotLoaded | kStatusFailed);
}
#endif

// Camera frames, hand-made: the pixel values of each kind, top row first,
// and frames too short or not a picture are refused.
TEST_F(AviFiles, CameraFramesBuiltHere)
{
    const auto fourCc = [](const char* text) {
        return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) | static_cast<uint32_t>(text[1]) << 8 |
               static_cast<uint32_t>(text[2]) << 16 | static_cast<uint32_t>(text[3]) << 24;
    };
    const auto openVideo = [&](const std::string& name, int bits, const char* kind,
                               const std::vector<std::string>& frames, TAvi& avi) {
        const std::string path =
            folder_.Write(name, AviFile(2, 2, InfoHeader(2, 2, bits, fourCc(kind)), frames));
        return avi.Open(path);
    };
    // Studio range: 16 black, 235 white; chroma 128 grey.
    const struct
    {
        const char* Kind;
        int Bits;
        std::string Frame;
        std::vector<uint16_t> Rgb;
    } cases[] = {
        {"Y800", 8, std::string("\x00\x40\x80\xFF", 4), {0, 0, 0, 64, 64, 64, 128, 128, 128, 255, 255, 255}},
        {"YUY2",
         16,
         std::string("\x10\x80\xEB\x80\xEB\x80\x10\x80", 8),
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}},
        // One chroma sample for the four pixels: pure red (Y 81, Cb 90, Cr 240).
        {"I420",
         12,
         std::string("\x51\x51\x51\x51\x5A\xF0", 6),
         {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}},
    };
    for (const auto& c : cases) {
        TAvi avi;
        ASSERT_EQ(openVideo(std::string(c.Kind) + ".avi", c.Bits, c.Kind, {c.Frame}, avi), 0) << c.Kind;
        ASSERT_TRUE(avi.GetFrame(0)) << c.Kind;
        EXPECT_EQ(BitmapRgb(avi.Bitmap), (TPixels{2, 2, 3, c.Rgb})) << c.Kind;
        avi.Close();
        ASSERT_EQ(openVideo(std::string(c.Kind) + "-short.avi", c.Bits, c.Kind, {c.Frame.substr(1)}, avi), 0);
        EXPECT_FALSE(avi.GetFrame(0)) << c.Kind;
    }
    TAvi avi;
    ASSERT_EQ(openVideo("mjpg.avi", 24, "MJPG", {"no picture"}, avi), 0);
    EXPECT_FALSE(avi.GetFrame(0));
}

TEST_F(AviFiles, BottomUpAndBitFieldFrames)
{
    // 2 x 2, rows bottom first, 5-6-5 bit fields.
    const std::string masks = Le32(0xF800) + Le32(0x07E0) + Le32(0x001F);
    const std::string bottom = Le16(0xF800) + Le16(0x07E0);
    const std::string top = Le16(0x001F) + Le16(0x8410);
    const std::string path =
        folder_.Write("fields.avi", AviFile(2, 2, InfoHeader(2, 2, 16, 3, masks), {bottom + top}));
    TAvi avi;
    ASSERT_EQ(avi.Open(path), 0);
    ASSERT_TRUE(avi.GetFrame(0));
    EXPECT_EQ(BitmapRgb(avi.Bitmap), (TPixels{2, 2, 3, {0, 0, 255, 132, 130, 132, 255, 0, 0, 0, 255, 0}}));
}

TEST_F(AviFiles, ColourTableBeforeTrueColourPixels)
{
    // 32 x 32 pixels of 24 bits, a grey-ramp table before them in the chunk.
    std::string ramp;
    for (uint32_t i = 0; i < 256; ++i)
        ramp += Le32(i * 0x10101u);
    std::string pixels;
    for (int32_t i = 0; i < 32 * 32; ++i)
        pixels += std::string{static_cast<char>(i), static_cast<char>(i >> 2), static_cast<char>(7)};
    const std::string format = InfoHeader(32, -32, 24, 0);
    TAvi avi;
    ASSERT_EQ(avi.Open(folder_.Write("ramp.avi", AviFile(32, 32, format, {ramp + pixels, pixels}))), 0);
    ASSERT_TRUE(avi.GetFrame(0));
    const TPixels withTable = BitmapRgb(avi.Bitmap);
    ASSERT_TRUE(avi.GetFrame(1));
    EXPECT_EQ(withTable, BitmapRgb(avi.Bitmap));
    EXPECT_EQ(withTable.Values[0], 7);
    EXPECT_EQ(withTable.Values[3 * 33 + 2], 33);
}

TEST_F(AviFiles, OpenDmlPartsDroppedFramesAndCutRecordings)
{
    const std::string format = InfoHeader(2, 1, 24, 0);
    const std::string a = "\x01\x02\x03\x04\x05\x06";
    const std::string b = "\x11\x12\x13\x14\x15\x16";
    const std::string c = "\x21\x22\x23\x24\x25\x26";
    const std::string path = folder_.Write("parts.avi", AviFile(2, 1, format, {a, ""}, {b, c}));
    TAvi avi;
    ASSERT_EQ(avi.Open(path), 0);
    EXPECT_EQ(avi.FrameCount, 4);
    ASSERT_TRUE(avi.GetFrame(3));
    EXPECT_EQ(BitmapRgb(avi.Bitmap), (TPixels{2, 1, 3, {0x23, 0x22, 0x21, 0x26, 0x25, 0x24}}));
    // The empty chunk repeats the frame before it.
    ASSERT_TRUE(avi.GetFrame(1));
    EXPECT_EQ(BitmapRgb(avi.Bitmap), (TPixels{2, 1, 3, {3, 2, 1, 6, 5, 4}}));

    // Cut in the middle of the last frame: the frames held whole remain.
    const std::string whole = ReadBytes(path);
    TAvi cut;
    ASSERT_EQ(cut.Open(folder_.Write("cut.avi", whole.substr(0, whole.size() - 4))), 0);
    EXPECT_EQ(cut.FrameCount, 3);
    EXPECT_TRUE(cut.GetFrame(2));
}

TEST_F(AviFiles, FilesThatAreNoVideos)
{
    TAvi avi;
    EXPECT_EQ(avi.FileName, "\\/");
    EXPECT_EQ(avi.Bitmap.Width(), 16);
    EXPECT_EQ(avi.Open(folder_.Write("text.avi", "RIFF but nothing more")), -1);
    EXPECT_EQ(avi.Open(folder_ / "missing.avi"), -1);
    // A wave file: RIFF, but no AVI.
    EXPECT_EQ(
        avi.Open(folder_.Write("sound.avi", Chunk("RIFF", "WAVE" + Chunk("fmt ", std::string(16, '\0'))))),
        -1);
    // No video stream.
    std::string noVideo = AviFile(2, 1, InfoHeader(2, 1, 24, 0), {"123456"});
    noVideo.replace(noVideo.find("vids"), 4, "auds");
    EXPECT_EQ(avi.Open(folder_.Write("audio.avi", noVideo)), -1);
    EXPECT_EQ(Open(folder_ / "audio.avi").Status, kStatusNotLoaded);
    // A chunk larger than its list.
    std::string bad = AviFile(2, 1, InfoHeader(2, 1, 24, 0), {"123456"});
    bad.replace(bad.find("strf") + 4, 4, Le32(100000));
    EXPECT_EQ(avi.Open(folder_.Write("bad.avi", bad)), -1);
    // A frame too short for its format.
    ASSERT_EQ(avi.Open(folder_.Write("short.avi", AviFile(2, 1, InfoHeader(2, 1, 24, 0), {"1234"}))), 0);
    EXPECT_FALSE(avi.GetFrame(0));
    EXPECT_EQ(Open(folder_ / "short.avi").Status, kStatusNotLoaded);
    // A frame size of 0 is declined; one above 30,000 is too large.
    EXPECT_EQ(Open(folder_.Write("zero.avi", AviFile(0, 1, InfoHeader(2, 1, 24, 0), {"123456"}))).Status,
              kStatusNotLoaded);
    EXPECT_EQ(Open(folder_.Write("huge.avi", AviFile(30001, 1, InfoHeader(2, 1, 24, 0), {"123456"}))).Status,
              kStatusNotLoaded | kStatusTooLarge);
}

// Files whose headers promise frames they do not hold: the main header and
// the stream format disagree, or a Motion JPEG frame's own header gives
// another size than the stream's or more blocks than its bytes can code.
// None may reserve the promised frame; each is refused or leaves no frame.
TEST_F(AviFiles, FramesTheHeadersDisagreeOnAreNeverReserved)
{
    const uint32_t y800 = 0x30303859, mjpg = 0x47504A4D;
    // A small picture of the stream's size, coded by the program's encoder,
    // and the same with its frame header rewritten to claim another size.
    const auto jpeg = [](int32_t w, int32_t h) {
        vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf24bit);
        std::string bytes;
        EXPECT_TRUE(JpegEncodeBitmap(bitmap, 90, bytes));
        return bytes;
    };
    const auto claiming = [&](int32_t w, int32_t h, uint16_t claimW, uint16_t claimH) {
        std::string bytes = jpeg(w, h);
        const size_t sof = bytes.find("\xff\xc0");
        EXPECT_NE(sof, std::string::npos);
        if (sof != std::string::npos) bytes.replace(sof + 5, 4, Be16(claimH) + Be16(claimW));
        return bytes;
    };
    const struct
    {
        const char* Name;
        std::string File;
        int8_t Opened;
    } cases[] = {
        // The 236-byte grey file: 30,000 x 30,000 in the main header.
        {"main-header.avi", AviFile(30000, 30000, InfoHeader(2, 2, 8, y800), {std::string(4, '\x40')}), -1},
        {"main-header-mjpg.avi", AviFile(30000, 30000, InfoHeader(2, 2, 24, mjpg), {jpeg(2, 2)}), -1},
        {"wider-format.avi", AviFile(2, 2, InfoHeader(3000, 2, 8, y800), {std::string(4, '\x40')}), -1},
        // Both headers agree; the frame's picture is another size.
        {"small-picture.avi", AviFile(64, 64, InfoHeader(64, 64, 24, mjpg), {jpeg(2, 2)}), 0},
        // The frame claims the stream's size in a few hundred bytes.
        {"lying-picture.avi",
         AviFile(4000, 4000, InfoHeader(4000, 4000, 24, mjpg), {claiming(2, 2, 4000, 4000)}), 0},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Write(c.Name, c.File);
        TAvi avi;
        EXPECT_EQ(avi.Open(path), c.Opened) << c.Name;
        EXPECT_EQ(avi.Bitmap.Width(), 16) << c.Name;
        EXPECT_FALSE(avi.GetFrame(0)) << c.Name;
        avi.Close();
        EXPECT_EQ(Open(path).Status, kStatusNotLoaded) << c.Name;
    }

    // A Motion JPEG file whose frames are what its headers say still opens.
    TAvi avi;
    ASSERT_EQ(
        avi.Open(folder_.Write("honest.avi", AviFile(16, 8, InfoHeader(16, 8, 24, mjpg), {jpeg(16, 8)}))), 0);
    EXPECT_EQ(avi.Bitmap.Width(), 16);
    EXPECT_EQ(avi.Bitmap.Height(), 8);
    EXPECT_TRUE(avi.GetFrame(0));
}

TEST_F(AviFiles, FrameImagesOfGreyAndColourVideos)
{
    std::string greyTable;
    for (uint32_t i = 0; i < 256; ++i)
        greyTable += Le32(i * 0x10101u);
    TAvi avi;
    ASSERT_EQ(avi.Open(folder_.Write(
                  "grey.avi", AviFile(2, 1, InfoHeader(2, 1, 8, 0, greyTable),
                                      {std::string("\x0a\x14\0\0", 4), std::string("\x1e\xff\0\0", 4)}))),
              0);
    EXPECT_FALSE(avi.FramesAreColor());
    const auto second = avi.FrameImage(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsColor());
    EXPECT_EQ(second->Main->GetPixel(0, 0), 30.0f);
    EXPECT_EQ(second->Main->GetPixel(1, 0), 255.0f);
    EXPECT_EQ(second->Minimum, 30.0f);
    EXPECT_EQ(second->Maximum, 255.0f);
    EXPECT_EQ(second->BlackLevel(), 0.0f);
    EXPECT_EQ(second->WhiteLevel(), 255.0f);
    EXPECT_EQ(avi.FrameImage(2), nullptr);

    ASSERT_EQ(avi.Open(folder_.Write("colour.avi",
                                     AviFile(2, 1, InfoHeader(2, 1, 24, 0), {"\x01\x02\x03\x04\x05\x06"}))),
              0);
    EXPECT_TRUE(avi.FramesAreColor());
    const auto frame = avi.FrameImage(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsColor());
    EXPECT_EQ(frame->Red->GetPixel(0, 0), 3.0f);
    EXPECT_EQ(frame->Main->GetPixel(0, 0), 2.0f);
    EXPECT_EQ(frame->Blue->GetPixel(1, 0), 4.0f);
}

} // namespace
} // namespace ov
