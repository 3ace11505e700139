// Rice-coded tiles checked and decoded: streams coded by CFITSIO itself pass
// whole and fail cut short; every mutated stream the check passes is decoded
// by CFITSIO from bytes that end at a page no one may read, so a single byte
// read past them would end the test, and our decode of it gives the samples
// the library gives; a file whose tiles are damaged is refused; fpack's tiles
// of every shape open as CFITSIO reads them.

#include "core/imagefiles/FitsTestSupport.h"

#include "base/image/TAImage.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/OpenImageFile.h"
#include "imagefiles/RiceTiles.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>

// The coder and decoders of the library (declared in its private header).
extern "C" {
int fits_rcomp(int a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_short(short a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rcomp_byte(signed char a[], int nx, unsigned char* c, int clen, int nblock);
int fits_rdecomp(unsigned char* c, int clen, unsigned int array[], int nx, int nblock);
int fits_rdecomp_short(unsigned char* c, int clen, unsigned short array[], int nx, int nblock);
int fits_rdecomp_byte(unsigned char* c, int clen, unsigned char array[], int nx, int nblock);
}
#endif

namespace ov::ricetilestest {
namespace {

using fitstest::IntCard;
using fitstest::TTempFolder;

const std::string kRiceFile = std::string(ORVETICA_TEST_DATA) + "/fits/comp.fits";

#ifdef ORVETICA_TEST_CFITSIO

// A stream coded by the library: Pixels samples of BytePix bytes of the kind
// asked (0 smooth, 1 noise, 2 zeros, 3 extremes).
struct TStream
{
    int32_t BytePix;
    int32_t BlockSize;
    int32_t Pixels;
    std::vector<uint8_t> Bytes;
};

TStream Coded(int32_t bytePix, int32_t blockSize, int32_t kind, uint32_t seed)
{
    constexpr int32_t kPixels = 700;
    std::mt19937 random(seed);
    std::vector<int64_t> values(kPixels);
    for (int32_t i = 0; i < kPixels; ++i) {
        const int64_t range = int64_t{1} << (8 * bytePix);
        switch (kind) {
        case 0:
            values[static_cast<size_t>(i)] = (1000 + 3 * i + static_cast<int64_t>(random() % 5)) % range;
            break;
        case 1:
            values[static_cast<size_t>(i)] = static_cast<int64_t>(random() % 64);
            break;
        case 2:
            values[static_cast<size_t>(i)] = 0;
            break;
        default:
            values[static_cast<size_t>(i)] = random() % 2 == 0 ? 0 : range - 1;
            break;
        }
    }
    TStream s{bytePix, blockSize, kPixels, std::vector<uint8_t>(kPixels * 8 + 64)};
    int n = -1;
    if (bytePix == 1) {
        std::vector<signed char> a(values.begin(), values.end());
        n = fits_rcomp_byte(a.data(), kPixels, s.Bytes.data(), static_cast<int>(s.Bytes.size()), blockSize);
    } else if (bytePix == 2) {
        std::vector<short> a(values.begin(), values.end());
        n = fits_rcomp_short(a.data(), kPixels, s.Bytes.data(), static_cast<int>(s.Bytes.size()), blockSize);
    } else {
        std::vector<int> a(values.begin(), values.end());
        n = fits_rcomp(a.data(), kPixels, s.Bytes.data(), static_cast<int>(s.Bytes.size()), blockSize);
    }
    EXPECT_GT(n, 0);
    s.Bytes.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

std::vector<TStream> CodedStreams()
{
    std::vector<TStream> streams;
    uint32_t seed = 1;
    for (const int32_t bytePix : {1, 2, 4})
        for (const int32_t blockSize : {16, 32})
            for (int32_t kind = 0; kind < 4; ++kind)
                streams.push_back(Coded(bytePix, blockSize, kind, seed++));
    return streams;
}

// Bytes copied to the very end of a readable page, the next page readable by
// no one.
class TGuardedBytes
{
public:
    TGuardedBytes() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* memory = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(memory, MAP_FAILED);
        base_ = static_cast<uint8_t*>(memory);
        EXPECT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
    }
    ~TGuardedBytes() { munmap(base_, 2 * page_); }
    TGuardedBytes(const TGuardedBytes&) = delete;
    TGuardedBytes& operator=(const TGuardedBytes&) = delete;

    uint8_t* Place(const std::vector<uint8_t>& bytes)
    {
        uint8_t* at = base_ + page_ - bytes.size();
        std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
    size_t Capacity() const { return page_; }

private:
    size_t page_;
    uint8_t* base_ = nullptr;
};

// The library's decoder for the stream's sample size; its status, the
// samples in Out (Pixels x BytePix bytes).
int LibraryDecode(uint8_t* bytes, size_t length, const TStream& s, std::vector<uint32_t>& out)
{
    out.assign(static_cast<size_t>(s.Pixels), 0);
    const int clen = static_cast<int>(length);
    if (s.BytePix == 1)
        return fits_rdecomp_byte(bytes, clen, reinterpret_cast<unsigned char*>(out.data()), s.Pixels,
                                 s.BlockSize);
    if (s.BytePix == 2)
        return fits_rdecomp_short(bytes, clen, reinterpret_cast<unsigned short*>(out.data()), s.Pixels,
                                  s.BlockSize);
    return fits_rdecomp(bytes, clen, out.data(), s.Pixels, s.BlockSize);
}

int LibraryDecode(uint8_t* bytes, size_t length, const TStream& s)
{
    std::vector<uint32_t> out;
    return LibraryDecode(bytes, length, s, out);
}

// The samples of RiceDecode and the library's are the same bytes.
bool DecodesAsTheLibrary(const std::vector<uint8_t>& bytes, uint8_t* guardedCopy, const TStream& s)
{
    std::vector<uint32_t> library;
    std::vector<uint32_t> ours(static_cast<size_t>(s.Pixels), 0x5a5a5a5a);
    if (LibraryDecode(guardedCopy, bytes.size(), s, library) != 0 ||
        !RiceDecode(bytes.data(), bytes.size(), s.Pixels, s.BlockSize, s.BytePix, ours.data()))
        return false;
    return std::memcmp(ours.data(), library.data(), static_cast<size_t>(s.Pixels * s.BytePix)) == 0;
}

TEST(RiceTiles, StreamsOfTheLibrarysCoderFitWholeAndNotCutShort)
{
    TGuardedBytes guarded;
    for (const TStream& s : CodedStreams()) {
        SCOPED_TRACE(testing::Message() << s.BytePix << " bytes, blocks of " << s.BlockSize);
        ASSERT_LE(s.Bytes.size(), guarded.Capacity());
        EXPECT_TRUE(RiceStreamFits(s.Bytes.data(), s.Bytes.size(), s.Pixels, s.BlockSize, s.BytePix));
        EXPECT_EQ(LibraryDecode(guarded.Place(s.Bytes), s.Bytes.size(), s), 0);
        EXPECT_TRUE(DecodesAsTheLibrary(s.Bytes, guarded.Place(s.Bytes), s));
        std::vector<uint32_t> samples(static_cast<size_t>(s.Pixels));
        for (const size_t cut : {size_t{1}, size_t{2}, s.Bytes.size() / 2, s.Bytes.size() - 1}) {
            EXPECT_FALSE(RiceStreamFits(s.Bytes.data(), cut, s.Pixels, s.BlockSize, s.BytePix)) << cut;
            EXPECT_FALSE(RiceDecode(s.Bytes.data(), cut, s.Pixels, s.BlockSize, s.BytePix, samples.data()))
                << cut;
        }
        EXPECT_FALSE(RiceStreamFits(s.Bytes.data(), s.Bytes.size(), s.Pixels, 0, s.BytePix));
        // More pixels than coded run off the end.
        EXPECT_FALSE(RiceStreamFits(s.Bytes.data(), s.Bytes.size(), 100 * s.Pixels, s.BlockSize, s.BytePix));
    }
}

TEST(RiceTiles, EveryMutantThatFitsIsReadByTheLibraryWithinItsBytes)
{
    TGuardedBytes guarded;
    std::mt19937 random(44);
    int32_t fitting = 0;
    int32_t refused = 0;
    for (const TStream& s : CodedStreams()) {
        for (int32_t round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = s.Bytes;
            const int32_t edits = 1 + static_cast<int32_t>(random() % 4);
            for (int32_t e = 0; e < edits; ++e) {
                const size_t at = random() % bytes.size();
                switch (random() % 4) {
                case 0:
                    bytes[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    bytes[at] = 0;
                    break;
                case 2:
                    bytes[at] = 0xFF;
                    break;
                default:
                    bytes.resize(std::max<size_t>(at, 1));
                    break;
                }
            }
            if (!RiceStreamFits(bytes.data(), bytes.size(), s.Pixels, s.BlockSize, s.BytePix)) {
                ++refused;
                // The decode that stores the samples stops where the walk does.
                std::vector<uint32_t> samples(static_cast<size_t>(s.Pixels));
                EXPECT_FALSE(
                    RiceDecode(bytes.data(), bytes.size(), s.Pixels, s.BlockSize, s.BytePix, samples.data()));
                continue;
            }
            ++fitting;
            EXPECT_EQ(LibraryDecode(guarded.Place(bytes), bytes.size(), s), 0);
            // The samples are the library's, damaged as they may be.
            EXPECT_TRUE(DecodesAsTheLibrary(bytes, guarded.Place(bytes), s));
        }
    }
    EXPECT_GT(fitting, 100);
    EXPECT_GT(refused, 100);
}

// Where the table of the file's first extension lies: its first byte, the
// bytes of a row, its rows and the end of its heap.
struct TTablePlace
{
    long long Data = 0;
    long long RowBytes = 0;
    long long Rows = 0;
    long long End = 0;
};

TTablePlace TableOf(const std::string& path)
{
    TTablePlace place;
    fitsfile* file = nullptr;
    int status = 0;
    long long header = 0;
    fits_open_diskfile(&file, path.c_str(), READONLY, &status);
    fits_movabs_hdu(file, 2, nullptr, &status);
    fits_get_hduaddrll(file, &header, &place.Data, &place.End, &status);
    fits_read_key_lnglng(file, "NAXIS1", &place.RowBytes, nullptr, &status);
    fits_read_key_lnglng(file, "NAXIS2", &place.Rows, nullptr, &status);
    fits_close_file(file, &status);
    EXPECT_EQ(status, 0);
    return place;
}

// The heap of the file's first extension (the tiles' bytes) filled with
// Value: every tile then asks for more bytes than it has.
std::string WithHeapFilled(const std::string& bytes, const TTempFolder& folder, uint8_t value)
{
    const TTablePlace place = TableOf(folder.Write("damaged.fits", bytes));
    std::string damaged = bytes;
    const auto heap = static_cast<size_t>(place.Data + place.RowBytes * place.Rows);
    std::memset(damaged.data() + heap, value, static_cast<size_t>(place.End) - heap);
    return folder.Write("damaged.fits", damaged);
}

// Every tile of the file's first extension (one 32-bit descriptor a row)
// said to take Count bytes.
std::string WithTileBytes(const std::string& bytes, const TTempFolder& folder, uint8_t count)
{
    const TTablePlace place = TableOf(folder.Write("short.fits", bytes));
    std::string damaged = bytes;
    for (long long row = 0; row < place.Rows; ++row) {
        const auto at = static_cast<size_t>(place.Data + row * place.RowBytes);
        damaged.replace(at, 4, std::string{'\0', '\0', '\0', static_cast<char>(count)});
    }
    return folder.Write("short.fits", damaged);
}

TRiceImage::TOpen TilesOpen(const std::string& path, int32_t code = 16)
{
    if (!CFitsioLoad()) return TRiceImage::TOpen::Refused;
    const TCFitsioLibrary& fits = CFitsioLibrary();
    TCFitsioLibrary::TFile* file = nullptr;
    int status = 0;
    int type = 0;
    if (fits.ffdkopn(&file, path.c_str(), TCFitsioLibrary::kReadOnly, &status) != 0)
        return TRiceImage::TOpen::Refused;
    fits.ffmrhd(file, 1, &type, &status);
    TRiceImage rice;
    const TRiceImage::TOpen open =
        status == 0 ? rice.Open(fits, file, path, code) : TRiceImage::TOpen::Refused;
    fits.ffclos(file, &status);
    return open;
}

// A file whose tiles run past their bytes is refused by the one decode; one
// whose tiles are too short to hold their samples is refused before any
// plane is reserved for them.
TEST(RiceTiles, AFileWhoseTilesRunPastTheirBytesIsRefused)
{
    TTempFolder folder;
    ASSERT_EQ(TilesOpen(kRiceFile), TRiceImage::TOpen::Decode);
    TAImage whole;
    ASSERT_EQ(OpenImageFile(kRiceFile, 0, nullptr, whole) & kStatusLoaded, kStatusLoaded);

    const std::string original = platform::test::ReadBytes(kRiceFile);
    // Bits all set: the largest split everywhere, samples stored whole,
    // far more bytes than each tile holds.
    const std::string damaged = WithHeapFilled(original, folder, 0xFF);
    TAImage image;
    image.Resize(3, 2, false);
    EXPECT_EQ(OpenImageFile(damaged, 0, nullptr, image), kStatusNotLoaded);
    EXPECT_TRUE(image.HasSize(3, 2));

    const std::string shortTiles = WithTileBytes(original, folder, 3);
    EXPECT_EQ(TilesOpen(shortTiles), TRiceImage::TOpen::Refused);
    fitstest::TAllocationWatch watch;
    EXPECT_EQ(OpenImageFile(shortTiles, 0, nullptr, image), kStatusNotLoaded);
    EXPECT_TRUE(image.HasSize(3, 2));
    EXPECT_LT(fitstest::TAllocationWatch::Largest, 10000);
}

#ifdef ORVETICA_TEST_FPACK
// A plain image of the cards and big-endian samples, packed by fpack with
// Options in the coding of Coding (Rice tiles by default); the packed file's
// bytes.
std::string Fpacked(const TTempFolder& folder, const std::vector<std::string>& cards, const std::string& data,
                    const std::string& options, const std::string& coding = "-r")
{
    const std::string plain = folder.Write("plain.fits", fitstest::FitsBytes(cards, data));
    const std::string packed = folder / "plain.fits.fz";
    std::remove(packed.c_str());
    EXPECT_EQ(fitstest::RunCommand(std::string(ORVETICA_TEST_FPACK) + " " + coding + " " + options + " -O " +
                                   fitstest::Quoted(packed) + " " + fitstest::Quoted(plain)),
              0);
    return platform::test::ReadBytes(packed);
}

// The bytes with cards of the first extension's header set: a card of the
// same keyword is replaced, another takes the place of END, which moves one
// card on.
std::string WithCards(std::string bytes, const std::vector<std::string>& cards)
{
    const std::string end = std::string("END").append(fitstest::kCard - 3, ' ');
    for (const std::string& card : cards) {
        const std::string key = (card.substr(0, card.find_first_of(" =")) + "        ").substr(0, 8);
        size_t at = fitstest::kBlock;
        while (at + fitstest::kCard <= bytes.size() && bytes.compare(at, 8, key) != 0 &&
               bytes.compare(at, fitstest::kCard, end) != 0)
            at += fitstest::kCard;
        EXPECT_LT(at + fitstest::kCard, bytes.size()) << card;
        const bool atEnd = bytes.compare(at, fitstest::kCard, end) == 0;
        bytes.replace(at, fitstest::kCard,
                      (card + std::string(fitstest::kCard, ' ')).substr(0, fitstest::kCard));
        if (!atEnd) continue;
        EXPECT_NE((at + fitstest::kCard) % fitstest::kBlock, 0u) << "no room for " << card;
        bytes.replace(at + fitstest::kCard, fitstest::kCard, end);
    }
    return bytes;
}

std::string StringCard(const std::string& keyword, const std::string& value)
{
    return (keyword + "        ").substr(0, 8) + "= '" + value + "'";
}

// Width x Height samples of BITPIX Bitpix, big-endian: a ramp with a step
// of Step from From, wrapping within 1000 values.
std::string Ramp(int bitpix, int width, int height, double from, double step)
{
    std::vector<double> values;
    for (int i = 0; i < width * height; ++i)
        values.push_back(bitpix < 0 ? from + std::fmod(step * i, 1000.0) + (i * 7919 % 1000) / 997.0
                                    : from + std::fmod(std::floor(step * i), 1000.0));
    switch (bitpix) {
    case 16:
        return fitstest::BigEndian<int16_t>(values);
    case 32:
        return fitstest::BigEndian<int32_t>(values);
    case -64:
        return fitstest::BigEndian<double>(values);
    default:
        return fitstest::BigEndian<float>(values);
    }
}

uint32_t BigEndianAt32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// A gate that lets image storage of up to Limit floats through and keeps the
// largest asked for.
struct TAllocationLimit
{
    static constexpr int64_t kLimit = 4 << 20;
    // What the image a test starts from takes.
    static constexpr int64_t kSmall = 4096;
    static inline int64_t Largest = 0;
    TAllocationLimit()
    {
        Largest = 0;
        TBWImage::SetAllocationGate([](int64_t floats) {
            Largest = std::max(Largest, floats);
            return floats <= kLimit;
        });
    }
    ~TAllocationLimit() { TBWImage::SetAllocationGate(nullptr); }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;
};

// The load status of the file, and whether the image kept its size.
int32_t OpenStatus(const std::string& path, bool& keptSize)
{
    TAImage image;
    image.Resize(3, 2, false);
    int32_t status = -1;
    EXPECT_NO_THROW(status = OpenImageFile(path, 0, nullptr, image)) << path;
    keptSize = image.HasSize(3, 2);
    return status;
}

// Opens as CFITSIO reads it.
void ExpectOpensAsCfitsio(const std::string& path, const std::string& what)
{
    TAImage image;
    ASSERT_EQ(OpenImageFile(path, 0, nullptr, image) & kStatusLoaded, kStatusLoaded) << what;
    const fitstest::TCfitsioImage peer = fitstest::CfitsioRead(path, 2);
    ASSERT_EQ(peer.status, 0) << what;
    EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*image.Main), peer.Plane(1))) << what;
}

// ZBITPIX changed after packing, or cards that make the library take the
// tiles for floats stored as they are: the library would convert the tiles'
// integers as wider floats, reading past the samples it decoded (or turn
// 32-bit integers into floats of 1e18). Such files are refused before any
// tile reaches the library; the tiles as packed still open.
TEST(RiceTiles, TilesThatCannotHoldTheSamplesOfZbitpixAreRefused)
{
    TTempFolder folder;
    const std::string rows16 =
        Fpacked(folder, fitstest::ImageCards(16, {20, 20}), Ramp(16, 20, 20, -300, 37), "");
    const std::string tiles16 =
        Fpacked(folder, fitstest::ImageCards(16, {32, 32}), Ramp(16, 32, 32, -300, 37), "-t 16,16");
    const std::string rows32 =
        Fpacked(folder, fitstest::ImageCards(32, {20, 20}), Ramp(32, 20, 20, -70000, 7001), "");
    const std::string floats =
        Fpacked(folder, fitstest::ImageCards(-32, {20, 20}), Ramp(-32, 20, 20, -300, 37), "");
    ASSERT_NE(floats.find("'ZSCALE  '"), std::string::npos);
    ASSERT_NE(floats.find("'GZIP_COMPRESSED_DATA'"), std::string::npos);

    struct Case
    {
        const char* what;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"16-bit rows", rows16, true},
        {"quantised floats", floats, true},
        {"16-bit samples of a 32-bit image", WithCards(rows16, {IntCard("ZBITPIX", 32)}), true},
        {"16-bit rows said to be -64", WithCards(rows16, {IntCard("ZBITPIX", -64)}), false},
        {"16-bit tiles of 16 x 16 said to be -32", WithCards(tiles16, {IntCard("ZBITPIX", -32)}), false},
        {"32-bit rows said to be -32", WithCards(rows32, {IntCard("ZBITPIX", -32)}), false},
        {"32-bit rows said to be -32 with a scale of cards",
         WithCards(rows32, {IntCard("ZBITPIX", -32), "ZSCALE  =                  0.5",
                            "ZZERO   =                  1.0"}),
         false},
        {"16-bit rows said to be 64", WithCards(rows16, {IntCard("ZBITPIX", 64)}), false},
        {"16-bit rows said to be unquantised", WithCards(rows16, {StringCard("ZQUANTIZ", "NONE")}), false},
        {"16-bit rows with a null value said to be unquantised",
         WithCards(rows16, {IntCard("ZBLANK", -999), StringCard("ZQUANTIZ", "NONE")}), false},
        {"quantised floats said to be unquantised", WithCards(floats, {StringCard("ZQUANTIZ", "NONE")}),
         false},
        // Its tiles the library could not quantise are gzipped single floats.
        {"quantised floats said to be -64", WithCards(floats, {IntCard("ZBITPIX", -64)}), false},
        // Read as unzipped floats, each gzipped tile holds more than its 20.
        {"quantised floats whose gzipped tiles are said to be unzipped",
         WithCards(floats, {StringCard("TTYPE4", "UNCOMPRESSED_DATA")}), false},
        {"quantised floats without their scale column", WithCards(floats, {StringCard("TTYPE2", "XSCALE")}),
         false},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write("lying.fits.fz", c.bytes);
        if (c.opens) {
            ExpectOpensAsCfitsio(path, c.what);
            continue;
        }
        bool keptSize = false;
        EXPECT_EQ(OpenStatus(path, keptSize), kStatusNotLoaded) << c.what;
        EXPECT_TRUE(keptSize) << c.what;
    }
}

// The same lies in files of gzipped, HCOMPRESS and PLIO tiles. The library
// takes a gzipped tile's samples to be of the width its size gives: a 16-bit
// tile of an image said to be -32 is read past its buffer, others as
// garbage, or turned into samples of another width; and a tile that
// inflates to fewer samples than its pixels would let a small file claim a
// large image. HCOMPRESS and PLIO tiles hold integers, which the library
// takes for floats stored as they are unless a scale and zero of each tile
// come with them. Every file as packed opens as the library reads it.
TEST(RiceTiles, TilesOfOtherCodingsThatCannotHoldTheSamplesOfZbitpixAreRefused)
{
    TTempFolder folder;
    const auto packed = [&](int bitpix, const std::string& coding, const std::string& options,
                            const std::string& name) {
        const std::string bytes = Fpacked(folder, fitstest::ImageCards(bitpix, {20, 20}),
                                          Ramp(bitpix, 20, 20, bitpix < 0 ? -300 : 0, 37), options, coding);
        EXPECT_NE(bytes.find("'" + name), std::string::npos) << coding;
        return bytes;
    };
    const std::string gzip16 = packed(16, "-g", "", "GZIP_1");
    const std::string gzip2of16 = packed(16, "-g2", "", "GZIP_2");
    const std::string gzip32 = packed(32, "-g", "", "GZIP_1");
    const std::string tiles16 =
        Fpacked(folder, fitstest::ImageCards(16, {32, 32}), Ramp(16, 32, 32, -300, 37), "-t 16,16", "-g");
    const std::string lossless = packed(-32, "-g", "-q 0", "GZIP_1");
    ASSERT_NE(lossless.find("'NONE"), std::string::npos);
    const std::string quantised = packed(-32, "-g", "", "GZIP_1");
    const std::string quantised64 = packed(-64, "-g2", "", "GZIP_2");
    const std::string lossless64 = packed(-64, "-g", "-q 0", "GZIP_1");
    const std::string hcompress16 = packed(16, "-h", "", "HCOMPRESS_1");
    const std::string hcompressFloats = packed(-32, "-h", "", "HCOMPRESS_1");
    const std::string plio16 = packed(16, "-p", "", "PLIO_1");
    for (const std::string* floats : {&quantised, &quantised64, &hcompressFloats})
        ASSERT_NE(floats->find("'ZSCALE  '"), std::string::npos);

    struct Case
    {
        const char* what;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"gzipped 16-bit rows", gzip16, true},
        {"gzipped and shuffled 16-bit rows", gzip2of16, true},
        {"gzipped 32-bit rows", gzip32, true},
        {"gzipped 16-bit tiles", tiles16, true},
        {"gzipped floats as they are", lossless, true},
        {"gzipped doubles as they are", lossless64, true},
        {"gzipped quantised floats", quantised, true},
        {"gzipped quantised doubles", quantised64, true},
        {"HCOMPRESS 16-bit rows", hcompress16, true},
        {"HCOMPRESS quantised floats", hcompressFloats, true},
        // Quantised tiles make doubles as well as floats.
        {"HCOMPRESS quantised floats said to be -64", WithCards(hcompressFloats, {IntCard("ZBITPIX", -64)}),
         true},
        {"PLIO 16-bit rows", plio16, true},
        {"gzipped 16-bit rows said to be -32", WithCards(gzip16, {IntCard("ZBITPIX", -32)}), false},
        {"gzipped 16-bit tiles said to be -32", WithCards(tiles16, {IntCard("ZBITPIX", -32)}), false},
        {"gzipped 16-bit rows said to be -64", WithCards(gzip16, {IntCard("ZBITPIX", -64)}), false},
        {"gzipped and shuffled 16-bit rows said to be -64", WithCards(gzip2of16, {IntCard("ZBITPIX", -64)}),
         false},
        {"gzipped 16-bit rows said to be 32", WithCards(gzip16, {IntCard("ZBITPIX", 32)}), false},
        {"gzipped 16-bit rows said to be 8", WithCards(gzip16, {IntCard("ZBITPIX", 8)}), false},
        {"gzipped 32-bit rows said to be -64", WithCards(gzip32, {IntCard("ZBITPIX", -64)}), false},
        {"gzipped floats as they are said to be -64", WithCards(lossless, {IntCard("ZBITPIX", -64)}), false},
        {"gzipped floats as they are said to be 16", WithCards(lossless, {IntCard("ZBITPIX", 16)}), false},
        {"gzipped doubles as they are said to be -32", WithCards(lossless64, {IntCard("ZBITPIX", -32)}),
         false},
        {"gzipped quantised doubles said to be unquantised",
         WithCards(quantised64, {StringCard("ZQUANTIZ", "NONE")}), false},
        {"gzipped 16-bit rows said to be 30000 pixels wide",
         WithCards(gzip16, {IntCard("ZNAXIS1", 30000), IntCard("ZTILE1", 30000)}), false},
        {"HCOMPRESS 16-bit rows said to be -32", WithCards(hcompress16, {IntCard("ZBITPIX", -32)}), false},
        {"HCOMPRESS 16-bit rows said to be -64", WithCards(hcompress16, {IntCard("ZBITPIX", -64)}), false},
        {"HCOMPRESS quantised floats said to be unquantised",
         WithCards(hcompressFloats, {StringCard("ZQUANTIZ", "NONE")}), false},
        {"PLIO 16-bit rows said to be -32", WithCards(plio16, {IntCard("ZBITPIX", -32)}), false},
        {"PLIO 16-bit rows said to be -64", WithCards(plio16, {IntCard("ZBITPIX", -64)}), false},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write("lying.fits.fz", c.bytes);
        if (c.opens) {
            ExpectOpensAsCfitsio(path, c.what);
            continue;
        }
        // Refused before a plane is reserved for the image.
        TAllocationLimit limit;
        bool keptSize = false;
        EXPECT_EQ(OpenStatus(path, keptSize), kStatusNotLoaded) << c.what;
        EXPECT_TRUE(keptSize) << c.what;
        EXPECT_LT(TAllocationLimit::Largest, TAllocationLimit::kSmall) << c.what;
    }
}

// Blocks of more than the convention's 32 pixels let a few bytes stand for
// any number of pixels: one tile of 30000 x 30000 whose single block of
// 2^31 - 1 pixels is all the same value takes 3 bytes. Such a file, and one
// whose tile is too short for the pixels it claims in blocks of 32, is
// refused before any plane is reserved for it.
TEST(RiceTiles, TilesClaimingMorePixelsThanTheirBytesAreRefusedWithoutAPlane)
{
    TTempFolder folder;
    const std::string flat =
        Fpacked(folder, fitstest::ImageCards(16, {20, 20}),
                fitstest::BigEndian<int16_t>(std::vector<double>(400, 1234)), "-t 20,20");
    const std::vector<std::string> huge = {IntCard("ZNAXIS1", 30000), IntCard("ZNAXIS2", 30000),
                                           IntCard("ZTILE1", 30000), IntCard("ZTILE2", 30000)};
    const auto withBlocks = [&](long long blockSize) {
        std::vector<std::string> cards = huge;
        cards.push_back(IntCard("ZVAL1", blockSize));
        return WithCards(flat, cards);
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"blocks of 2^31 - 1", withBlocks(INT32_MAX)},
        {"blocks of 64", withBlocks(64)},
        {"blocks of 32", withBlocks(32)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.bytes.size(), 8640u) << c.what;
        const std::string path = folder.Write("huge.fits.fz", c.bytes);
        TAllocationLimit limit;
        bool keptSize = false;
        EXPECT_EQ(OpenStatus(path, keptSize), kStatusNotLoaded) << c.what;
        EXPECT_TRUE(keptSize) << c.what;
        EXPECT_LT(TAllocationLimit::Largest, TAllocationLimit::kSmall) << c.what;
    }
    ExpectOpensAsCfitsio(folder.Write("flat.fits.fz", flat), "the flat tile");
}

