// The plate-solve commands of the main window and the batch star saving
// over the star atlas, with a recording star-field search and fake dialog,
// atlas and astrometry windows.

#include "app/mainwindow/PlateSolveCommands.h"
#include "app/commands/TOVMasterImage.h"
#include "astrometry/IFormAstrom.h"
#include "astrometry/IFormFindCenter.h"
#include "astrometry/StarFieldSearch.h"
#include "atlas/IFormChartMatch.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TPlateConstants.h"
#include "base/stars/TStarItem.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"
#include "documents/DocumentResolution.h"
#include "vcl/FormFactory.h"

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {

namespace plate_solve_commands_test {

// Stands in for the parameter dialog: it hands out preset values and an answer, and keeps what the
// command did to it.
class TFakeFindCenter : public IFormFindCenter
{
public:
    TFindCenterValues Given;
    vcl::TModalResult Answer = vcl::mrOk;
    int32_t Shown = 0;
    std::vector<std::pair<double, double>> Centres;

    TFindCenterValues Values() const override { return Given; }
    std::string ParametersText() const override { return "Field 42'"; }
    // Besides logging the call, this sets the centre fields, as the command takes the search
    // position from them.
    void SetCentre(double ra, double dec) override
    {
        Centres.emplace_back(ra, dec);
        CentreRA = ra;
        CentreDec = dec;
    }
    vcl::TModalResult ShowModal() override
    {
        ++Shown;
        return Answer;
    }
};

// Leaves a single entry, "Astrom.SetDocument", in the call log, which the batch test counts.
class TFakeAstrom : public IFormAstrom
{
public:
    void SetDocument(TAstroDocument*) override { Record("Astrom", "SetDocument"); }
};

// The atlas: it matches the documents whose file names it is told.
class TMatchingChart : public TFakeChart, public IFormChartMatch
{
public:
    std::vector<std::string> Matching;
    std::vector<bool> Asked;
    // Not owned; null stands for "no match" and is what GetDocument then reports.
    TAstroDocument* Shown = nullptr;

    void Show() override { Record("Chart", "Show"); }
    // Works on the active document, as no document is passed in, so the command must have made the
    // file active before calling it. Shown is cleared first, otherwise a match from an earlier
    // file would count for this one.
    void ButAutoClick(bool askSettings) override
    {
        Asked.push_back(askSettings);
        TAstroDocument* active = ActiveDocument();
        Shown = nullptr;
        for (const std::string& name : Matching)
            if (active != nullptr && active->GetFileName() == name) Shown = active;
    }
    TAstroDocument* GetDocument() const override { return Shown; }
    vcl::TBitmap* GetBitmap() override { return nullptr; }
};

// Binary mode keeps the bytes unchanged on every platform, so two results can be compared for an
// untouched file.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets up a program folder with a star file and installs fake forms. The tests pass in a search
// made by Recording, then look at what the search, the dialog and the message boxes received.
class PlateSolveCommandsTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The slash at the end matters where a file name is simply appended to the folder.
        GlobalOptions.ProgramFolder = folder.Path() + "/";
        // Keeps the warning about a missing star file out of the other tests. A later test writes
        // the name in small letters, and that is found too.
        folder.Write("PLATESOLVE9.DAT", "x");
        // The factory owns the form, and dialog only points at it. It stays null until the form is
        // made, so a test that presets values must call Ensure before the command.
        vcl::TFormFactory<IFormFindCenter>::Install([this] {
            auto made = std::make_unique<TFakeFindCenter>();
            dialog = made.get();
            return made;
        });
        vcl::TFormFactory<IFormAstrom>::Install([] { return std::make_unique<TFakeAstrom>(); });
    }
    void TearDown() override
    {
        // The factories are static and outlive the fixture, while the installed function holds a
        // pointer to it. Both are therefore emptied here, before the fixture goes.
        vcl::TFormFactory<IFormFindCenter>::Release();
        vcl::TFormFactory<IFormFindCenter>::Install(nullptr);
        vcl::TFormFactory<IFormAstrom>::Release();
        vcl::TFormFactory<IFormAstrom>::Install(nullptr);
        CommandTest::TearDown();
    }

    // A search that records its settings and, when told to succeed, gives
    // the image a solution 1 degree across.
    TStarFieldSearch Recording(bool succeed)
    {
        // succeed is captured by value because the returned function runs after Recording has
        // ended.
        return
            [this, succeed](TAImage& image, TAstroDocument* document, const TStarFieldSettings& s, float&) {
                searched.push_back(s);
                searchedDocument = document;
                // The settings are recorded before this return, so a failed search can be
                // inspected too; the image is left without a solution.
                if (!succeed) return false;
                TPlateConstants p;
                // Radians per pixel: an image 400 pixels wide gets 1/400 degree, or 9 arcseconds,
                // for each.
                const double scale = kRadPerDeg / image.Width();
                p.RA0 = 10.0 * kRadPerDeg;
                p.Dec0 = 20.0 * kRadPerDeg;
                // Right ascension falls as x grows and declination rises with y, so a and e have
                // opposite signs.
                p.a = -scale;
                p.e = scale;
                // The tangent point at the middle of the image.
                p.c = scale * (image.Width() - 1) / 2.0;
                // At y = (height - 1) / 2 the terms e * y and f cancel: for 300 rows, 149.5 *
                // scale - 149.5 * scale = 0.
                p.f = -scale * (image.Height() - 1) / 2.0;
                EXPECT_TRUE(image.Wcs.SetFromAffine(p));
                image.HasWcs = true;
                return true;
            };
    }

    platform::test::TTempFolder folder;
    TFakeFindCenter* dialog = nullptr;
    std::vector<TStarFieldSettings> searched;
    TAstroDocument* searchedDocument = nullptr;
};

