// CFITSIO as the reference reader of FITS headers: on published files, the
// cards, the start of the data and the image format we read from each header
// agree with CFITSIO's, apart from the rewriting a merged header undergoes.

#include "base/fits/FitsFileBlocks.h"
#include "base/fits/TFitsStrings.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO

#include "core/base/fits/FitsTestFiles.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <fitsio.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace ov {
namespace {

using namespace fitstest;
using Lines = std::vector<std::string>;

// One HDU as CFITSIO sees it.
struct THdu
{
    // CFITSIO counts HDUs from 1, so the primary is 1 here and hdus[0] in the list.
    int number = 0;
    int type = 0;
    bool compressed = false;
    // Without the END card, with trailing blanks removed and the text turned from Latin-1 into
    // UTF-8.
    Lines records;
    // Byte offsets from the start of the file; the end includes the padding to a whole block.
    long long dataStart = 0;
    long long dataEnd = 0;
    int bitpix = 0;
    int naxis = 0;
    // Only the first three axes are kept, so loops over naxis must also stop at 3.
    long long axes[3] = {0, 0, 0};
    std::string compressionType;

    // False without axes or when one of the first three is zero or negative: 100 x 0 holds
    // nothing.
    bool HoldsImageData() const
    {
        if (naxis == 0) return false;
        for (int i = 0; i < naxis && i < 3; ++i)
            if (axes[i] <= 0) return false;
        return true;
    }
};

// Collects what CFITSIO reports for each HDU. Its routines share one status and do nothing once it
// is set, so a failure anywhere ends the loop and shows in the check after closing. That check
// does not stop the test, and the list may then be incomplete.
std::vector<THdu> ReadWithCfitsio(const std::string& path)
{
    std::vector<THdu> hdus;
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_file(&f, path.c_str(), READONLY, &status);
    EXPECT_EQ(status, 0) << path;
    if (status != 0) return hdus;
    int count = 0;
    fits_get_num_hdus(f, &count, &status);
    for (int n = 1; n <= count && status == 0; ++n) {
        THdu hdu;
        hdu.number = n;
        fits_movabs_hdu(f, n, &hdu.type, &status);
        // Asked separately, because CFITSIO presents a compressed image as an IMAGE_HDU although
        // the file stores it in a binary table.
        hdu.compressed = fits_is_compressed_image(f, &status) != 0;
        int keys = 0;
        // The number of keys leaves out END, which is why the comparison of a whole header adds it
        // again.
        fits_get_hdrspace(f, &keys, nullptr, &status);
        char card[FLEN_CARD] = {};
        for (int i = 1; i <= keys; ++i) {
            fits_read_record(f, i, card, &status);
            hdu.records.push_back(Utf8FromLatin1(TrimRightText(card)));
        }
        long long headStart = 0;
        fits_get_hduaddrll(f, &headStart, &hdu.dataStart, &hdu.dataEnd, &status);
        if (hdu.type == IMAGE_HDU) {
            long axes[3] = {0, 0, 0};
            // For a compressed image these are the format and axes of the image itself, not those
            // of the table around it.
            fits_get_img_param(f, 3, &hdu.bitpix, &hdu.naxis, axes, &status);
            for (int i = 0; i < 3; ++i)
                hdu.axes[i] = axes[i];
        }
        if (hdu.compressed) {
            char value[FLEN_VALUE] = {};
            fits_read_key_str(f, "ZCMPTYPE", value, nullptr, &status);
            hdu.compressionType = value;
        }
        hdus.push_back(hdu);
    }
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0) << path;
    return hdus;
}

// The keyword of a card with "=" in column 9, else empty.
std::string KeyOf(const std::string& card)
{
    // The length is checked first, so card[8] exists. Cards such as COMMENT give an empty keyword,
    // which is not in the set below, and are therefore compared.
    if (card.size() < 9 || card[8] != '=') return {};
    return std::string(TrimText(card.substr(0, 8)));
}