// A file whose planes would take far more memory than the file proves its
// tiles whole before the planes are reserved: a flat image packs into a few
// bytes a row, and with one row damaged it is refused without a plane.
TEST(RiceTiles, AFileFarSmallerThanItsPlanesIsProvenBeforeThePlanesAreReserved)
{
    TTempFolder folder;
    const std::string flat = Fpacked(folder, fitstest::ImageCards(16, {1024, 1024}),
                                     fitstest::BigEndian<int16_t>(std::vector<double>(1024 * 1024, -77)), "");
    const std::string path = folder.Write("flat.fits.fz", flat);
    ASSERT_LT(static_cast<int64_t>(flat.size()) * 8, int64_t{4} << 20);
    {
        TAllocationLimit limit;
        ExpectOpensAsCfitsio(path, "flat");
    }
    ASSERT_EQ(TilesOpen(path), TRiceImage::TOpen::Decode);

    // The last row's first split all ones: its samples stored as they are,
    // far more than its bytes.
    const TTablePlace place = TableOf(path);
    const auto row = static_cast<size_t>(place.Data + (place.Rows - 1) * place.RowBytes);
    const auto offset = static_cast<size_t>(BigEndianAt32(flat, row + 4));
    std::string damaged = flat;
    damaged[static_cast<size_t>(place.Data + place.RowBytes * place.Rows) + offset + 2] = '\xFF';
    const std::string damagedPath = folder.Write("damaged.fits.fz", damaged);
    EXPECT_EQ(TilesOpen(damagedPath), TRiceImage::TOpen::Refused);
    TAllocationLimit limit;
    bool keptSize = false;
    EXPECT_EQ(OpenStatus(damagedPath, keptSize), kStatusNotLoaded);
    EXPECT_TRUE(keptSize);
    EXPECT_LT(TAllocationLimit::Largest, TAllocationLimit::kSmall);
}

