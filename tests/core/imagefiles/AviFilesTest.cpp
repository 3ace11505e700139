// AVI videos: uncompressed frames written by ffmpeg and read back against
// ffmpeg, and files built here for what ffmpeg does not write (bottom-up and
// bit-field frames, colour tables before the pixels, OpenDML parts, cut
// recordings).

#include "core/imagefiles/ChildOpenTestSupport.h"
#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/JpegEncoder.h"
#include "imagefiles/PictureLoaders.h"
#include "imagefiles/TAvi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ov {
namespace {

using namespace picturetest;
using namespace childopentest;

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

// --- Motion JPEG frames ---

constexpr uint32_t kMjpg = 0x47504A4D;

// A picture of W x H coded by the program's encoder: JFIF, quantisation and
// Huffman tables, frame header, scan. Black, or with Pattern a colour
// gradient.
std::string EncodedJpeg(int32_t w, int32_t h, bool pattern = false)
{
    vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf24bit);
    for (int32_t y = 0; pattern && y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = bitmap.ScanLine(y) + 3 * x;
            q[0] = static_cast<uint8_t>(40 + 5 * y);
            q[1] = static_cast<uint8_t>(60 + 4 * x);
            q[2] = static_cast<uint8_t>(200 - 3 * x - 2 * y);
        }
    std::string bytes;
    EXPECT_TRUE(JpegEncodeBitmap(bitmap, 90, bytes));
    return bytes;
}

// Where the segment of the marker lies in the headers (before the scan);
// npos when there is none.
size_t JpegSegmentAt(const std::string& jpeg, uint8_t marker)
{
    for (size_t pos = 2; pos + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[pos]) == 0xFF;) {
        const auto kind = static_cast<uint8_t>(jpeg[pos + 1]);
        if (kind == marker) return pos;
        if (kind == 0xDA) break;
        pos += 2 + (static_cast<uint8_t>(jpeg[pos + 2]) << 8 | static_cast<uint8_t>(jpeg[pos + 3]));
    }
    return std::string::npos;
}

// The picture without its segments of the marker.
std::string JpegWithout(std::string jpeg, uint8_t marker)
{
    for (size_t at = JpegSegmentAt(jpeg, marker); at != std::string::npos; at = JpegSegmentAt(jpeg, marker))
        jpeg.erase(at, 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3])));
    return jpeg;
}

// The picture with the bytes of its segment of the marker from offset At of
// the segment's data on replaced by Bytes.
std::string JpegPatched(std::string jpeg, uint8_t marker, size_t at, const std::string& bytes)
{
    const size_t segment = JpegSegmentAt(jpeg, marker);
    EXPECT_NE(segment, std::string::npos);
    if (segment != std::string::npos) jpeg.replace(segment + 4 + at, bytes.size(), bytes);
    return jpeg;
}

// The picture with its baseline frame header marked as another process.
std::string JpegFrameMarked(std::string jpeg, uint8_t marker)
{
    const size_t at = JpegSegmentAt(jpeg, 0xC0);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) jpeg[at + 1] = static_cast<char>(marker);
    return jpeg;
}

// The picture claiming W x H in its frame header, with zeros after it up to
// Size bytes: enough, for the sides of the tests, to code a bit per block.
std::string JpegClaiming(const std::string& jpeg, uint32_t w, uint32_t h, size_t size)
{
    std::string bytes = JpegPatched(jpeg, 0xC0, 1, Be16(h) + Be16(w));
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes;
}

// The picture's headers, up to and with its start of scan, claiming W x H,
// then zeros up to Size bytes: a scan of zeros that never ends.
std::string ScanOfZeros(const std::string& jpeg, uint32_t w, uint32_t h, size_t size)
{
    std::string bytes = JpegPatched(jpeg, 0xC0, 1, Be16(h) + Be16(w));
    const size_t scan = JpegSegmentAt(bytes, 0xDA);
    EXPECT_NE(scan, std::string::npos);
    if (scan == std::string::npos) return bytes;
    bytes.resize(scan + 2 +
                 (static_cast<uint8_t>(bytes[scan + 2]) << 8 | static_cast<uint8_t>(bytes[scan + 3])));
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes;
}

