#pragma once

// wcslib as the reference reader of world coordinates in the tests: the
// primary description of a header's cards, and its pixel-to-sky map.

#ifdef ORVETICA_TEST_WCSLIB

#include <gtest/gtest.h>

#include <wcs.h>
#include <wcshdr.h>

#include <string>

namespace ov::test {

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

    // The 0-based pixel of RA and Dec in degrees (SIP inverted by wcslib).
    void SkyToPixel(double ra, double dec, double& x, double& y)
    {
        const double world[2] = {ra, dec};
        double pixel[2], image[2], phi = 0.0, theta = 0.0;
        int stat = 0;
        EXPECT_EQ(wcss2p(wcs_, 1, 2, world, &phi, &theta, image, pixel, &stat), 0);
        x = pixel[0] - 1.0;
        y = pixel[1] - 1.0;
    }

private:
    int count_ = 0;
    wcsprm* all_ = nullptr;
    wcsprm* wcs_ = nullptr;
};

} // namespace ov::test

#endif
