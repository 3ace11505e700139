// The tool commands: the Stars window's binding, the guiding entry points,
// the preprocessing reports, batch photometry and the survey window.

#include "app/commands/TOVMasterTool.h"
#include "astrometry/IFormText.h"
#include "atlas/IFormChartMatch.h"
#include "atlas/IFormSurvey.h"
#include "atlas/TBinaryDownload.h"
#include "base/stars/TStarItem.h"
#include "core/app/CommandTestSupport.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IPHD2.h"
#include "documents/forms/IFormStars.h"
#include "imagefiles/ImaFiles.h"
#include "preprocessing/IFormPreReport.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov::test {

namespace tool_commands_test {

// Answers 7 and 3 where the commands answer 0 without a camera, so a test can tell that the
// client's own result was passed on. The arguments of Guide are kept for comparison.
class TRecordingPHD2 : public IPHD2
{
public:
    std::string State = "Guiding";
    std::vector<double> GuideArguments;
    int32_t Guide(double settlePixels, double settleTime, double timeOut) override
    {
        GuideArguments = {settlePixels, settleTime, timeOut};
        return 7;
    }
    std::string GetAppState() override { return State; }
    int32_t StopCapture() override { return 3; }
};

// Logs the request for the autoguide window and then runs a hook, which lets a test create that
// window in the middle of the call. Client is only borrowed; the tests declare it before the
// camera so that it outlives it.
class TGuidingCamera : public TFakeCamera
{
public:
    IPHD2* Client = nullptr;
    std::function<void()> OnShowAutoguide;
    void ShowAutoguide() override
    {
        Record("Camera", "ShowAutoguide");
        if (OnShowAutoguide) OnShowAutoguide();
    }
    IPHD2* PHD2() override { return Client; }
};

// Registers itself as the one autoguide window while it lives, so creating or destroying the
// object is how a test opens or closes the window. Only the two calls that change the guiding are
// logged.
class TFakeAutoguide : public IFormGUIAutoguide
{
public:
    TFakeAutoguide() { SetFormGUIAutoguide(this); }
    ~TFakeAutoguide() override { SetFormGUIAutoguide(nullptr); }
    void Prepare() override {}
    void CopyBinnings(const std::vector<std::string>&, int32_t) override {}
    void NotifyImage() override {}
    void StartSettleWait() override {}
    bool PauseDue() const override { return false; }
    bool SettleDue() const override { return false; }
    std::string SettleCountdownText() const override { return {}; }
    void RequestRestart() override { Record("Autoguide", "RequestRestart"); }
    void Stop() override { Record("Autoguide", "Stop"); }
};

// Joins the shared list of report windows on construction and leaves it on destruction, so the
// list never keeps a pointer to a dead fake. The name tells several of them apart in the call log.
class TFakeReport : public IFormPreReport
{
public:
    explicit TFakeReport(std::string name) : name_(std::move(name)) { PreReportWindows().Add(*this); }
    ~TFakeReport() override { PreReportWindows().Remove(*this); }
    void Show() override { Record(name_, "Show"); }

private:
    std::string name_;
};

// Becomes the current survey window in its constructor, which is how a second command finds it and
// needs no new one.
class TFakeSurvey : public IFormSurvey
{
public:
    TFakeSurvey() { SetFormSurvey(this); }
    ~TFakeSurvey() override { SetFormSurvey(nullptr); }
    void Show() override { Record("Survey", "Show"); }
};

// Stands in for the photometry database window with plain fields: lines are appended to Text, and
// Show only sets Visible. A test can fill Text beforehand and read back exactly what the command
// added. It is reachable through PhotometryDatabaseText only while it lives.
class TFakeDatabase : public IFormText
{
public:
    TFakeDatabase() { PhotometryDatabaseText() = this; }
    ~TFakeDatabase() override { PhotometryDatabaseText() = nullptr; }
    std::vector<std::string> Text;
    bool Visible = false;
    bool IsModified = false;
    TTextKind Kind() const override { return TTextKind::PhotometryDatabase; }
    void SetCaption(const std::string&) override {}
    std::vector<std::string> Lines() const override { return Text; }
    void LoadLines(const std::vector<std::string>& lines) override { Text = lines; }
    void AppendLine(const std::string& line) override { Text.push_back(line); }
    bool Modified() const override { return IsModified; }
    void SetModified(bool modified) override { IsModified = modified; }
    void MoveTo(int32_t, int32_t) override {}
    bool IsVisible() const override { return Visible; }
    void Show() override { Visible = true; }
    void NewMpcReport() override {}
    std::string GetObservatoryCode() const override { return "???"; }
    void AddReportLine(const std::string&, const std::string&) override {}
};

// Is both the atlas chart and the form that hands out the chart's bitmap, as the picture command
// needs both sides. GetBitmap lends a pointer to the member, so the chart must outlive its use.
class TPictureChart : public TFakeChart, public IFormChartMatch
{
public:
    vcl::TBitmap Picture;
    void ButAutoClick(bool) override {}
    TAstroDocument* GetDocument() const override { return nullptr; }
    vcl::TBitmap* GetBitmap() override { return &Picture; }
};

// RA and Dec are filled in even when withCoordinates is false, so a star that is skipped is
// skipped because of HasRADec and not because its values are zero.
TStarItem SkyStar(double ra, double dec, bool withCoordinates)
{
    TStarItem star;
    star.Init(5, 5, 6, 1, 10, kStarNotGiven);
    star.RA = ra;
    star.Dec = dec;
    star.HasRADec = withCoordinates;
    return star;
}

// Counts whole log entries, so the text must match exactly, including the arguments in brackets.
int32_t CountOf(const std::string& call)
{
    return static_cast<int32_t>(std::count(CallLog().begin(), CallLog().end(), call));
}

// Supplies a maker for Stars windows that creates numbered fakes, so the log shows which window
// was called. The maker, the last report and the report numbers are shared by the whole program,
// and TearDown resets them for the next test.
class ToolCommandsTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ToolWindowMaker<IFormStars>() = {
            [this] {
                // The number is taken before the new window is added: an empty list gives Stars1,
                // the next one Stars2.
                made.push_back(std::make_unique<TFakeStars>("Stars" + std::to_string(made.size() + 1)));
                return made.back().get();
            },
            [](IFormStars&) { Record("Maker", "Show"); }};
    }
    void TearDown() override
    {
        // The maker captures this fixture, so it is removed before the windows and the fixture go
        // away.
        ToolWindowMaker<IFormStars>() = {};
        made.clear();
        ClearLastPreprocReport();
        // The report test expects its first run to be number 1, which fails if numbers carry over
        // from another test.
        ResetPreprocReportNumbers();
        CommandTest::TearDown();
    }

    // Owns the windows; the maker returns only raw pointers into this list, so entries stay until
    // TearDown.
    std::vector<std::unique_ptr<TFakeStars>> made;
};