// The picture with 17 APP1 segments of 65,533 bytes (1.1 MB) after its start
// marker, as a camera may put its metadata.
std::string JpegWithLargeAppSegments(const std::string& jpeg)
{
    std::string segments;
    for (int32_t i = 0; i < 17; ++i)
        segments += "\xFF\xE1" + Be16(65535) + std::string(65533, 'x');
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

// Every pixel of the image is the bitmap's (same size, colour).
bool ImageShowsBitmap(const TAImage& image, const vcl::TBitmap& bitmap)
{
    if (!image.HasSize(bitmap.Width(), bitmap.Height()) || !image.IsColor()) return false;
    for (int32_t row = 0; row < bitmap.Height(); ++row)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint8_t* q = bitmap.ScanLine(row) + 3 * x;
            const int32_t y = bitmap.Height() - 1 - row;
            if (image.RedPlane().GetPixel(x, y) != q[2] || image.Main->GetPixel(x, y) != q[1] ||
                image.BluePlane().GetPixel(x, y) != q[0])
                return false;
        }
    return true;
}

// A frame of a start marker, a three-component frame header of W x H and
// zeros up to Size bytes: no tables, no scan.
std::string FrameHeaderOnly(uint32_t w, uint32_t h, size_t size)
{
    std::string bytes = "\xFF\xD8\xFF\xC0" + Be16(17) + "\x08" + Be16(h) + Be16(w) +
                        std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    bytes.resize(size, '\0');
    return bytes;
}

// A Motion JPEG video of W x H whose frames are given.
std::string MjpegAvi(uint32_t w, uint32_t h, const std::vector<std::string>& frames)
{
    return AviFile(static_cast<int32_t>(w), static_cast<int32_t>(h),
                   InfoHeader(static_cast<int32_t>(w), static_cast<int32_t>(h), 24, kMjpg), frames);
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

// The frames of the first video stream's 'movi' list of an AVI file.
std::vector<std::string> AviFrames(const std::string& file)
{
    std::vector<std::string> frames;
    size_t pos = file.find("movi");
    if (pos == std::string::npos) return frames;
    for (pos += 4; pos + 8 <= file.size();) {
        const std::string id = file.substr(pos, 4);
        const uint32_t size = static_cast<uint8_t>(file[pos + 4]) | static_cast<uint8_t>(file[pos + 5]) << 8 |
                              static_cast<uint8_t>(file[pos + 6]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(file[pos + 7])) << 24;
        if (id == "idx1") break;
        if (id == "00dc" || id == "00db") frames.push_back(file.substr(pos + 8, size));
        pos += 8 + size + (size & 1);
    }
    return frames;
}

// Motion JPEG as ffmpeg writes it, with Huffman tables in every frame, and
// the same frames without them, as capture cards write them: their decoder
// takes the standard tables, which ffmpeg's "default" strategy codes with.
// Both open, both equal ffmpeg's decoding, and the frames without tables give
// the very pixels of those with them.
TEST_F(AviFiles, MotionJpegWithAndWithoutHuffmanTablesEqualsFfmpeg)
{
    const int32_t w = 48, h = 32;
    const std::string written = folder_ / "tables.avi";
    const TToolRun run = RunTool(std::string(ORVETICA_TEST_FFMPEG) +
                                     " -nostdin -v error -y -f lavfi -i gradients=size=48x32:rate=5:seed=3 "
                                     "-frames:v 3 -c:v mjpeg -huffman default -q:v 2 -pix_fmt yuvj420p " +
                                     Quoted(written),
                                 folder_);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::vector<std::string> bare = AviFrames(ReadBytes(written));
    ASSERT_EQ(bare.size(), 3u);
    for (std::string& frame : bare) {
        ASSERT_NE(JpegSegmentAt(frame, 0xC4), std::string::npos);
        frame = JpegWithout(frame, 0xC4);
        ASSERT_EQ(JpegSegmentAt(frame, 0xC4), std::string::npos);
    }
    const std::string stripped = folder_.Write("no-tables.avi", MjpegAvi(w, h, bare));

    std::vector<TPixels> decoded;
    for (const std::string& path : {written, stripped}) {
        const std::string frames = pngtest::FfmpegFrames(path, "", "rgb24", folder_);
        ASSERT_EQ(frames.size(), size_t{3 * 3 * w * h}) << path;
        const TPixels expected = RawPixels(frames.substr(static_cast<size_t>(2 * 3 * w * h)), w, h, 3, 1);
        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0) << path;
        ASSERT_TRUE(avi.GetFrame(2)) << path;
        const TPixels got = BitmapRgb(avi.Bitmap);
        ASSERT_EQ(got.Values.size(), expected.Values.size()) << path;
        int largest = 0;
        double sum = 0;
        for (size_t i = 0; i < got.Values.size(); ++i) {
            const int d = std::abs(int(got.Values[i]) - int(expected.Values[i]));
            largest = std::max(largest, d);
            sum += d;
        }
        EXPECT_LE(largest, 24) << path;
        EXPECT_LE(sum / double(got.Values.size()), 4.0) << path;
        decoded.push_back(got);

        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, kPicture) << path;
        EXPECT_TRUE(opened.Image->HasSize(w, h)) << path;
    }
    EXPECT_EQ(decoded[0], decoded[1]);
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