// What a merged header may rewrite, remove or add.
bool IsRewritten(const std::string& card)
{
    // Both sides are filtered by this set, so a keyword added here is no longer compared card by
    // card. BITPIX, the axes, OVIM_IDX and ORIG_CMP are checked on their own in the test.
    static const std::set<std::string> kKeys = {
        "SIMPLE", "BITPIX",  "NAXIS",    "NAXIS1",   "NAXIS2",   "NAXIS3",   "XTENSION", "EXTEND",
        "PCOUNT", "GCOUNT",  "OVIM_CNT", "OVIM_IDX", "ZSIMPLE",  "ZIMAGE",   "ZEXTEND",  "ZTILE1",
        "ZTILE2", "ZTILE3",  "TTYPE1",   "TFORM1",   "TFIELDS",  "ZNAME1",   "ZVAL1",    "ZNAME2",
        "ZVAL2",  "ZNAME3",  "ZVAL3",    "ZHECKSUM", "ZDATASUM", "CHECKSUM", "DATASUM",  "ZBITPIX",
        "ZNAXIS", "ZNAXIS1", "ZNAXIS2",  "ZNAXIS3",  "ZCMPTYPE", "ORIG_CMP"};
    return TextIsBlank(card) || FitsIsEndCard(card) || kKeys.contains(KeyOf(card));
}

// Order and duplicates survive, so comparing two filtered lists also checks the order of the
// cards.
Lines Kept(const Lines& lines)
{
    Lines kept;
    for (const std::string& line : lines)
        if (!IsRewritten(line)) kept.push_back(line);
    return kept;
}

// A header with data as we read it: each run of blank cards one empty line.
Lines WithBlankRunsJoined(const Lines& records)
{
    Lines lines;
    // A blank card arrives as an empty string and is dropped only after another one: A, blank,
    // blank, B becomes A, blank, B, END. Testing for an empty list first keeps back() from being
    // called on it.
    for (const std::string& record : records)
        if (!record.empty() || lines.empty() || !lines.back().empty()) lines.push_back(record);
    lines.push_back("END");
    return lines;
}

// For the primary header returned alone: the remaining cards must agree in order, while the number
// of blank cards is left open.
Lines NonBlank(const Lines& lines)
{
    Lines kept;
    for (const std::string& line : lines)
        if (!TextIsBlank(line) && !FitsIsEndCard(line)) kept.push_back(line);
    return kept;
}

// One result of our reader. It keeps ok false when the file cannot be opened, and blocks times
// 2880 is the offset at which the data start.
struct TOurs
{
    bool ok = false;
    TFitsStrings header;
    int64_t blocks = 0;
    bool compressed = false;
};

// Opens the file anew for each index, so no load depends on where an earlier one left the file.
TOurs Load(const std::string& name, int32_t imageIndex)
{
    TOurs ours;
    TFilePtr f = OpenTestFile(name);
    if (f) ours.ok = ours.header.LoadFromFitsFile(f.get(), imageIndex, ours.blocks, ours.compressed);
    return ours;
}

void ExpectImageFormat(const TOurs& ours, const THdu& hdu, const std::string& what)
{
    EXPECT_EQ(ours.header.GetInteger("BITPIX"), hdu.bitpix) << what;
    EXPECT_EQ(ours.header.GetInteger("NAXIS"), hdu.naxis) << what;
    // The axis array starts at 0 and the keywords at 1: axes[0] is compared with NAXIS1.
    for (int i = 0; i < hdu.naxis && i < 3; ++i)
        EXPECT_EQ(ours.header.GetInteger("NAXIS" + std::to_string(i + 1)), hdu.axes[i])
            << what << " axis " << i;
}

class FitsHeaderCfitsio : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FitsHeaderCfitsio, HeadersAgree)
{
    const std::string name = GetParam();
    const std::vector<THdu> hdus = ReadWithCfitsio(TestDataPath(name));
    ASSERT_FALSE(hdus.empty());
    const THdu& primary = hdus[0];
    // The pointers refer to elements of hdus, which must therefore outlive them unchanged. The
    // primary is left out, as it is in FitsCountImageHDUs.
    std::vector<const THdu*> images;
    for (size_t i = 1; i < hdus.size(); ++i)
        if (hdus[i].type == IMAGE_HDU) images.push_back(&hdus[i]);
    TFilePtr f = OpenTestFile(name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FitsCountImageHDUs(f.get()), static_cast<int32_t>(images.size())) << name;