TEST_F(ToolCommandsTest, StarsWindowIsReusedPerDocumentAndFocusedWhenLocked)
{
    TAstroDocument* first = Open();
    TOVMasterTool::ShowStars();
    TOVMasterTool::ShowStars();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Shown, first);
    // The second command finds the window already bound to the document: it is shown again but not
    // bound again.
    EXPECT_EQ(CountOf("Stars1.SetDocument(1)"), 1);
    EXPECT_EQ(CountOf("Maker.Show"), 2);

    // The new document becomes the one the command works on, and it gets a window of its own while
    // the first keeps its document.
    TAstroDocument* second = Open();
    TOVMasterTool::ShowStars();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->Shown, second);

    // A collapsed window locked to the document unrolls and the document's
    // tool windows come forward: the window is asked a second time.
    made[1]->Locked = true;
    made[1]->Collapsed = true;
    CallLog().clear();
    TOVMasterTool::ShowStars();
    EXPECT_FALSE(made[1]->Collapsed);
    EXPECT_EQ(CountOf("Stars2.ExpandForDocument"), 2);
    // Unlocked and expanded: only the show's own question.
    made[1]->Locked = false;
    CallLog().clear();
    TOVMasterTool::ShowStars();
    EXPECT_EQ(CountOf("Stars2.ExpandForDocument"), 1);
}

TEST_F(ToolCommandsTest, StarsWindowNeedsADocument)
{
    TOVMasterTool::ShowStars();
    // With no document open the command ends before the maker runs, so not even an empty window
    // appears.
    EXPECT_TRUE(made.empty());
}

TEST_F(ToolCommandsTest, GuidingStateIsReadWithoutRegardToCase)
{
    struct TCase
    {
        const char* State;
        bool Result;
        bool Stopped;
    };
    // Guiding and stopped are not opposites: Looping and an empty state are neither, while Error
    // counts as stopped.
    const TCase cases[] = {
        {"Guiding", true, false}, {"GUIDING", true, false},  {"Stopped", false, true},
        {"Error", false, true},   {"Looping", false, false}, {"", false, false},
    };
    TRecordingPHD2 client;
    TGuidingCamera camera;
    camera.Client = &client;
    for (const TCase& c : cases) {
        client.State = c.State;
        // Starts as the opposite of the expected value, so the check fails if PHD2State leaves the
        // argument untouched.
        bool stopped = !c.Stopped;
        EXPECT_EQ(OVMasterTool->PHD2State(stopped), c.Result) << c.State;
        EXPECT_EQ(stopped, c.Stopped) << c.State;
    }
}

