// wcslib as the reference reader of world coordinates: the solutions read from
// published headers (Spitzer, HST, PTF, ImageJ and astropy files) and from the
// headers written here must map pixels to the same sky positions.

#include "base/fits/TFitsStrings.h"
#include "base/wcs/TWcsSolution.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_WCSLIB

#include <wcs.h>
#include <wcshdr.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

using testing::AddModerateSip;
using testing::CardStream;
using testing::FixtureCards;
using testing::HeaderOfCards;
using testing::HeaderWith;
using testing::LinearSolution;
using testing::NumberCard;
using testing::SkyDistanceDeg;

// The primary world-coordinate description of a header, parsed by wcslib.
class TWcslibSolution
{
public:
    explicit TWcslibSolution(const std::string& cards)
    {
        std::string text = cards;
        int rejected = 0;
        const int status =
            wcspih(text.data(), static_cast<int>(text.size() / 80), WCSHDR_all, 0, &rejected, &count_, &all_);
        EXPECT_EQ(status, 0);
        for (int i = 0; i < count_; ++i)
            if (all_[i].alt[0] == ' ') wcs_ = &all_[i];
        if (wcs_ == nullptr) {
            ADD_FAILURE() << "wcslib found no primary description";
            return;
        }
        EXPECT_EQ(wcsset(wcs_), 0);
    }

    ~TWcslibSolution() { wcsvfree(&count_, &all_); }

    TWcslibSolution(const TWcslibSolution&) = delete;
    TWcslibSolution& operator=(const TWcslibSolution&) = delete;

    bool Valid() const { return wcs_ != nullptr; }

    // RA and Dec in degrees of the 0-based pixel.
    void PixelToSky(double x, double y, double& ra, double& dec)
    {
        const double pixel[2] = {x + 1.0, y + 1.0};
        double image[2], phi = 0.0, theta = 0.0, world[2];
        int stat = 0;
        EXPECT_EQ(wcsp2s(wcs_, 1, 2, pixel, image, &phi, &theta, world, &stat), 0);
        ra = world[0];
        dec = world[1];
    }

private:
    int count_ = 0;
    wcsprm* all_ = nullptr;
    wcsprm* wcs_ = nullptr;
};

// Compares the two on a Steps x Steps grid over a Width x Height image: sky
// positions within 1e-8 deg, and our SkyToPixel of wcslib's sky positions
// within 1e-3 pixels.
void ExpectSameSky(const TWcsSolution& ours, TWcslibSolution& peer, int32_t width, int32_t height,
                   const std::string& name)
{
    ASSERT_TRUE(peer.Valid()) << name;
    constexpr int32_t kSteps = 20;
    double worstSky = 0.0;
    double worstPixel = 0.0;
    for (int32_t i = 0; i < kSteps; ++i)
        for (int32_t j = 0; j < kSteps; ++j) {
            const double x = j * (width - 1.0) / (kSteps - 1);
            const double y = i * (height - 1.0) / (kSteps - 1);
            double ra = 0.0, dec = 0.0, peerRa = 0.0, peerDec = 0.0, px = 0.0, py = 0.0;
            ours.PixelToSkyDeg(x, y, ra, dec);
            peer.PixelToSky(x, y, peerRa, peerDec);
            worstSky = std::fmax(worstSky, SkyDistanceDeg(ra, dec, peerRa, peerDec));
            EXPECT_TRUE(ours.SkyToPixelDeg(peerRa, peerDec, px, py)) << name << " at " << x << ", " << y;
            worstPixel = std::fmax(worstPixel, std::hypot(px - x, py - y));
        }
    EXPECT_LT(worstSky, 1e-8) << name;
    EXPECT_LT(worstPixel, 1e-3) << name;
}

struct TFixture
{
    std::string file;
    int32_t width, height; // the image the solution belongs to
    bool sip;
    bool order4;
};

const std::vector<TFixture> kFixtures = {
    {"irac_sip.hdr", 256, 256, true, false},     {"siponly.hdr", 2048, 4096, true, true},
    {"hst_sip.hdr", 4096, 2048, true, true},     {"j94f05bgq_flt_sci1.hdr", 4096, 2048, true, true},
    {"sip.hdr", 256, 256, true, false},          {"sip-wcs.hdr", 100, 50, true, false},
    {"1904-66_TAN.hdr", 192, 192, false, false},
};

TEST(WcsWcslibPeer, PublishedHeadersMapAlike)
{
    for (const TFixture& f : kFixtures) {
        const std::vector<std::string> cards = FixtureCards(f.file);
        TWcsSolution ours;
        ours.InitDefault(f.width, f.height);
        ASSERT_TRUE(ours.ReadFromHeader(HeaderOfCards(cards))) << f.file;
        EXPECT_EQ(ours.HasSip, f.sip) << f.file;
        EXPECT_EQ(ours.HasOrder4(), f.order4) << f.file;
        TWcslibSolution peer(CardStream(HeaderOfCards(cards)));
        ExpectSameSky(ours, peer, f.width, f.height, f.file);
    }
}

