// The sky position the image window shows under the pointer, against
// wcslib's pixel-to-world of the same published headers.

#include "base/SexagesimalTexts.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/view/ChildMouse.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcslibSolution.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_WCSLIB

#include <string>

namespace ov::test {
namespace sky_text_test {

TEST(SkyTextWcslib, PointerSkyTextsMatchWcslib)
{
    ResetGlobalOptions();
    struct Case
    {
        std::string file;
        int32_t width, height;
        bool sip;
    };
    for (const Case& c : {Case{"1904-66_TAN.hdr", 192, 192, false}, Case{"irac_sip.hdr", 256, 256, true}}) {
        TAImage image;
        image.Resize(c.width, c.height, false);
        ASSERT_TRUE(image.Wcs.ReadFromHeader(HeaderOfCards(FixtureCards(c.file)))) << c.file;
        image.HasWcs = true;
        // The window adds " SIP" to its label for a solution with distortion.
        EXPECT_EQ(image.Wcs.HasSip, c.sip) << c.file;
        TWcslibSolution peer(CardStream(HeaderOfCards(FixtureCards(c.file))));
        ASSERT_TRUE(peer.Valid());
        for (int32_t y = 0; y < c.height; y += c.height / 4)
            for (int32_t x = 0; x < c.width; x += c.width / 4) {
                double ra = 0.0, dec = 0.0, pra = 0.0, pdec = 0.0;
                image.PixelToSkyDeg(x, y, ra, dec);
                peer.PixelToSky(x, y, pra, pdec);
                EXPECT_EQ(FormatSkyPosition(ra, dec), RAToText(pra) + " " + DecToText(pdec))
                    << c.file << " " << x << "," << y;
            }
    }
}

} // namespace sky_text_test
} // namespace ov::test

#endif
