/*
 * Checks how a sky survey image is requested, fetched and opened. The first tests are pure text:
 * window values become a SkyView address, and an image centre becomes coordinates that the same
 * query can read. The SurveyDownload tests then run real downloads against a local server, pumping
 * completions until SurveyDownloadDone has opened a document or shown a message box. The last test
 * takes the centre from the active image.
 */
#include "atlas/SurveyQuery.h"
#include "atlas/TBinaryDownload.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "core/atlas/FakeHttpServer.h"
#include "core/platform/TempFolder.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ov::test::survey_query {

constexpr std::string_view kSkyView = "https://skyview.gsfc.nasa.gov/cgi-bin/images?";

// The defaults let a test name only the values it is about.
TSurveyOptions Values(std::string coords, double field = 16.5, int32_t w = 600, int32_t h = 400,
                      int32_t format = 0)
{
    TSurveyOptions values;
    values.LastCoords = std::move(coords);
    values.Field = field;
    values.SizeX = w;
    values.SizeY = h;
    values.Format = format;
    return values;
}

TEST(SurveyQuery, TheQueryOfTheWindowsValues)
{
    struct TCase
    {
        TSurveyOptions Values;
        std::string_view Survey;
        std::string Query;
    };
    // Position is RA in hours and Dec in degrees: 21 39 51.4 is 21.6642778. Scale is degrees per
    // pixel, the field in arc minutes over 60 and then over the width plus one: 16.5 / 60 / 601 =
    // 0.000457571. The width counts even where the height is larger, as in the third case.
    const TCase cases[] = {
        {Values("21 39 51.4 -22 28 25"), "DSS",
         "Survey=DSS&Position=21.6642778,-22.473611&Scale=0.000457571&Pixels=600,400"
         "&Sampler=LI&Projection=Tan&Equinox=2000&Return=FITS"},
        // Both FITS formats give the same query; only the third asks a GIF.
        {Values("05 35 17.3 -05 23 28", 60.0, 1000, 800, 1), "DSS2R",
         "Survey=DSS2R&Position=5.5881389,-5.391111&Scale=0.000999001&Pixels=1000,800"
         "&Sampler=LI&Projection=Tan&Equinox=2000&Return=FITS"},
        {Values("00 42 44.3 +41 16 09", 1.0, 50, 2048, 2), "DSS2B",
         "Survey=DSS2B&Position=0.7123056,41.269167&Scale=0.000326797&Pixels=50,2048"
         "&Sampler=LI&Projection=Tan&Equinox=2000&Return=GIF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Values.LastCoords);
        EXPECT_EQ(SurveyQueryURL(c.Values, c.Survey), std::string(kSkyView) + c.Query);
    }
    EXPECT_EQ(kSurveyNames[2], "DSS2B");
}

TEST(SurveyQuery, CentresThatDoNotReadGiveNoQuery)
{
    // Object names, too few numbers, and numbers out of range (25 hours, 95 degrees) all end the
    // same way, with an empty address.
    for (const char* centre :
         {"M 42", "Orion nebula", "", "12", "25 00 00 +10 00 00", "12 00 00 +95 00 00"}) {
        SCOPED_TRACE(centre);
        EXPECT_EQ(SurveyQueryURL(Values(centre), "DSS"), "");
    }
}

TEST(SurveyQuery, CentreTextsOfTheCurrentImage)
{
    // RA goes in as degrees: 83.8220833 / 15 is 5.5881389 hours, or 05 35 17.3. The flag adds two
    // decimals to the seconds of RA and two to those of Dec.
    EXPECT_EQ(SurveyCentreText(83.8220833, -5.3911111, true), "05 35 17.300 -05 23 28.00");
    EXPECT_EQ(SurveyCentreText(83.8220833, -5.3911111, false), "05 35 17.3 -05 23 28");
    // 41.26875 degrees is 41 16 07.5, and the short form writes 07.
    EXPECT_EQ(SurveyCentreText(10.684708, 41.26875, false), "00 42 44.3 +41 16 07");
    // What the button writes, the query reads back.
    ASSERT_FALSE(SurveyQueryURL(Values(SurveyCentreText(83.8220833, -5.3911111, true)), "DSS").empty());
    EXPECT_TRUE(SurveyQueryURL(Values(SurveyCentreText(83.8220833, -5.3911111, false)), "DSS")
                    .find("Position=5.5881389,-5.391111") != std::string::npos);
}

class SurveyDownload : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Set before any test starts a download, so that none leaves this machine.
        KeepDownloadsOnLoopback();
        // The folder ends in a slash, ready for a file name to follow it.
        download.TargetFolder = folder.Path() + "/";
        download.Options.ConnectTimeoutS = 2;
    }
    void TearDown() override
    {
        // Stops a download still running before the base fixture takes down what its completion
        // would use.
        download.Cancel();
        CommandTest::TearDown();
    }

    // Runs the survey's completion on the download of Url.
    void Fetch(const std::string& url)
    {
        int32_t done = 0;
        download.Start(url, [&done](TBinaryDownload& sender) {
            ++done;
            SurveyDownloadDone(sender);
        });
        // The completion refers to the local counter, so this waits for it before returning. A
        // failed ASSERT here ends only Fetch, not the calling test.
        ASSERT_TRUE(PumpCompletionsUntil([&] { return done > 0; }));
    }

    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Members are destroyed in reverse order: the download goes first, before the folder it writes
    // to and the server it reads from.
    TFakeHttpServer server;
    platform::test::TTempFolder folder;
    TBinaryDownload download;
};

