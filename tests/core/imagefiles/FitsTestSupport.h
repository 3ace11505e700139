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
#endif

} // namespace ov::fitstest