#ifdef ORVETICA_TEST_FUNPACK
// Null pixels (BLANK, or ZBLANK, which the library's decoder is left to)
// come out of a Rice-coded integer image as the plain file funpack makes of
// it gives them, and as CFITSIO reads them: their stored value, scaled.
TEST(RiceTiles, NullPixelsOpenAsInThePlainFile)
{
    TTempFolder folder;
    std::vector<double> values;
    for (int i = 0; i < 400; ++i)
        values.push_back(i % 7 == 3 ? -999 : i * 37 % 1000 - 300);
    const std::string data = fitstest::BigEndian<int16_t>(values);
    std::vector<std::string> cards = fitstest::ImageCards(16, {20, 20});
    cards.push_back(IntCard("BLANK", -999));
    const std::string blank = Fpacked(folder, cards, data, "");
    cards.push_back(IntCard("BZERO", 32768));
    const std::string shifted = Fpacked(folder, cards, data, "");
    ASSERT_NE(blank.find("BLANK   ="), std::string::npos);
    const std::string zblank = WithCards(blank, {IntCard("ZBLANK", -999)});
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"BLANK", blank}, {"BLANK and BZERO", shifted}, {"ZBLANK", zblank}};
    for (const Case& c : cases) {
        const std::string packed = folder.Write("nulls.fits.fz", c.bytes);
        const std::string plain = folder / "nulls.fits";
        std::remove(plain.c_str());
        ASSERT_EQ(fitstest::RunCommand(std::string(ORVETICA_TEST_FUNPACK) + " -O " + fitstest::Quoted(plain) +
                                       " " + fitstest::Quoted(packed)),
                  0)
            << c.what;
        TAImage fromPacked;
        TAImage fromPlain;
        ASSERT_EQ(OpenImageFile(packed, 0, nullptr, fromPacked) & kStatusLoaded, kStatusLoaded) << c.what;
        ASSERT_EQ(OpenImageFile(plain, 0, nullptr, fromPlain) & kStatusLoaded, kStatusLoaded) << c.what;
        EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*fromPacked.Main),
                                       fitstest::PlaneValues(*fromPlain.Main)))
            << c.what;
        EXPECT_EQ(fromPacked.Main->Data[3], fromPlain.Main->Data[3]) << c.what;
        ExpectOpensAsCfitsio(packed, c.what);
    }
}
#endif