TEST_F(SurveyDownload, AFinishedFitsAnswerOpensAsANewImage)
{
    server.Answer = FileText(std::string(ORVETICA_TEST_DATA) + "/fits/scale.fits");
    // FileText gives an empty string for a file it cannot open; this stops the test before an
    // empty answer is served.
    ASSERT_FALSE(server.Answer.empty());
    Fetch(server.Url("/answer"));
    EXPECT_EQ(download.Status, TBinaryDownload::TStatus::Finished);
    TAstroDocument* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFileName(), "Survey.fit");
    EXPECT_GT(document->Image->Width(), 0);
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(SurveyDownload, AFailedOrStoppedDownloadOpensNothing)
{
    Fetch(server.Url("/missing"));
    EXPECT_EQ(download.Status, TBinaryDownload::TStatus::Failed);
    EXPECT_EQ(ActiveDocument(), nullptr);
    // A failure is reported once, in a single box.
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Survey download");
    EXPECT_EQ(Ui.Boxes[0].Text, "Download failed");

    int32_t done = 0;
    download.Start(server.Url("/slow"), [&done](TBinaryDownload& sender) {
        ++done;
        SurveyDownloadDone(sender);
    });
    // Cancelling does not drop the completion: it still arrives, with the status Stopped. The box
    // count stays at the one from the failure above, so a stop the user asked for is silent.
    download.Cancel();
    ASSERT_TRUE(PumpCompletionsUntil([&] { return done > 0; }));
    EXPECT_EQ(download.Status, TBinaryDownload::TStatus::Stopped);
    EXPECT_EQ(ActiveDocument(), nullptr);
    EXPECT_EQ(Ui.Boxes.size(), 1u);
}

TEST_F(SurveyDownload, ACentreThatDoesNotReadStartsNothingAndSaysSo)
{
    // The centre is checked before anything starts, and the message repeats the text that did not
    // read.
    EXPECT_FALSE(StartSurveyDownload(download, Values("M 42"), "DSS"));
    EXPECT_FALSE(download.Running());
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Survey download");
    EXPECT_EQ(Ui.Boxes[0].Text, "Invalid coordinates: M 42");
    EXPECT_EQ(server.Hits.load(), 0);
}

TEST_F(SurveyDownload, TheCurrentImageGivesItsCentre)
{
    // A known value, to show that a refused call leaves the caller's text alone.
    std::string text = "unchanged";
    EXPECT_FALSE(SurveyCentreFromActiveImage("Current image", text));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Current image");
    EXPECT_EQ(Ui.Boxes[0].Text, "One image is required for this operation");

    TAstroDocument* document = Open();
    document->FilePath = "/data/flat.fit";
    // An open image is not enough: with neither a calibration nor a pointing in its header it is
    // refused, with a message of its own.
    EXPECT_FALSE(SurveyCentreFromActiveImage("Current image", text));
    ASSERT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(Ui.Boxes[1].Text, "The image is not calibrated");
    EXPECT_EQ(text, "unchanged");

    // Only the header's pointing: the shorter form.
    document->Image->Header.SetMinimal();
    document->Image->Header.SetString("OBJCTRA", "05 35 17.34", true);
    document->Image->Header.SetString("OBJCTDEC", "-05 23 28.4", true);
    ASSERT_TRUE(SurveyCentreFromActiveImage("Current image", text));
    // The header's 17.34 and 28.4 are cut to the short form's precision, 17.3 and 28.
    EXPECT_EQ(text, "05 35 17.3 -05 23 28");

    // A calibration: the longer form, of the solution's centre.
    document->Image->Wcs.InitDefault(document->Image->Width(), document->Image->Height());
    // The header's pointing is still there, so the longer text below shows that the calibration
    // takes precedence.
    document->Image->HasWcs = true;
    double ra = 0.0, dec = 0.0;
    ASSERT_TRUE(document->GetTargetCoordinates(ra, dec));
    ASSERT_TRUE(SurveyCentreFromActiveImage("Current image", text));
    EXPECT_EQ(text, SurveyCentreText(ra, dec, true));
    // Compares only the length, which shows the long form whatever the centre is.
    EXPECT_EQ(text.size(), std::string("18 00 00.000 +55 00 00.00").size());
    EXPECT_EQ(Ui.Boxes.size(), 2u);
}

} // namespace ov::test::survey_query
