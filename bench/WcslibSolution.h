#pragma once

// A WCS solution a peer program wrote as a FITS header file, read by wcslib,
// for comparing its positions with the program's. Include only where wcslib
// is linked.

#include <wcs.h>
#include <wcshdr.h>

#include <fstream>
#include <string>

namespace ov::bench {

class TWcslibSolution
{
public:
    explicit TWcslibSolution(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::string cards;
        char card[80];
        while (in.read(card, 80)) {
            cards.append(card, 80);
            if (std::string(card, 3) == "END") break;
        }
        int rejected = 0;
        if (!cards.empty())
            wcspih(cards.data(), static_cast<int>(cards.size() / 80), WCSHDR_all, 0, &rejected, &count_,
                   &wcs_);
        if (count_ > 0 && wcsset(wcs_) != 0) wcsvfree(&count_, &wcs_);
    }
    ~TWcslibSolution()
    {
        if (count_ > 0) wcsvfree(&count_, &wcs_);
    }
    TWcslibSolution(const TWcslibSolution&) = delete;
    TWcslibSolution& operator=(const TWcslibSolution&) = delete;

    bool Valid() const { return count_ > 0; }
    // The program's pixels are 0-based from the bottom row, FITS's 1-based.
    bool PixelToSky(double x, double y, double& ra, double& dec) const
    {
        double pixel[2] = {x + 1.0, y + 1.0}, image[2], world[2], phi, theta;
        int status = 0;
        if (wcsp2s(wcs_, 1, 2, pixel, image, &phi, &theta, world, &status) != 0) return false;
        ra = world[0];
        dec = world[1];
        return true;
    }

private:
    int count_ = 0;
    wcsprm* wcs_ = nullptr;
};

} // namespace ov::bench