// An image of whole numbers in Lo..Hi: runs of one value (blocks of zero
// differences), runs of the two ends (samples stored as they are) and noise.
void FillPattern(TAImage& image, int32_t width, int32_t height, bool colour, float lo, float hi,
                 uint32_t seed)
{
    image.Resize(width, height, colour);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(lo, hi);
    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        if (plane == nullptr) continue;
        for (int64_t i = 0; i < plane->Count; ++i) {
            const int64_t run = i / 70 % 3;
            plane->Data[i] = run == 0   ? lo
                             : run == 1 ? (random() % 2 == 0 ? lo : hi)
                                        : std::nearbyint(noise(random));
        }
    }
}

// Rice tiles that fpack writes, of every shape and sample size, open with the
// samples CFITSIO reads from them, scaled alike (BZERO 32768 for unsigned
// 16-bit samples), in every plane of a colour image.
TEST(RiceTiles, FpackTilesOfEveryShapeOpenAsCfitsioReadsThem)
{
    TTempFolder folder;
    struct Case
    {
        const char* what;
        float lo;
        float hi;
        bool colour;
        const char* tiles;
    };
    const Case cases[] = {
        {"8-bit rows", 0, 255, false, ""},
        {"16-bit tiles of 7 x 5", -3000, 3000, false, "-t 7,5"},
        {"unsigned 16-bit in one tile", 0, 65535, false, "-t 61,37"},
        {"32-bit columns", -1e6f, 1e6f, false, "-t 1,37"},
        {"32-bit tiles wider than the image", -70000, 70000, false, "-t 100,3"},
        {"a colour image of 16 x 16 tiles", 0, 40000, true, "-t 16,16"},
    };
    uint32_t seed = 5;
    for (const Case& c : cases) {
        TAImage original;
        FillPattern(original, 61, 37, c.colour, c.lo, c.hi, seed++);
        const std::string plain = folder / "pattern.fits";
        const std::string packed = folder / "pattern.fits.fz";
        std::remove(plain.c_str());
        std::remove(packed.c_str());
        ASSERT_TRUE(original.SaveToFits(plain, false)) << c.what;
        ASSERT_EQ(fitstest::RunCommand(std::string(ORVETICA_TEST_FPACK) + " -r " + c.tiles + " -O " +
                                       fitstest::Quoted(packed) + " " + fitstest::Quoted(plain)),
                  0)
            << c.what;
        TAImage image;
        FitsLoadImage(image, packed, 0, false);
        ASSERT_EQ(image.LoadStatus, 130) << c.what;
        const fitstest::TCfitsioImage peer = fitstest::CfitsioRead(packed, 2);
        ASSERT_EQ(peer.status, 0) << c.what;
        if (c.colour) {
            EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*image.Red), peer.Plane(1))) << c.what;
            EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*image.Blue), peer.Plane(3))) << c.what;
        }
        EXPECT_TRUE(fitstest::SameBits(fitstest::PlaneValues(*image.Main), peer.Plane(c.colour ? 2 : 1)))
            << c.what;
        EXPECT_TRUE(
            fitstest::SameBits(fitstest::PlaneValues(*image.Main), fitstest::PlaneValues(*original.Main)))
            << c.what;
    }
}
#endif

#endif

} // namespace
} // namespace ov::ricetilestest
