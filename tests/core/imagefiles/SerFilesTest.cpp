// SER videos written by the test, read back against ffmpeg's SER demuxer;
// frame positions, time stamps and names; movie groups of several files.

#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/SerFiles.h"
#include "imagefiles/TMovieGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace ov {
namespace {

using namespace picturetest;

// Describes one test video. With these defaults a frame is 5 x 3 x 1 = 15 bytes and the file 178 +
// 3 * 15 = 223 bytes without a trailer; several tests rely on those sizes, so changing a default
// moves their offsets.
struct TSerSpec
{
    int32_t ColorId = 0;
    // Reaches only the header: SerFile stores wide samples low byte first whatever it says, so it
    // changes how a reader takes the bytes, not the bytes.
    int32_t EndianFlag = 0;
    int32_t Width = 5;
    int32_t Height = 3;
    int32_t Bits = 8;
    int32_t Frames = 3;
    // The blanks around the name let a test see that they are trimmed, and the empty instrument
    // below that no key is made for it.
    std::string Observer = "  Ann Smith ";
    std::string Instrument = "";
    std::string Telescope = "C14";
};

// Pads with zero bytes to exactly 40, and would cut a longer text, so the fields after it keep
// their offsets.
std::string Field40(const std::string& text)
{
    std::string field = text;
    field.resize(40, '\0');
    return field;
}

// Always 178 bytes: 14 for the id, seven 4-byte integers, three 40-byte texts and 16 zero bytes.
// The tests use 178 as the offset of frame 0.
std::string SerHeaderBytes(const TSerSpec& s)
{
    return "LUCAM-RECORDER" + Le32(7) + Le32(static_cast<uint32_t>(s.ColorId)) +
           Le32(static_cast<uint32_t>(s.EndianFlag)) + Le32(static_cast<uint32_t>(s.Width)) +
           Le32(static_cast<uint32_t>(s.Height)) + Le32(static_cast<uint32_t>(s.Bits)) +
           Le32(static_cast<uint32_t>(s.Frames)) + Field40(s.Observer) + Field40(s.Instrument) +
           Field40(s.Telescope) + std::string(16, '\0');
}

int32_t SamplesPerFrame(const TSerSpec& s)
{
    return s.Width * s.Height * (s.ColorId >= 100 ? 3 : 1);
}

// Every frame's samples (distinct per frame), then the trailer when given.
std::string SerFile(const TSerSpec& s, const std::vector<uint64_t>& trailer = {})
{
    std::string bytes = SerHeaderBytes(s);
    for (int32_t f = 0; f < s.Frames; ++f)
        for (int32_t i = 0; i < SamplesPerFrame(s); ++i) {
            // Unsigned arithmetic wraps, and the top bits are kept. For i = 1, f = 0, v is
            // 0x9E3779B1: stored as 9E in 8 bits, or as 37 9E when two bytes are used.
            const uint32_t v = static_cast<uint32_t>(i * 2654435761u + f * 977u);
            if (s.Bits <= 8)
                bytes += static_cast<char>(v >> 24);
            else
                bytes += Le16(v >> 16);
        }
    // Each time takes 8 bytes, low half first, directly after the last frame.
    for (const uint64_t t : trailer)
        bytes += Le32(static_cast<uint32_t>(t)) + Le32(static_cast<uint32_t>(t >> 32));
    return bytes;
}

class SerFiles : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

#ifdef ORVETICA_TEST_FFMPEG
TEST_F(SerFiles, FramesEqualFfmpegs)
{
    const struct
    {
        int32_t colorId;
        int32_t bits;
        int32_t flag;
        const char* pixelFormat;
    } cases[] = {
        {0, 8, 0, "gray"},    {0, 16, 0, "gray16le"}, {0, 16, 1, "gray16le"},  {0, 12, 1, "gray16le"},
        {100, 8, 0, "rgb24"}, {101, 8, 0, "rgb24"},   {100, 16, 0, "rgb48le"}, {101, 16, 1, "rgb48le"},
    };
    for (const auto& c : cases) {
        TSerSpec serSettings;
        serSettings.ColorId = c.colorId;
        serSettings.Bits = c.bits;
        serSettings.EndianFlag = c.flag;
        const std::string name = "video-" + std::to_string(c.colorId) + "-" + std::to_string(c.bits) + "-" +
                                 std::to_string(c.flag);
        const std::string path = folder_.Write(name + ".ser", SerFile(serSettings));
        // ffmpeg takes flag 1 for little-endian samples, the reverse of the
        // program: it reads a copy whose flag says the same byte order.
        TSerSpec peer = serSettings;
        // Only the header differs between the two files. At 16 bits flag 0 becomes 1 for ffmpeg;
        // at 8 bits there is no byte order to reverse, so the flag stays.
        peer.EndianFlag = serSettings.Bits > 8 ? 1 - serSettings.EndianFlag : serSettings.EndianFlag;
        const std::string peerPath = folder_.Write(name + "-peer.ser", SerFile(peer));
        const int32_t channels = c.colorId >= 100 ? 3 : 1;
        const int32_t bytes = c.bits > 8 ? 2 : 1;
        const std::string frames = pngtest::FfmpegFrames(peerPath, "", c.pixelFormat, folder_);
        const size_t frameBytes = static_cast<size_t>(SamplesPerFrame(serSettings) * bytes);
        // Must stop the test on a wrong length, since the substr below would throw past the end.
        // For 16-bit colour a frame is 5 * 3 * 3 * 2 = 90 bytes, 270 in all.
        ASSERT_EQ(frames.size(), 3 * frameBytes) << name;
        for (const int32_t f : {0, 2}) {
            const TOpened opened = Open(path, f);
            ASSERT_EQ(opened.Status, kStatusLoaded) << name;
            EXPECT_EQ(opened.Image->IsColor(), channels == 3);
            // Follows the stored size, not the declared depth: the 12-bit case gives 16.
            EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 8 * bytes);
            EXPECT_EQ(ImagePixels(*opened.Image),
                      RawPixels(frames.substr(f * frameBytes, frameBytes), serSettings.Width,
                                serSettings.Height, channels, bytes))
                << name << " frame " << f;
        }
    }
}
#endif