TEST_F(PlateSolveCommandsTest, DialogValuesReachTheSearchInOrderAsSingles)
{
    TAstroDocument* document = Open(400, 300);
    // Makes the form now, so that its values can be set before the command shows it.
    ASSERT_NE(vcl::TFormFactory<IFormFindCenter>::Ensure(), nullptr);
    // The order follows the fields of TFindCenterValues: field, size error, rotation, pixel ratio,
    // flip mode, meridian flip, the two search sizes, least stars, manual stars. The numbers
    // differ, so a mix-up would show.
    dialog->Given = {37.0, 3.0, 12.5, 1.1, 2, true, 2.5, 3.5, 7.0, false};
    // More digits than a float can hold, so the exact comparisons below prove the narrowing.
    dialog->CentreRA = 123.456789012;
    dialog->CentreDec = -45.678901234;
    EXPECT_TRUE(PlateSolveActiveDocument(false, Recording(true)));
    EXPECT_EQ(dialog->Shown, 1);
    ASSERT_EQ(searched.size(), 1u);
    const TStarFieldSettings& s = searched[0];
    EXPECT_EQ(searchedDocument, document);
    // The dialog gives arcminutes and the search wants degrees: 37 / 60 is about 0.617. The
    // division is done in double and narrowed once, and the test compares exactly, so the order of
    // these steps matters.
    EXPECT_EQ(s.FieldX, static_cast<float>(37.0 / 60.0));
    // A percentage in the dialog, a fraction in the search: 3 becomes 0.03.
    EXPECT_EQ(s.SizeErrorRel, static_cast<float>(3.0 / 100.0));
    EXPECT_EQ(s.MaxRotation, 12.5f);
    EXPECT_EQ(s.PixelRatio, 1.1f);
    EXPECT_EQ(s.FlippedMode, 2);
    EXPECT_TRUE(s.MeridianFlip);
    EXPECT_EQ(s.RA, static_cast<float>(123.456789012));
    EXPECT_EQ(s.Dec, static_cast<float>(-45.678901234));
    EXPECT_EQ(s.SizeRA, 2.5f);
    EXPECT_EQ(s.SizeDec, 3.5f);
    EXPECT_EQ(s.MinStars, 7.0f);
    EXPECT_TRUE(s.ShowProgress);
    EXPECT_FALSE(s.UseDocumentStars);
    // A field 1 degree wide is 60 arcminutes in the dialog.
    EXPECT_DOUBLE_EQ(dialog->LastField, document->Image->FieldWidth() * 57.29577951308232 * 60.0);
    EXPECT_NEAR(dialog->LastField, 60.0, 0.01);
    EXPECT_TRUE(Ui.Boxes.empty());
    // The status line says where the image lies, its scale and north.
    ASSERT_EQ(mainForm.StatusTexts.size(), 1u);
    // The solution of Recording in text form: 10 degrees / 15 = 0.667 hours = 00 40 00, and 3600 /
    // 400 = 9 arcseconds per pixel.
    EXPECT_EQ(mainForm.StatusTexts[0],
              "Plate solved:  00 40 00.0  +20 00 00   9.000\"/pixel   Rotation 0.0°");
}

