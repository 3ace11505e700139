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

TRiceImage::TOpen TilesOpen(const std::string& path)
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
        status == 0 ? rice.Open(fits, file, path, true) : TRiceImage::TOpen::Refused;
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
