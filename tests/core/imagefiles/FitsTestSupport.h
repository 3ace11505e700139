#pragma once

// What the FITS reader and writer tests share: FITS files built in memory,
// the published test files, CFITSIO as the reference reader, and the
// command-line peers (fpack, funpack, fitsverify) when installed.

#include "base/image/TAImage.h"
#include "core/base/fits/FitsTestFiles.h"
#include "core/platform/TempFolder.h"
#include "imagefiles/FitsFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

namespace ov::fitstest {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using Floats = std::vector<float>;

// Big-endian bytes of each value as a sample of type T.
template <typename T> std::string BigEndian(const std::vector<double>& values)
{
    std::string bytes;
    for (const double v : values) {
        const T sample = static_cast<T>(v);
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &sample, sizeof(T));
        for (size_t i = sizeof(T); i-- > 0;)
            bytes += static_cast<char>(raw[i]);
    }
    return bytes;
}

// Unsigned 64-bit values as a FITS file stores them (BZERO 2^63): each with
// its top bit turned (the value - 2^63 as a signed integer), big-endian.
inline std::string StoredUnsigned64(const std::vector<uint64_t>& values)
{
    std::string bytes;
    for (const uint64_t v : values) {
        const uint64_t stored = v ^ (uint64_t{1} << 63);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>((stored >> shift) & 0xFF);
    }
    return bytes;
}

// A primary header of the cards (END added) and the data unit, padded.
inline std::string FitsBytes(std::vector<std::string> cards, const std::string& data)
{
    cards.emplace_back("END");
    std::string bytes = HeaderBytes(cards) + data;
    bytes.append((kBlock - bytes.size() % kBlock) % kBlock, '\0');
    return bytes;
}

// The structural cards of an image.
inline std::vector<std::string> ImageCards(int bitpix, std::vector<long long> axes)
{
    std::vector<std::string> cards = {"SIMPLE  =                    T", IntCard("BITPIX", bitpix),
                                      IntCard("NAXIS", static_cast<long long>(axes.size()))};
    for (size_t i = 0; i < axes.size(); ++i)
        cards.push_back(IntCard("NAXIS" + std::to_string(i + 1), axes[i]));
    return cards;
}

inline Floats PlaneValues(const TBWImage& plane)
{
    return Floats(plane.Data, plane.Data + plane.Count);
}