TEST(WcsWcslibPeer, PCMatrixHeadersAreNotReadAsOneDegreePerPixel)
{
    // Both keep CDELT1 = CDELT2 = 1 beside a PCi_j matrix of the real scale.
    for (const char* file : {"sip.hdr", "sip-wcs.hdr"}) {
        TWcsSolution w;
        w.InitDefault(10, 10);
        ASSERT_TRUE(w.ReadFromHeader(HeaderOfCards(FixtureCards(file)))) << file;
        const double scale = std::sqrt(std::fabs(w.CD11 * w.CD22 - w.CD12 * w.CD21)) / testing::kRad * 3600.0;
        EXPECT_GT(scale, 0.5) << file;
        EXPECT_LT(scale, 2.0) << file << ": arcseconds per pixel";
    }
}

TEST(WcsWcslibPeer, HeadersWeWriteMapAlike)
{
    // Read, changed and written over the original header: wcslib reads the
    // same solution, even where the original held a PC matrix.
    struct Case
    {
        std::string file;
        int32_t width, height;
    };
    for (const Case& c : {Case{"sip.hdr", 256, 256}, Case{"sip-wcs.hdr", 100, 50},
                          Case{"hst_sip.hdr", 4096, 2048}, Case{"irac_sip.hdr", 256, 256}}) {
        TFitsStrings h = HeaderOfCards(FixtureCards(c.file));
        TWcsSolution w;
        w.InitDefault(c.width, c.height);
        ASSERT_TRUE(w.ReadFromHeader(h)) << c.file;
        w.Flip(c.width, c.height, false);
        w.Rotate(c.width, c.height, c.width - 1, c.height - 1, 0.0, -1.0);
        w.WriteToHeader(h);
        TWcsSolution back;
        back.InitDefault(c.width, c.height);
        ASSERT_TRUE(back.ReadFromHeader(h)) << c.file;
        TWcslibSolution peer(CardStream(h));
        ExpectSameSky(back, peer, c.width, c.height, c.file + " written");
    }

    // Solutions made here, with and without SIP, both parities, all turns.
    for (bool sip : {false, true})
        for (double parity : {-1.0, 1.0})
            for (double rotation : {-150.0, -20.0, 0.0, 90.0, 135.0}) {
                TWcsSolution w = LinearSolution(2.5, -33.0, 999.5, 749.5, 1.3, rotation);
                w.CD11 *= parity;
                w.CD21 *= parity;
                w.UpdateDerived();
                if (sip) AddModerateSip(w, rotation > 0.0);
                TFitsStrings h = HeaderWith({});
                w.WriteToHeader(h);
                const std::string name = "sip " + std::to_string(sip) + " parity " + std::to_string(parity) +
                                         " rotation " + std::to_string(rotation);
                TWcslibSolution peer(CardStream(h));
                ExpectSameSky(w, peer, 2000, 1500, name);
                if (sip) continue;
                // Without the CD cards, wcslib reads CDELT and CROTA2.
                for (const char* key : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"})
                    h.DeleteKey(key);
                TWcslibSolution rotated(CardStream(h));
                ExpectSameSky(w, rotated, 2000, 1500, name + " from CROTA2");
            }
}

TEST(WcsWcslibPeer, IncompleteStandardMatricesReadAlike)
{
    const std::vector<std::string> reference = {"CTYPE1  = 'RA---TAN'",       "CTYPE2  = 'DEC--TAN'",
                                                NumberCard("CRPIX1", 60.5),   NumberCard("CRPIX2", 30.0),
                                                NumberCard("CRVAL1", 150.25), NumberCard("CRVAL2", 2.5)};
    const std::vector<std::vector<std::string>> matrices = {
        {NumberCard("CD1_1", -2.8e-4), NumberCard("CD2_2", 2.8e-4)},
        {NumberCard("CD1_2", 2.8e-4), NumberCard("CD2_1", 2.8e-4)},
        {NumberCard("CD1_1", -2.8e-4), NumberCard("CD1_2", 3e-5), NumberCard("CD2_2", 2.8e-4)},
        {NumberCard("PC1_2", 0.1), NumberCard("CDELT1", -2.8e-4), NumberCard("CDELT2", 2.8e-4)},
        {NumberCard("PC1_1", -2.8e-4), NumberCard("PC2_2", 2.8e-4), NumberCard("PC2_1", 1e-5)},
        {NumberCard("PC1_1", 0.9), NumberCard("CDELT1", -2.8e-4), NumberCard("CDELT2", 2.8e-4),
         NumberCard("CROTA2", 30.0)},
    };
    for (size_t m = 0; m < matrices.size(); ++m) {
        TFitsStrings h = HeaderWith({});
        for (const std::string& card : reference)
            h.AddCard(card);
        for (const std::string& card : matrices[m])
            h.AddCard(card);
        TWcsSolution w;
        w.InitDefault(100, 80);
        ASSERT_TRUE(w.ReadFromHeader(h)) << m;
        TWcslibSolution peer(CardStream(h));
        ExpectSameSky(w, peer, 120, 60, "matrix " + std::to_string(m));
    }
}

} // namespace
} // namespace ov

#else

TEST(WcsWcslibPeer, NeedsWcslib)
{
    GTEST_SKIP() << "wcslib is not installed";
}

#endif