TEST_F(SerFiles, ByteOrderFlagAndBayerIds)
{
    TSerSpec serSettings;
    serSettings.Bits = 16;
    serSettings.Width = 1;
    serSettings.Height = 1;
    serSettings.Frames = 1;
    std::string bytes = SerHeaderBytes(serSettings) + std::string("\x12\x34", 2);
    EXPECT_EQ(Open(folder_.Write("le.ser", bytes)).Image->Main->GetPixel(0, 0), 0x3412);
    serSettings.EndianFlag = 1;
    bytes = SerHeaderBytes(serSettings) + std::string("\x12\x34", 2);
    EXPECT_EQ(Open(folder_.Write("be.ser", bytes)).Image->Main->GetPixel(0, 0), 0x1234);
    // A Bayer mosaic (RGGB, 8) stays one mono plane.
    serSettings.ColorId = 8;
    EXPECT_FALSE(Open(folder_.Write("bayer.ser", bytes)).Image->IsColor());
}

TEST_F(SerFiles, TimeStampsAndNames)
{
    // 2023-05-17 21:30:00.250 UTC in 100 ns units since 0001-01-01.
    const uint64_t ticks = 638199558002500000ull;
    TSerSpec serSettings;
    // One time for each frame: frame 0 gets zero, frame 1 the real date, frame 2 a value just
    // after the start of the scale.
    const std::string path = folder_.Write("timed.ser", SerFile(serSettings, {0, ticks, 5}));
    const TOpened second = Open(path, 1);
    ASSERT_EQ(second.Status, kStatusLoaded);
    const TAImage& image = *second.Image;
    bool found = false;
    EXPECT_EQ(image.Header.GetString("DATE-OBS", found), "2023-05-17T21:30:00.250");
    // The tolerance is about 0.09 s, so losing the quarter second (2.9e-6 days) would fail.
    EXPECT_NEAR(image.Header.GetFloat("JD", found), 2460082.3958362, 1e-6);
    EXPECT_EQ(image.Header.GetString("OBSERVER", found), "Ann Smith");
    EXPECT_EQ(image.Header.GetString("TELESCOP", found), "C14");
    EXPECT_FALSE(image.Header.HasKey("INSTRUME"));

    // A time of 0, one far from any date, and a file without trailer give
    // no date.
    for (const int32_t f : {0, 2}) {
        const TOpened opened = Open(path, f);
        EXPECT_FALSE(opened.Image->Header.HasKey("DATE-OBS")) << f;
        EXPECT_FALSE(opened.Image->Header.HasKey("JD")) << f;
    }
    EXPECT_FALSE(Open(folder_.Write("plain.ser", SerFile(serSettings)), 1).Image->Header.HasKey("DATE-OBS"));

    TSerHeader header;
    ASSERT_TRUE(SerReadHeader(header, path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    SerFrameTime(header, file, 1);
    EXPECT_NEAR(header.JD, 2460082.3958362, 1e-6);
    // The file has frames 0 to 2. JD still holds the value for frame 1, so the 0.0 expected next
    // shows that the call clears it.
    SerFrameTime(header, file, 3);
    EXPECT_EQ(header.JD, 0.0);
    std::fclose(file);
}

TEST_F(SerFiles, FramesOutsideTheFileAreRefused)
{
    TSerSpec serSettings;
    // The trailer adds 24 bytes after offset 223. A frame 3 of 15 bytes would fit there, so
    // checking the file's length alone would not refuse it.
    const std::string bytes = SerFile(serSettings, {1, 2, 3});
    const std::string path = folder_.Write("three.ser", bytes);
    // Past the last frame: not the trailer's bytes.
    EXPECT_EQ(Open(path, 3).Status, kStatusNotLoaded);
    EXPECT_EQ(Open(path, 1000).Status, kStatusNotLoaded);
    // Below 0: the first frame.
    EXPECT_TRUE(Open(path, -4).Image->SameContent(*Open(path, 0).Image));
    // A last frame the file holds only half of.
    const std::string cut = folder_.Write("cut.ser", bytes.substr(0, 178 + 15 * 2 + 7));
    // The cut file is 215 bytes: frames 0 and 1 are whole and frame 2 has 7 of its 15 bytes. The
    // header still says three frames, yet a whole one loads.
    EXPECT_EQ(Open(cut, 1).Status, kStatusLoaded);
    EXPECT_EQ(Open(cut, 2).Status, kStatusNotLoaded);
}

TEST_F(SerFiles, HeadersThatAreRefused)
{
    TSerSpec serSettings;
    // Writes a complete file for the spec and overwrites the first two id bytes, so a refusal
    // comes from the changed header field and not from absent frames. The default id leaves the
    // file as it was.
    auto status = [&](const TSerSpec& s, const std::string& id = "LU") {
        std::string bytes = SerFile(s);
        bytes.replace(0, 2, id);
        return Open(folder_.Write("check.ser", bytes)).Status;
    };
    EXPECT_EQ(status(serSettings), kStatusLoaded);
    EXPECT_EQ(status(serSettings, "XU"), kStatusNotLoaded);
    TSerSpec s = serSettings;
    s.ColorId = 102;
    EXPECT_EQ(status(s), kStatusNotLoaded);
    s = serSettings;
    s.Bits = 17;
    EXPECT_EQ(status(s), kStatusNotLoaded);
    s = serSettings;
    s.Frames = 0;
    EXPECT_EQ(status(s), kStatusNotLoaded);
    s = serSettings;
    s.Width = 64000;
    EXPECT_EQ(Open(folder_.Write("w.ser", SerHeaderBytes(s))).Status, kStatusNotLoaded);
    // The file is a bare header, so getting the too-large status shows that the side is judged
    // before the frame bytes are looked for. A width of 0 below gives the same status.
    s.Width = 30001;
    EXPECT_EQ(Open(folder_.Write("w.ser", SerHeaderBytes(s))).Status, kStatusNotLoaded | kStatusTooLarge);
    s.Width = 0;
    EXPECT_EQ(Open(folder_.Write("w.ser", SerHeaderBytes(s))).Status, kStatusNotLoaded | kStatusTooLarge);
    // One byte short of a full header.
    EXPECT_EQ(Open(folder_.Write("short.ser", SerHeaderBytes(serSettings).substr(0, 177))).Status,
              kStatusNotLoaded);
}

// Frame 5399 starts at 5,399,000,178, above 2^32, so an offset kept in 32 bits would read the
// wrong place.
TEST_F(SerFiles, FramesBeyondFourGibibytesInASparseFile)
{
    TSerSpec serSettings;
    serSettings.Width = 1000;
    serSettings.Height = 1000;
    serSettings.Frames = 5400;
    const std::string path = folder_ / "long.ser";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string header = SerHeaderBytes(serSettings);
    std::fwrite(header.data(), 1, header.size(), file);
    // The braces make the product 64-bit; as plain int it would overflow.
    const int64_t last = 178 + int64_t{5399} * 1000000;
    // Sets the full length without writing the frames between, which read as zeros. The header may
    // still be in the stream's buffer; the fseeko below writes it out before moving.
    ASSERT_EQ(ftruncate(fileno(file), last + 1000000), 0);
    std::string frame(1000000, '\0');
    // 251 does not divide the row length of 1000, so neighbouring rows differ and a shifted row
    // would show.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<char>(i % 251);
    ASSERT_EQ(fseeko(file, last, SEEK_SET), 0);
    std::fwrite(frame.data(), 1, frame.size(), file);
    std::fclose(file);

    TSerHeader read;
    ASSERT_TRUE(SerReadHeader(read, path));
    EXPECT_EQ(SerFrameOffset(read, 5399), last);
    const TOpened opened = Open(path, 5399);
    ASSERT_EQ(opened.Status, kStatusLoaded);
    // The top row is the first in the file.
    EXPECT_EQ(opened.Image->Main->GetPixel(0, 999), 0.0f);
    EXPECT_EQ(opened.Image->Main->GetPixel(1, 999), 1.0f);
    // The last byte of the frame is the right end of the bottom row: 999999 % 251 = 15.
    EXPECT_EQ(opened.Image->Main->GetPixel(999, 0), static_cast<float>(999999 % 251));
}

TEST_F(SerFiles, MovieGroupsNumberTheFramesOfAllFiles)
{
    TSerSpec ten;
    ten.Frames = 10;
    TSerSpec twenty;
    twenty.Frames = 20;
    const std::string a = folder_.Write("a.ser", SerFile(ten));
    const std::string b = folder_.Write("b.ser", SerFile(twenty));
    TMovieGroup group;
    EXPECT_EQ(group.AddSer(a), 10);
    EXPECT_EQ(group.AddSer(b), 20);
    // A file that is no video adds 0 frames and takes no place, so Count stays 2.
    EXPECT_EQ(group.AddSer(folder_.Write("c.ser", "not a video")), 0);
    EXPECT_EQ(group.Count, 2);

    // The first file owns 0 to 9 and the second 10 to 29, so 15 is frame 15 - 10 = 5 of the
    // second.
    const struct
    {
        int32_t n;
        int32_t local;
        std::string name;
    } cases[] = {{0, 0, a}, {9, 9, a}, {10, 0, b}, {15, 5, b}, {29, 19, b}, {30, 0, ""}, {-1, 0, ""}};
    for (const auto& c : cases) {
        // Start values no case expects, so Locate must set both results even for numbers outside
        // the group.
        int32_t local = -7;
        std::string name = "x";
        group.Locate(c.n, local, name);
        EXPECT_EQ(local, c.local) << c.n;
        EXPECT_EQ(name, c.name) << c.n;
    }

    // At most a hundred files.
    TMovieGroup full;
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(full.AddWithCount("v" + std::to_string(i) + ".avi", 3), 3);
    EXPECT_EQ(full.AddWithCount("late.avi", 3), 0);
    // This file gave 10 frames above, so the 0 here comes from the full group, not from the file.
    EXPECT_EQ(full.AddSer(a), 0);
    EXPECT_EQ(full.Count, 100);
}

} // namespace
} // namespace ov