// Same floats bit for bit (NaN included).
inline bool SameBits(const Floats& a, const Floats& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// A fresh image loaded from the file.
struct TLoad
{
    TAImage image;
    int32_t Status() const { return image.LoadStatus; }
};

inline void Load(TLoad& load, const std::string& path, int32_t imageIndex = 0, bool allowUnsigned = false)
{
    FitsLoadImage(load.image, path, imageIndex, allowUnsigned);
}

// Lets every allocation of image storage through while it lives and keeps
// the largest, in floats.
struct TAllocationWatch
{
    static inline int64_t Largest = 0;
    TAllocationWatch()
    {
        Largest = 0;
        TBWImage::SetAllocationGate([](int64_t floats) {
            Largest = std::max(Largest, floats);
            return true;
        });
    }
    ~TAllocationWatch() { TBWImage::SetAllocationGate(nullptr); }
    TAllocationWatch(const TAllocationWatch&) = delete;
    TAllocationWatch& operator=(const TAllocationWatch&) = delete;
};

// Runs a command line; its exit code (-1 when it could not run).
inline int RunCommand(const std::string& command)
{
    const int rc = std::system(command.c_str());
    return rc == -1 || !WIFEXITED(rc) ? -1 : WEXITSTATUS(rc);
}

inline std::string Quoted(const std::string& path)
{
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#ifdef ORVETICA_TEST_FITSVERIFY
// The one-line verdict of fitsverify on the file.
inline std::string FitsVerify(const std::string& path)
{
    const std::string out = path + ".verify";
    RunCommand(std::string(ORVETICA_TEST_FITSVERIFY) + " -q " + Quoted(path) + " > " + Quoted(out) + " 2>&1");
    std::string text = ReadBytes(out);
    std::remove(out.c_str());
    return text;
}

// No errors and, unless the header came from elsewhere (whose cards may
// repeat a keyword, for instance), no warnings either.
inline void ExpectVerified(const std::string& path, bool warningsAllowed = false)
{
    const std::string verdict = FitsVerify(path);
    EXPECT_TRUE(verdict.starts_with("verification OK") ||
                (warningsAllowed && verdict.find(" warnings and 0 errors") != std::string::npos))
        << verdict;
}
#endif

#ifdef ORVETICA_TEST_CFITSIO
// One image HDU as CFITSIO reads it.
struct TCfitsioImage
{
    int status = 0;
    int naxis = 0;
    long axes[3] = {0, 0, 1};
    int equivType = 0;
    // Planes one after the other, as floats (fits_read_pix, TFLOAT).
    Floats pixels;

    Floats Plane(long plane) const
    {
        const size_t n = static_cast<size_t>(axes[0] * axes[1]);
        return Floats(pixels.begin() + static_cast<ptrdiff_t>(n * (plane - 1)),
                      pixels.begin() + static_cast<ptrdiff_t>(n * plane));
    }
};

// HDU number Hdu (1 the primary) of the file.
inline TCfitsioImage CfitsioRead(const std::string& path, int hdu)
{
    TCfitsioImage r;
    fitsfile* f = nullptr;
    fits_open_diskfile(&f, path.c_str(), READONLY, &r.status);
    int type = 0;
    fits_movabs_hdu(f, hdu, &type, &r.status);
    fits_get_img_dim(f, &r.naxis, &r.status);
    fits_get_img_size(f, 3, r.axes, &r.status);
    fits_get_img_equivtype(f, &r.equivType, &r.status);
    if (r.status == 0) {
        const long planes = r.naxis >= 3 ? r.axes[2] : 1;
        r.pixels.resize(static_cast<size_t>(r.axes[0] * r.axes[1] * planes));
        long first[3] = {1, 1, 1};
        int anyNull = 0;
        fits_read_pix(f, TFLOAT, first, static_cast<LONGLONG>(r.pixels.size()), nullptr, r.pixels.data(),
                      &anyNull, &r.status);
    }
    int closeStatus = 0;
    if (f) fits_close_file(f, &closeStatus);
    return r;
}

// A tile-compressed copy (GZIP, lossless) of the plain image that Cards and
// Data describe, written to Path: BITPIX and the axes as the cards give them,
// the samples as Data stores them (big-endian), and every other card as it
// stands, even one the library would refuse or apply itself as it writes
// (BZERO, BSCALE): those are written under a keyword of their own and renamed
// in the file afterwards. The library's status (it compresses no 64-bit
// integers so).
inline int WriteCompressedCopy(const std::string& path, const std::vector<std::string>& cards,
                               const std::string& data)
{
    int bitpix = 0;
    std::vector<long> axes;
    std::vector<std::string> others;
    for (const std::string& card : cards) {
        const std::string key = card.substr(0, card.find_first_of(" =", 0));
        if (key == "BITPIX")
            bitpix = std::stoi(card.substr(10));
        else if (key.starts_with("NAXIS") && key.size() > 5)
            axes.push_back(std::stol(card.substr(10)));
        else if (key != "SIMPLE" && key != "NAXIS")
            others.push_back(card);
    }
    const size_t sampleBytes = static_cast<size_t>(std::abs(bitpix) / 8);
    std::string native = data;
    for (size_t i = 0; i + sampleBytes <= native.size(); i += sampleBytes)
        std::reverse(native.begin() + static_cast<ptrdiff_t>(i),
                     native.begin() + static_cast<ptrdiff_t>(i + sampleBytes));
    const int type = bitpix == 8     ? TBYTE
                     : bitpix == 16  ? TSHORT
                     : bitpix == 32  ? TINT
                     : bitpix == 64  ? TLONGLONG
                     : bitpix == -32 ? TFLOAT
                                     : TDOUBLE;
    std::remove(path.c_str());
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_set_compression_type(f, GZIP_1, &status);
    if (bitpix < 0) fits_set_quantize_level(f, 0.0f, &status);
    fits_create_img(f, bitpix, static_cast<int>(axes.size()), axes.data(), &status);
    for (const std::string& card : others)
        fits_write_record(f, ("_" + card.substr(1)).c_str(), &status);
    long first[3] = {1, 1, 1};
    fits_write_pix(f, type, first, static_cast<LONGLONG>(native.size() / std::max<size_t>(sampleBytes, 1)),
                   native.data(), &status);
    int closeStatus = 0;
    if (f != nullptr) fits_close_file(f, &closeStatus);
    if (status != 0 || closeStatus != 0) return status != 0 ? status : closeStatus;
    std::string bytes = ReadBytes(path);
    for (const std::string& card : others) {
        const std::string renamed = ("_" + card.substr(1) + std::string(8, ' ')).substr(0, 8);
        for (size_t at = 0; at + kCard <= bytes.size(); at += kCard) {
            if (bytes.compare(at, 8, renamed) != 0) continue;
            bytes[at] = card[0];
            break;
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return 0;
}
#endif

} // namespace ov::fitstest