#if defined(ORVETICA_TEST_CJPEG) && defined(ORVETICA_TEST_DJPEG)
// Frames of every process libjpeg decodes, as cjpeg codes them (progressive
// frames begin with a scan of DC coefficients, arithmetic-coded ones have no
// Huffman tables, grey ones one component): each opens as djpeg decodes it.
TEST_F(AviFiles, EveryJpegProcessLibjpegDecodesOpens)
{
    const int32_t w = 40, h = 24;
    std::string ppm = "P6\n40 24\n255\n";
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ppm += {static_cast<char>(6 * x), static_cast<char>(10 * y), static_cast<char>((x * y) % 256)};
    const std::string input = folder_.Write("picture.ppm", ppm);
    for (const std::string options :
         {"", "-progressive", "-arithmetic", "-progressive -arithmetic", "-grayscale"}) {
        const std::string jpeg = folder_ / "frame.jpg";
        const std::string decoded = folder_ / "frame.pnm";
        ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_CJPEG) + " " + options + " -outfile " + Quoted(jpeg) +
                             " " + Quoted(input)),
                  0)
            << options;
        ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -pnm -outfile " + Quoted(decoded) + " " +
                             Quoted(jpeg)),
                  0)
            << options;
        const TPixels expected = ReadPnm(decoded);
        const std::string path = folder_.Write("process.avi", MjpegAvi(w, h, {ReadBytes(jpeg)}));
        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0) << options;
        ASSERT_TRUE(avi.GetFrame(0)) << options;
        EXPECT_EQ(BitmapRgb(avi.Bitmap), expected.Channels == 1 ? AsRgb(expected) : expected) << options;
        avi.Close();
        EXPECT_EQ(Open(path).Status, kPicture) << options;
    }
}
#endif