TEST_F(PlateSolveCommandsTest, ImmediateWithoutCoordinatesShowsTheBoxAndNoDialog)
{
    TAstroDocument* document = Open();
    document->FilePath = "/data/abc.fit";
    EXPECT_FALSE(PlateSolveActiveDocument(true, Recording(true)));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Plate solve");
    EXPECT_EQ(Ui.Boxes[0].Text, "Image does not have approximate coordinates.");
    // The test never called Ensure, so the command itself made the form, without showing it,
    // before it gave up.
    EXPECT_EQ(dialog->Shown, 0);
    EXPECT_TRUE(searched.empty());
}

TEST_F(PlateSolveCommandsTest, ImmediateCentresTheDialogOnTheImageTarget)
{
    TAstroDocument* document = Open(400, 300);
    TPlateConstants p;
    p.RA0 = 10.684 * kRadPerDeg;
    p.Dec0 = 41.269 * kRadPerDeg;
    // Unlike in Recording, c and f are not set, so the tangent point is not placed at the middle.
    // The test therefore asks the document for its target instead of expecting RA0 and Dec0.
    p.a = -kRadPerDeg / 400;
    p.e = kRadPerDeg / 400;
    ASSERT_TRUE(document->Image->Wcs.SetFromAffine(p));
    document->Image->HasWcs = true;
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_TRUE(document->GetTargetCoordinates(ra, dec));
    PlateSolveActiveDocument(true, Recording(false));
    EXPECT_EQ(dialog->Shown, 0);
    ASSERT_EQ(dialog->Centres.size(), 1u);
    // Compared exactly: the target must reach the dialog without rounding or a change of unit.
    EXPECT_EQ(dialog->Centres[0], std::make_pair(ra, dec));
}

TEST_F(PlateSolveCommandsTest, ChosenStarsMustBeFiveOrMore)
{
    TAstroDocument* document = Open(100, 100);
    vcl::TFormFactory<IFormFindCenter>::Ensure();
    dialog->Given.ManualStars = true;
    // Tests both sides of the limit: four stars stop the command with a box, five let the search
    // run.
    for (int32_t count : {4, 5}) {
        document->Stars.Clear();
        for (int32_t i = 0; i < count; ++i)
            document->Stars.AddPixelStar(10 + 10 * i, 50, 6, 1, 10, kStarNotGiven);
        // Boxes and searches pile up over the passes, so both are cleared to judge each count
        // alone.
        Ui.Boxes.clear();
        searched.clear();
        PlateSolveActiveDocument(false, Recording(false));
        if (count == 4) {
            ASSERT_EQ(Ui.Boxes.size(), 1u);
            EXPECT_EQ(Ui.Boxes[0].Text, "Please select 5 or more stars.");
            EXPECT_TRUE(searched.empty());
        } else {
            ASSERT_EQ(searched.size(), 1u);
            EXPECT_TRUE(searched[0].UseDocumentStars);
        }
    }
}

TEST_F(PlateSolveCommandsTest, FailureNamesTheParametersAndAMissingStarFileOnlyWarns)
{
    Open();
    std::filesystem::remove(folder / "PLATESOLVE9.DAT");
    EXPECT_FALSE(PlateSolveActiveDocument(false, Recording(false)));
    // The order shows the flow: the missing file gives a warning, the search still runs, and its
    // failure gives the second box.
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[0].Text, "The file \"PlateSolve9.dat\" is not installed.");
    EXPECT_EQ(Ui.Boxes[1].Caption, "Plate solve");
    EXPECT_EQ(Ui.Boxes[1].Text, "Cannot find coordinates for this image.\r\r(Parameters: Field 42').");
    EXPECT_EQ(searched.size(), 1u);

    // Cancelling the dialog ends the command quietly.
    Ui.Boxes.clear();
    folder.Write("platesolve9.dat", "x");
    dialog->Answer = vcl::mrCancel;
    EXPECT_FALSE(PlateSolveActiveDocument(false, Recording(true)));
    EXPECT_TRUE(Ui.Boxes.empty());
    // Still the one search from the first run, so cancelling came before any search.
    EXPECT_EQ(searched.size(), 1u);
}

