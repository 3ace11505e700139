/*
 * Checks zlib streams made through libdeflate, and the two inflate routines, with zlib itself as
 * the reference. Sample data with a fixed seed is compressed by Compressed, then inflated either
 * by zlib's uncompress or by the routine that the test parameter selects. The libdeflate binding
 * is shared by the whole process, so the test that swaps in a missing library has to put the real
 * one back before it ends.
 */
#include "base/ZlibUncompress.h"
#include "imagefiles/LibDeflateLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ov {
namespace {

using Bytes = std::vector<uint8_t>;

// Half noise, half runs: compresses, but not to nothing.
Bytes SampleData(size_t size)
{
    std::mt19937 random(7);
    Bytes data(size);
    // In each 1000 bytes the first 500 are noise and the rest repeat one value: bytes 2500 to 2999
    // are all 2. The noise hardly shrinks, so a stream keeps roughly half the size of its data.
    for (size_t i = 0; i < size; ++i)
        data[i] = i % 1000 < 500 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 1000);
    return data;
}

Bytes Compressed(const Bytes& data, int32_t level)
{
    // Needs the library to be loaded: without it the bound is -1, which is no buffer size.
    Bytes out(static_cast<size_t>(LibDeflateZlibCompressBound(data.size(), level)));
    const int64_t n = LibDeflateZlibCompress(out.data(), data.data(), data.size(), out.size(), level);
    EXPECT_GT(n, 0);
    // EXPECT does not stop the test, so a negative result is turned into an empty stream before it
    // is used as a size.
    out.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
    return out;
}

// zlib's own inflate as the reference reader.
Bytes ZlibInflated(const Bytes& stream, size_t size)
{
    // The spare byte lets a stream that inflates to more than expected show up as a longer result.
    Bytes out(size + 1);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
    out.resize(length);
    return out;
}

TEST(LibDeflate, StreamsInflateWithZlibAtEveryLevelUsed)
{
    const Bytes data = SampleData(300000);
    for (const int32_t level : {1, 3, 6}) {
        const Bytes stream = Compressed(data, level);
        EXPECT_LT(stream.size(), data.size());
        EXPECT_EQ(ZlibInflated(stream, data.size()), data) << "level " << level;
    }
    EXPECT_TRUE(LibDeflateAvailable());
}

TEST(LibDeflate, EmptyInputGivesValidEmptyStream)
{
    uint8_t out[64];
    const int64_t n = LibDeflateZlibCompress(out, nullptr, 0, sizeof out, 6);
    ASSERT_GT(n, 0);
    // The smallest zlib stream is about 8 bytes: a 2-byte header, an empty block and a 4-byte
    // checksum.
    EXPECT_LE(n, 16);
    EXPECT_EQ(ZlibInflated(Bytes(out, out + n), 0), Bytes{});
}

TEST(LibDeflate, OutputThatDoesNotFitGivesZero)
{
    const Bytes data = SampleData(10000);
    const Bytes stream = Compressed(data, 6);
    // One byte less than the same data and level have just needed. The result is 0 here, while -1
    // stands for a missing library.
    Bytes out(stream.size() - 1);
    EXPECT_EQ(LibDeflateZlibCompress(out.data(), data.data(), data.size(), out.size(), 6), 0);
}

TEST(LibDeflate, MissingLibraryIsLookedForOnce)
{
    LibDeflateReplaceLibrary("libdeflate-missing.so.0");
    const TLibDeflateLibrary& missing = LibDeflateLibrary();
    // Replacing the library does not load it; the first call does. The three calls below must
    // share that one failed attempt.
    EXPECT_EQ(missing.Attempts(), 0);
    uint8_t in[4] = {1, 2, 3, 4}, out[64];
    EXPECT_EQ(LibDeflateZlibCompress(out, in, sizeof in, sizeof out, 6), -1);
    EXPECT_EQ(LibDeflateZlibCompress(out, in, sizeof in, sizeof out, 1), -1);
    EXPECT_EQ(LibDeflateZlibCompressBound(sizeof in, 6), -1);
    EXPECT_EQ(missing.Attempts(), 1);
    EXPECT_FALSE(LibDeflateAvailable());
    LibDeflateReplaceLibrary(TLibDeflateLibrary::kLibraryFile);
    EXPECT_GT(LibDeflateZlibCompress(out, in, sizeof in, sizeof out, 6), 0);
}

// Both inflaters behave alike; the streaming one serves sizes beyond 4 GiB.
class ZlibInflaters : public ::testing::TestWithParam<bool>
{
protected:
    int64_t Inflate(uint8_t* output, const Bytes& input, size_t capacity) const
    {
        return GetParam() ? ZlibUncompressStreaming(output, input.data(), input.size(), capacity)
                          : ZlibUncompress(output, input.data(), input.size(), capacity);
    }
};

TEST_P(ZlibInflaters, InflateStreamsOfBothCompressors)
{
    const Bytes data = SampleData(200000);
    Bytes zlibStream(compressBound(data.size()));
    uLongf length = zlibStream.size();
    ASSERT_EQ(compress2(zlibStream.data(), &length, data.data(), data.size(), 9), Z_OK);
    zlibStream.resize(length);
    for (const Bytes& stream : {zlibStream, Compressed(data, 1)}) {
        // With 100 bytes to spare, the result must be the number of bytes written, not the
        // capacity.
        Bytes out(data.size() + 100);
        ASSERT_EQ(Inflate(out.data(), stream, out.size()), static_cast<int64_t>(data.size()));
        out.resize(data.size());
        EXPECT_EQ(out, data);
    }
}

TEST_P(ZlibInflaters, RefuseWhatDoesNotFitOrIsBroken)
{
    const Bytes data = SampleData(5000);
    const Bytes stream = Compressed(data, 6);
    Bytes out(data.size());
    EXPECT_EQ(Inflate(out.data(), stream, data.size()), static_cast<int64_t>(data.size()));
    // One byte too few is a failure, not a shortened result.
    EXPECT_EQ(Inflate(out.data(), stream, data.size() - 1), -1);

    // Bytes after the end of the stream are ignored.
    Bytes trailing = stream;
    trailing.insert(trailing.end(), {0xDE, 0xAD});
    EXPECT_EQ(Inflate(out.data(), trailing, data.size()), static_cast<int64_t>(data.size()));

    const Bytes cut(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(stream.size() / 2));
    EXPECT_EQ(Inflate(out.data(), cut, data.size()), -1);
    Bytes damaged = stream;
    // The low four bits of the first byte name the method, 8 for deflate; flipped they give 7,
    // which is refused.
    damaged[0] ^= 0x0F;
    EXPECT_EQ(Inflate(out.data(), damaged, data.size()), -1);
    Bytes badChecksum = stream;
    // The last byte belongs to the checksum, so all data inflate and only the final comparison
    // fails.
    badChecksum.back() ^= 1;
    EXPECT_EQ(Inflate(out.data(), badChecksum, data.size()), -1);
    EXPECT_EQ(Inflate(out.data(), Bytes{}, data.size()), -1);
}

INSTANTIATE_TEST_SUITE_P(FreeImageAndStreaming, ZlibInflaters, ::testing::Bool());

} // namespace
} // namespace ov