TEST_F(ToolCommandsTest, GuidingCallsNeedTheCameraWindow)
{
    // Without a camera window every call returns at once with false or 0, and stopped reads true
    // afterwards.
    bool stopped = true;
    EXPECT_FALSE(OVMasterTool->PHD2State(stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(OVMasterTool->PHD2Guide(), 0);
    EXPECT_EQ(OVMasterTool->PHD2StopCapture(), 0);
    EXPECT_FALSE(OVMasterTool->StartAutoguide(false));

    TRecordingPHD2 client;
    TGuidingCamera camera;
    camera.Client = &client;
    // Three different values show that each option reaches its own parameter: pixels, settle time,
    // then time-out.
    GlobalOptions.Sequencer.GuidePHDPixel = 1.5;
    GlobalOptions.Sequencer.GuidePHDTime = 10.0;
    GlobalOptions.Sequencer.GuidePHDTimeOut = 90.0;
    EXPECT_EQ(OVMasterTool->PHD2Guide(), 7);
    EXPECT_EQ(client.GuideArguments, (std::vector<double>{1.5, 10.0, 90.0}));
    EXPECT_EQ(OVMasterTool->PHD2StopCapture(), 3);
}

TEST_F(ToolCommandsTest, AutoguideStartsUnlessItRuns)
{
    TGuidingCamera camera;
    std::unique_ptr<TFakeAutoguide> autoguide;
    // The window comes into being only inside ShowAutoguide, so StartAutoguide has to look for it
    // after that call. Looking earlier would find nothing and start nothing.
    camera.OnShowAutoguide = [&autoguide] {
        if (!autoguide) autoguide = std::make_unique<TFakeAutoguide>();
    };
    EXPECT_TRUE(OVMasterTool->StartAutoguide(true));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Camera.ShowAutoguide", "Autoguide.RequestRestart"}));

    autoguide->RunState = IFormGUIAutoguide::RunGuiding;
    CallLog().clear();
    EXPECT_FALSE(OVMasterTool->StartAutoguide(false));
    // While guiding runs, even the camera is not asked to bring the window forward.
    EXPECT_TRUE(CallLog().empty());

    // A camera window that brings up no autoguide window starts nothing.
    autoguide.reset();
    camera.OnShowAutoguide = nullptr;
    EXPECT_FALSE(OVMasterTool->StartAutoguide(false));
}

TEST_F(ToolCommandsTest, ReportsAreCaptionedPlacedAndListed)
{
    struct TCase
    {
        int32_t Number;
        bool Numbered;
        const char* Name;
        const char* Caption;
    };
    // A numbered report ignores the file name. An unnumbered one uses the last part of the path
    // and falls back to the number when there is no name. Numbers are padded to two digits, so 3
    // becomes 03, but 123 is not cut.
    const TCase cases[] = {
        {3, true, "/data/result.fit", "Report 03"},
        {12, false, "", "Report 12"},
        {4, false, "/data/night/result.fit", "Report - result.fit"},
        {123, true, "", "Report 123"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TOVMasterTool::PreprocessingReportCaption(c.Number, c.Numbered, c.Name), c.Caption);

    mainForm.MainBounds = {100, 50, 900, 650};
    // Twelve runs are more than the ten possible offsets, so the limit has to hold past a full
    // round as well.
    for (int32_t run = 1; run <= 12; ++run) {
        // The log is compared as a whole below, so it must hold the calls of this run only.
        CallLog().clear();
        OVMasterTool->PreprocessingReport({"line"}, nullptr, true, {});
        const TPreprocReport* report = LastPreprocReport();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->Number, run);
        EXPECT_EQ(report->Log, std::vector<std::string>{"line"});
        // The base position is 230, 140, which lies 130 and 90 from the main window's corner at
        // 100, 50. The shift is the same in both directions and takes steps of 6 from 0 to 54, so
        // successive reports do not hide each other completely.
        const int32_t dx = report->Left - 230;
        EXPECT_EQ(report->Top - 140, dx);
        EXPECT_TRUE(dx >= 0 && dx <= 54 && dx % 6 == 0) << dx;
        EXPECT_EQ(CallLog(), std::vector<std::string>{"Main.EnablePreprocessingReports"});
    }

    TFakeReport a("ReportA");
    TFakeReport b("ReportB");
    CallLog().clear();
    OVMasterTool->PreprocessingReports();
    // The windows come forward in the order in which they were registered.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"ReportA.Show", "ReportB.Show"}));
}

TEST_F(ToolCommandsTest, BatchPhotometryWantsStars)
{
    Open();
    OVMasterTool->BatchPhotometry();
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Photometry");
    // The document has no stars, so a message is all that happens. The blank at the end belongs to
    // the text and is compared too.
    EXPECT_EQ(Ui.Boxes[0].Text, "Please select one or more stars ");
}

TEST_F(ToolCommandsTest, SurveyWindowIsMadeOnceAndWritesIntoTheTemporaryFolder)
{
    std::unique_ptr<TFakeSurvey> survey;
    int32_t made = 0;
    // The maker returns nothing: the fake registers itself, and the command picks it up from
    // there. The counter shows that the second download reuses the window.
    FormSurveyMaker() = [&] {
        ++made;
        survey = std::make_unique<TFakeSurvey>();
    };
    TBinaryDownload download;
    OVMasterTool->SurveyDownload(download);
    OVMasterTool->SurveyDownload(download);
    // The maker refers to locals of this test and would outlive them, so it is emptied here.
    FormSurveyMaker() = nullptr;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CountOf("Survey.Show"), 2);
    EXPECT_EQ(download.TargetFolder, GlobalOptions.TempDir());
}

TEST_F(ToolCommandsTest, StarsGoToTheDatabaseWindowAfterABlankLine)
{
    TAstroDocument* document = Open();
    document->Stars.Add(SkyStar(10.0, 20.0, false));
    // No database window exists yet; the call must simply return.
    OVMasterTool->StarsToTextEditor(document);

    TFakeDatabase database;
    OVMasterTool->StarsToTextEditor(document);
    EXPECT_FALSE(database.Visible) << "no star with coordinates: nothing";

    document->Stars.Add(SkyStar(10.5, -20.25, true));
    document->Stars.Add(SkyStar(11.0, 21.0, true));
    // The last line has text, so one empty line is put between the old contents and the new stars.
    // Star 0 has no coordinates and is left out, which is why items 1 and 2 are expected.
    database.Text = {"; my stars", "00 00 00.000  +00 00 00.00"};
    OVMasterTool->StarsToTextEditor(document);
    EXPECT_TRUE(database.Visible);
    EXPECT_TRUE(database.IsModified);
    const std::vector<std::string> expected = {"; my stars", "00 00 00.000  +00 00 00.00", "",
                                               document->Stars.GetItem(1)->ToText(),
                                               document->Stars.GetItem(2)->ToText()};
    EXPECT_EQ(database.Text, expected);
    // The last line is blank already: no second one.
    database.Text = {"header", "  "};
    OVMasterTool->StarsToTextEditor(document);
    // Blanks alone count as an empty line: two old lines plus two stars make 4, where a separator
    // would make 5.
    EXPECT_EQ(database.Text.size(), 4u);

    // An empty window gets no separator either, so the star becomes the very first line.
    database.Text.clear();
    OVMasterTool->StarToTextEditor(83.5, -5.25, 7.5, std::string(40, 'n'));
    ASSERT_EQ(database.Text.size(), 1u);
    EXPECT_NE(database.Text[0].find("  7.500"), std::string::npos) << database.Text[0];
    // The name of 40 letters is cut to 31 and set in quotes. Searching with both quotes proves the
    // exact length.
    EXPECT_NE(database.Text[0].find('"' + std::string(31, 'n') + '"'), std::string::npos) << database.Text[0];
}

TEST_F(ToolCommandsTest, StarsFromDatabaseCountsInTheHintPanel)
{
    TAstroDocument* document = Open(100, 100);
    TFakeDatabase database;
    // The text holds a heading and no stars, so the search runs but finds nothing, and the count
    // is still reported.
    database.Text = {"Orvetica star database"};
    OVMasterTool->StarsFromDatabase(document);
    ASSERT_EQ(mainForm.StatusTexts.size(), 1u);
    EXPECT_EQ(mainForm.StatusTexts[0], "Stars found from database: 0");
    // The count goes out as kind 2, the hint, for 3000 ms, and it is the last thing the command
    // does.
    EXPECT_EQ(CallLog().back(), "Main.ShowStatusMessage(2,3000)");
}

TEST_F(ToolCommandsTest, ChartToImageNeedsTheAtlasAndOpensItsPicture)
{
    // The inner handler checks the message and throws again, because EXPECT_THROW sees the type
    // but not the text.
    EXPECT_THROW(
        {
            try {
                OVMasterTool->ChartToImage();
            } catch (const EOrvetica& e) {
                EXPECT_STREQ(e.what(), "Atlas not opened");
                throw;
            }
        },
        EOrvetica);
    TPictureChart chart;
    // An unusual size with unequal sides shows that the document's image really comes from this
    // picture and that width and height are not swapped.
    chart.Picture.SetSize(40, 30);
    TAstroDocument* document = OVMasterTool->ChartToImage();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Image->Width(), 40);
    EXPECT_EQ(document->Image->Height(), 30);
    // No bitmap may stay pending once the document is open, or a later opening could find it
    // there.
    EXPECT_EQ(PendingPictureBitmap.load(), nullptr);
}

} // namespace tool_commands_test

} // namespace ov::test