#ifdef ORVETICA_TEST_DJPEG
// Motion JPEG frames with stray bytes before a marker (before the end marker,
// as webcams' frames often carry, before a table or the frame header) decode
// whole, with libjpeg's warning of extraneous bytes, and fill bytes before a
// marker are no fault at all: each opens as djpeg decodes it. The same frame
// cut in half is refused.
TEST_F(AviFiles, MotionJpegFramesWithStrayOrFillBytesOpen)
{
    const int32_t w = 48, h = 32;
    const std::string picture = EncodedJpeg(w, h, true);
    const std::string stray("\x00\x11\xFF\x00\x22", 5);
    const std::string fill(3, '\xFF');
    const struct
    {
        const char* Name;
        std::string Frame;
        const char* Warning;
    } cases[] = {
        {"stray-before-eoi", picture.substr(0, picture.size() - 2) + std::string(16, '\0') + "\xFF\xD9",
         "extraneous bytes before marker 0xd9"},
        {"stray-before-dqt", JpegWithBytesBefore(picture, 0xDB, stray),
         "extraneous bytes before marker 0xdb"},
        {"stray-before-frame", JpegWithBytesBefore(picture, 0xC0, stray),
         "extraneous bytes before marker 0xc0"},
        {"fill-before-dqt", JpegWithBytesBefore(picture, 0xDB, fill), ""},
        {"fill-before-frame", JpegWithBytesBefore(picture, 0xC0, fill), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string jpeg = folder_.Write(std::string(c.Name) + ".jpg", c.Frame);
        const std::string decoded = folder_ / "frame.ppm";
        const TToolRun run = RunTool(std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(decoded) +
                                         " " + Quoted(jpeg),
                                     folder_);
        if (*c.Warning == '\0')
            EXPECT_EQ(run.Output, "");
        else
            EXPECT_NE(run.Output.find(c.Warning), std::string::npos) << run.Output;
        const std::string path = folder_.Write(
            std::string(c.Name) + ".avi", MjpegAvi(w, h, {c.Frame, c.Frame.substr(0, c.Frame.size() / 2)}));
        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0);
        ASSERT_TRUE(avi.GetFrame(0));
        EXPECT_EQ(BitmapRgb(avi.Bitmap), ReadPnm(decoded));
        EXPECT_FALSE(avi.GetFrame(1));
        avi.Close();
        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status, kPicture);
        EXPECT_EQ(ImagePixels(*opened.Image), ReadPnm(decoded));
    }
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
// the stream format disagree, a Motion JPEG frame's own header gives another
// size than the stream's or more blocks than its bytes can code, or its
// headers lack what decoding it needs (a scan, tables), or name a process,
// precision or component libjpeg does not decode. None may reserve the
// promised frame: each is refused or leaves no frame, and opening it
// reserves no more than a few times its size.
TEST_F(AviFiles, FramesTheHeadersDisagreeOnAreNeverReserved)
{
    const uint32_t y800 = 0x30303859;
    // The program's encoder writes quantisation tables 0 (luma) and 1, a
    // three-component 4:2:0 frame header and a scan of the three.
    const std::string picture = EncodedJpeg(16, 16);
    // Sides whose bitmap is 192 MB, in frames of 130 KB: a bit per block.
    const uint32_t side = 8000;
    const size_t frameBytes = 130000;
    const std::string noScan = picture.substr(0, picture.find("\xFF\xDA"));
    const struct
    {
        const char* Name;
        std::string File;
        int8_t Opened;
    } cases[] = {
        // The 236-byte grey file: 30,000 x 30,000 in the main header.
        {"main-header.avi", AviFile(30000, 30000, InfoHeader(2, 2, 8, y800), {std::string(4, '\x40')}), -1},
        {"main-header-mjpg.avi", AviFile(30000, 30000, InfoHeader(2, 2, 24, kMjpg), {EncodedJpeg(2, 2)}), -1},
        {"wider-format.avi", AviFile(2, 2, InfoHeader(3000, 2, 8, y800), {std::string(4, '\x40')}), -1},
        // Both headers agree; the frame's picture is another size.
        {"small-picture.avi", MjpegAvi(64, 64, {EncodedJpeg(2, 2)}), 0},
        // The frame claims the stream's size in a few hundred bytes.
        {"lying-picture.avi", MjpegAvi(4000, 4000, {JpegClaiming(EncodedJpeg(2, 2), 4000, 4000, 0)}), 0},
        // Frames of a start marker, a frame header and zeros, a bit per
        // block: 236 KB at 11,000 x 11,000, 500 KB at 16,000 x 16,000, 1.76 MB
        // at 30,000 x 30,000.
        {"header-only-11000.avi", MjpegAvi(11000, 11000, {FrameHeaderOnly(11000, 11000, 236 * 1024)}), 0},
        {"header-only-16000.avi", MjpegAvi(16000, 16000, {FrameHeaderOnly(16000, 16000, 500 * 1024)}), 0},
        {"header-only-30000.avi", MjpegAvi(30000, 30000, {FrameHeaderOnly(30000, 30000, 1760 * 1024)}), 0},
        // Tables and a frame header, but no scan.
        {"no-scan.avi", MjpegAvi(side, side, {JpegClaiming(noScan, side, side, frameBytes)}), 0},
        // A scan whose components have no quantisation tables.
        {"no-quantisation-tables.avi",
         MjpegAvi(side, side, {JpegClaiming(JpegWithout(picture, 0xDB), side, side, frameBytes)}), 0},
        // A scan taking its luma from Huffman table 2, which nothing defines
        // (only slots 0 and 1 have standard tables).
        {"undefined-huffman-table.avi",
         MjpegAvi(side, side, {JpegClaiming(JpegPatched(picture, 0xDA, 2, "\x22"), side, side, frameBytes)}),
         0},
        // A scan of a component the frame header does not have.
        {"unknown-component.avi",
         MjpegAvi(side, side, {JpegClaiming(JpegPatched(picture, 0xDA, 1, "\x09"), side, side, frameBytes)}),
         0},
        // A lossless frame, and one of 12-bit samples.
        {"lossless.avi",
         MjpegAvi(side, side, {JpegFrameMarked(JpegClaiming(picture, side, side, frameBytes), 0xC3)}), 0},
        {"twelve-bit.avi",
         MjpegAvi(side, side, {JpegClaiming(JpegPatched(picture, 0xC0, 0, "\x0C"), side, side, frameBytes)}),
         0},
        // Whole headers (tables, frame header, start of scan), then a scan of
        // zeros as long as a bit per block: libjpeg finds the data end before
        // the picture does, so nothing of the frame's size may be reserved
        // before it has tried. 236 KB at
        // 11,000 x 11,000, 500 KB at 16,000 x 16,000, 1.76 MB at 30,000 x 30,000;
        // the arithmetic-coded frame is smaller, decoding zeros to its end
        // being slow.
        {"zero-scan-11000.avi", MjpegAvi(11000, 11000, {ScanOfZeros(picture, 11000, 11000, 236 * 1024)}), 0},
        {"zero-scan-30000.avi", MjpegAvi(30000, 30000, {ScanOfZeros(picture, 30000, 30000, 1760 * 1024)}), 0},
        {"zero-scan-standard-tables.avi",
         MjpegAvi(16000, 16000, {ScanOfZeros(JpegWithout(picture, 0xC4), 16000, 16000, 500 * 1024)}), 0},
        // A progressive frame's first scan (DC only) of zeros: libjpeg would
        // keep all the frame's coefficients (768 MB) before reading it.
        {"zero-scan-progressive.avi",
         MjpegAvi(16000, 16000,
                  {JpegFrameMarked(ScanOfZeros(JpegPatched(picture, 0xDA, 8, std::string(1, '\0')), 16000,
                                               16000, 500 * 1024),
                                   0xC2)}),
         0},
        {"zero-scan-arithmetic.avi",
         MjpegAvi(2000, 2000,
                  {JpegFrameMarked(ScanOfZeros(JpegWithout(picture, 0xC4), 2000, 2000, 8 * 1024), 0xC9)}),
         0},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Write(c.Name, c.File);
        const TChildReport report = OpenInChild(path);
        EXPECT_EQ(report.Status, kStatusNotLoaded) << c.Name;
        EXPECT_GE(report.PeakGrowthKb, 0) << c.Name;
        EXPECT_LT(report.PeakGrowthKb, 4 * static_cast<int64_t>(c.File.size()) / 1024 + 8 * 1024) << c.Name;
        TAvi avi;
        EXPECT_EQ(avi.Open(path), c.Opened) << c.Name;
        EXPECT_EQ(avi.Bitmap.Width(), 16) << c.Name;
        EXPECT_FALSE(avi.GetFrame(0)) << c.Name;
        avi.Close();
        EXPECT_EQ(Open(path).Status, kStatusNotLoaded) << c.Name;
    }

    // A Motion JPEG file whose frames are what its headers say still opens.
    TAvi avi;
    ASSERT_EQ(avi.Open(folder_.Write("honest.avi", MjpegAvi(16, 8, {EncodedJpeg(16, 8)}))), 0);
    EXPECT_EQ(avi.Bitmap.Width(), 16);
    EXPECT_EQ(avi.Bitmap.Height(), 8);
    EXPECT_TRUE(avi.GetFrame(0));
}