    if (primary.naxis > 0 && primary.axes[0] > 0) {
        // The primary header is taken as it stands, whatever the index
        // (zerowidth.fits: NAXIS1 777777701 and NAXIS2 0).
        const TOurs ours = Load(name, 2);
        ASSERT_TRUE(ours.ok) << name;
        EXPECT_EQ(ours.header.Lines(), WithBlankRunsJoined(primary.records)) << name;
        EXPECT_EQ(ours.blocks * 2880, primary.dataStart) << name;
        EXPECT_FALSE(ours.compressed) << name;
        if (primary.HoldsImageData()) {
            ExpectImageFormat(ours, primary, name);
            // The size is without padding, so it must end inside the last block CFITSIO assigns to
            // the data: 3000 bytes occupy 5760, and 2880 < 3000 <= 5760.
            const int64_t size = ours.header.DataUnitSize(false);
            EXPECT_GT(size, primary.dataEnd - primary.dataStart - 2880) << name;
            EXPECT_LE(size, primary.dataEnd - primary.dataStart) << name;
        }
        return;
    }

    // Runs one past the number of images, so that the case with no image left is tested for each
    // file.
    for (size_t index = 1; index <= images.size() + 1; ++index) {
        const std::string what = name + " image " + std::to_string(index);
        // An extension without data is passed over for the next one.
        const THdu* taken = nullptr;
        // The index counts image extensions from 1, those without data included. If the first is
        // empty and the second is not, indexes 1 and 2 both lead to the second.
        for (size_t i = index - 1; i < images.size() && !taken; ++i)
            if (images[i]->HoldsImageData()) taken = images[i];
        const TOurs ours = Load(name, static_cast<int32_t>(index));
        ASSERT_TRUE(ours.ok) << what;
        // With no image from the index on, the load still succeeds and gives the primary header
        // alone.
        if (!taken) {
            EXPECT_EQ(NonBlank(ours.header.Lines()), NonBlank(primary.records)) << what;
            EXPECT_EQ(ours.blocks * 2880, primary.dataStart) << what;
            continue;
        }
        EXPECT_EQ(ours.blocks * 2880, taken->dataStart) << what;
        EXPECT_EQ(ours.compressed, taken->compressed) << what;
        ExpectImageFormat(ours, *taken, what);
        // The cards of the extension come first, those of the primary after them.
        Lines expected = Kept(taken->records);
        // The primary's scaling belongs to its own data and does not travel.
        Lines fromPrimary = Kept(primary.records);
        std::erase_if(fromPrimary, [](const std::string& card) {
            return card.starts_with("BZERO   =") || card.starts_with("BSCALE  =") ||
                   card.starts_with("BLANK   =");
        });
        expected.insert(expected.end(), fromPrimary.begin(), fromPrimary.end());
        EXPECT_EQ(Kept(ours.header.Lines()), expected) << what;
        EXPECT_EQ(ours.header[0], "SIMPLE  =                    T") << what;
        EXPECT_EQ(ours.header[ours.header.Count() - 1], "END") << what;
        // The number of images is reported for index 1 only, and only if there are several: a file
        // with four gives 4 for index 1 and 1 for index 2.
        EXPECT_EQ(ours.header.ImageCount(),
                  index == 1 && images.size() > 1 ? static_cast<int32_t>(images.size()) : 1)
            << what;
        if (taken->compressed) {
            bool found = false;
            EXPECT_EQ(ours.header.GetString("ORIG_CMP", found), taken->compressionType) << what;
            EXPECT_FALSE(ours.header.HasKey("OVIM_IDX")) << what;
        } else {
            // This is the index asked for, even if an empty extension was passed over and a later
            // image taken.
            EXPECT_EQ(ours.header.GetInteger("OVIM_IDX"), static_cast<int32_t>(index)) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PublishedFiles, FitsHeaderCfitsio,
                         ::testing::Values("test0.fits", "o4sp040b0_raw.fits", "compressed_image.fits",
                                           "history_header.fits", "zerowidth.fits", "blank.fits",
                                           "arange.fits"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so test0.fits becomes test0_fits.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
} // namespace ov

#else

// Stands in for the comparison in a build without CFITSIO, so the test report shows that it was
// not run.
TEST(FitsHeaderCfitsio, NeedsCfitsio)
{
    GTEST_SKIP() << "CFITSIO is not installed (scripts/setup installs it)";
}

#endif