TEST_F(PlateSolveCommandsTest, BatchNeedsTheAtlas)
{
    // No chart exists in this test, so the command must stop before it asks for files.
    bool asked = false;
    BatchSaveStars([&](const std::string&) {
        asked = true;
        return std::optional<std::vector<std::string>>{};
    });
    EXPECT_FALSE(asked);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Star Atlas");
    EXPECT_EQ(Ui.Boxes[0].Text, "Please setup the Star Atlas before using this command.");
}

TEST_F(PlateSolveCommandsTest, BatchSavesMatchedFilesAndLeavesTheOthersOpen)
{
    // The chart is not handed to the command; it only has to exist while the command runs.
    TMatchingChart chart;
    const std::string png = folder.Path() + "/first.png";
    // A copy in the temporary folder, because the command writes its results beside the picture.
    std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/png/checker_bilevel.png", png);
    const std::string bad = folder.Write("second.fit", "not a FITS file at all");
    const std::string unmatched = folder.Path() + "/third.fit";
    std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/fits/test0.fits", unmatched);
    const std::string pngBytes = FileBytes(png);
    // Only the first file matches. The second cannot be read and never reaches the atlas, which is
    // why three files lead to two entries in Asked.
    chart.Matching = {"first.png"};

    std::string filter;
    BatchSaveStars([&](const std::string& f) {
        filter = f;
        return std::optional<std::vector<std::string>>{{png, bad, unmatched}};
    });
    EXPECT_EQ(filter, GlobalOptions.ImageFileFilter(false));
    // The first file asks for the detection settings, the third does not.
    EXPECT_EQ(chart.Asked, (std::vector<bool>{true, false}));

    // The match: astrometry, star file, FITS beside the untouched picture,
    // closed.
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "Astrom.SetDocument"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "first.sta"));
    EXPECT_EQ(FileBytes(png), pngBytes);
    // An assertion that ends the test, since the block below opens this file.
    ASSERT_TRUE(std::filesystem::exists(folder / "first.fit"));
#ifdef ORVETICA_TEST_CFITSIO
    fitsfile* file = nullptr;
    int status = 0;
    ASSERT_EQ(fits_open_file(&file, (folder / "first.fit").c_str(), READONLY, &status), 0);
    long sides[2] = {0, 0};
    int naxis = 0;
    fits_get_img_dim(file, &naxis, &status);
    fits_get_img_size(file, 2, sides, &status);
    fits_close_file(file, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(naxis, 2);
    EXPECT_GT(sides[0], 0);
#endif
    // No match: open, no star file.
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->GetFileName(), "third.fit");
    EXPECT_FALSE(std::filesystem::exists(folder / "third.sta"));
    // The unreadable file got no window, so the two are first.png, closed after saving, and
    // third.fit, left open for the user.
    ASSERT_EQ(windows.Windows.size(), 2u);
    EXPECT_TRUE(windows.Windows[0]->Closed);
    EXPECT_FALSE(windows.Windows[1]->Closed);
}

TEST_F(PlateSolveCommandsTest, FirstFileUnreadableLeavesNoFileTheDialog)
{
    TMatchingChart chart;
    const std::string bad = folder.Write("bad.fit", "garbage");
    const std::string good = folder.Path() + "/good.fit";
    std::filesystem::copy_file(std::string(ORVETICA_TEST_DATA) + "/fits/test0.fits", good);
    BatchSaveStars([&](const std::string&) { return std::optional<std::vector<std::string>>{{bad, good}}; });
    // The question about settings belongs to the first place in the list, not to the first file
    // that opens. With bad.fit in that place, good.fit is matched without asking.
    EXPECT_EQ(chart.Asked, std::vector<bool>{false});
}

} // namespace plate_solve_commands_test

} // namespace ov::test