// Frames that do not decode at the file's frame size are failed frames,
// whatever frame decoded before or after them, and no image is ever made of
// a bitmap that did not take the frame: a damaged first frame, or one of
// another size, leaves the later frames to make the bitmap; a first frame
// whose metadata run past a megabyte still decodes; a frame ending early
// fails though the bitmap exists; a main header of width 0 has no frames.
TEST_F(AviFiles, OnlyFramesDecodedWholeAtTheFileSizeGiveImages)
{
    const int32_t w = 32, h = 24;
    const std::string picture = EncodedJpeg(w, h, true);
    const std::unique_ptr<vcl::TBitmap> shown = JpegDecodeBitmap(picture);
    ASSERT_NE(shown, nullptr);
    const struct
    {
        const char* Name;
        std::string File;
        std::vector<bool> Decodes;
    } cases[] = {
        {"damaged-first-frame.avi", MjpegAvi(w, h, {"no picture", picture}), {false, true}},
        {"other-size-first-frame.avi", MjpegAvi(w, h, {EncodedJpeg(16, 16, true), picture}), {false, true}},
        {"large-metadata.avi", MjpegAvi(w, h, {JpegWithLargeAppSegments(picture)}), {true}},
        {"cut-second-frame.avi",
         MjpegAvi(w, h, {picture, picture.substr(0, picture.size() / 2)}),
         {true, false}},
        {"zero-width.avi", AviFile(0, 1, InfoHeader(2, 1, 24, 0), {"123456"}), {false}},
    };
    for (const auto& c : cases) {
        const std::string path = folder_.Write(c.Name, c.File);
        TAvi avi;
        ASSERT_EQ(avi.Open(path), 0) << c.Name;
        ASSERT_EQ(avi.FrameCount, static_cast<int32_t>(c.Decodes.size())) << c.Name;
        for (int32_t n = 0; n < avi.FrameCount; ++n) {
            const bool decodes = c.Decodes[static_cast<size_t>(n)];
            EXPECT_EQ(avi.GetFrame(n), decodes) << c.Name << " frame " << n;
            const std::unique_ptr<TAImage> image = avi.FrameImage(n);
            EXPECT_EQ(image != nullptr, decodes) << c.Name << " frame " << n;
            if (image != nullptr) {
                EXPECT_TRUE(ImageShowsBitmap(*image, *shown)) << c.Name << " frame " << n;
            }
        }
        avi.Close();
        if (avi.Width > 0) {
            EXPECT_EQ(Open(path).Status, c.Decodes[0] ? kPicture : kStatusNotLoaded) << c.Name;
        }
    }
}

// A camera's 4000 x 3000 Motion JPEG frame opens, as the one bitmap of its
// size, with the pixels libjpeg gives it.
TEST_F(AviFiles, LargeMotionJpegFrameOpens)
{
    const int32_t w = 4000, h = 3000;
    const std::string picture = EncodedJpeg(w, h, true);
    TAvi avi;
    ASSERT_EQ(avi.Open(folder_.Write("large.avi", MjpegAvi(w, h, {picture}))), 0);
    ASSERT_EQ(avi.Bitmap.Width(), w);
    ASSERT_EQ(avi.Bitmap.Height(), h);
    ASSERT_TRUE(avi.GetFrame(0));
    const std::unique_ptr<vcl::TBitmap> shown = JpegDecodeBitmap(picture);
    ASSERT_NE(shown, nullptr);
    for (int32_t row = 0; row < h; ++row)
        ASSERT_EQ(std::memcmp(avi.Bitmap.ScanLine(row), shown->ScanLine(row), 3 * size_t{w}), 0) << row;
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
