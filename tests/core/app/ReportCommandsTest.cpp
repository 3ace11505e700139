/*
 * Checks the commands that open profile windows, growth curves and observation reports, without
 * showing a real window. The fixture hands the commands factories that make recording windows, and
 * single tests install fake dialogs whose answers are fixed beforehand. A test opens an image,
 * selects a point or adds a star, queues the prompt answers, runs the command, and then reads what
 * the fakes were given. The answers must be in place before the command runs, since the fakes
 * reply at once from ShowModal and their getters.
 */
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "astrometry/IFormMPC80.h"
#include "astrometry/IFormMPCAdes.h"
#include "base/SexagesimalTexts.h"
#include "base/image/TBWImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/support/InstalledForm.h"
#include "core/support/RecordingTextWindow.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/IFormRect.h"
#include "tools/IFormGrowCurve.h"
#include "tools/IFormProfile.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {

namespace report_commands {

// Every profile window the commands make, with what it was asked to show.
struct TProfileCall
{
    std::string Caption;
    std::string Kind;
    std::vector<int32_t> Values;
    // Set by ShowPlaced alone, so a window that was filled but never put on screen can be told
    // from one that was shown.
    bool Shown = false;
};

// Writes into a record owned by the fixture rather than keeping its own, so a test can read the
// calls by index without touching the windows.
class TRecordingProfile : public IFormProfile
{
public:
    explicit TRecordingProfile(TProfileCall& call) : call_(call) {}
    void SetCaption(const std::string& caption) override { call_.Caption = caption; }
    void ShowXProfile(TAstroDocument*, int32_t row) override { Record("X", {row}); }
    void ShowYProfile(TAstroDocument*, int32_t column) override { Record("Y", {column}); }
    void ShowLineProfile(TAstroDocument*, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        Record("Line", {x1, y1, x2, y2});
    }
    void ShowPlaced() override { call_.Shown = true; }

private:
    // Keeps only the latest request: a second Show call on the same window replaces the kind and
    // values of the first.
    void Record(const std::string& kind, std::vector<int32_t> values)
    {
        call_.Kind = kind;
        call_.Values = std::move(values);
    }
    // Must outlive this window and must not move in memory while the window exists.
    TProfileCall& call_;
};

// Takes ownership of the curve image, so Curves stays valid for the test's checks after the
// command has returned. It is null until SetCurves is called.
class TRecordingGrowCurve : public IFormGrowCurve
{
public:
    std::string Caption;
    std::unique_ptr<TBWImage> Curves;
    bool Shown = false;
    void SetCaption(const std::string& caption) override { Caption = caption; }
    void SetCurves(std::unique_ptr<TBWImage> curves) override { Curves = std::move(curves); }
    void ShowPlaced() override { Shown = true; }
};

// The values are static so that a test can set the answer before the command has made a dialog and
// read Start afterwards. They also outlast a test: the fixture resets Result, while Start and
// Answer keep what was last stored.
class TFakeProfileRect : public IFormRect
{
public:
    inline static TRect Start{};
    inline static TRect Answer{};
    inline static vcl::TModalResult Result = vcl::mrOk;
    void SetupRectangleMode(TAstroDocument*, const TRect&) override {}
    void SetupProfileMode(TAstroDocument*, const TRect& start) override { Start = start; }
    vcl::TModalResult ShowModal() override { return Result; }
    TRect Values() const override { return Answer; }
};

// Plays a user who accepts the dialog: date and magnitude come back as the command set them, while
// name, note, band and position are fixed answers. A position of 150.0, 20.0 in a report therefore
// comes from the dialog, not from the measured star.
class TFakeMPC80 : public IFormMPC80
{
public:
    vcl::TModalResult Result = vcl::mrOk;
    double RaIn = -1;
    double DateIn = 0;
    bool HasMagIn = false;
    double MagIn = 0;
    bool CombinedIn = false;
    bool MagChecked = true;
    void SetRaDec(double ra, double) override { RaIn = ra; }
    void SetDate(double date) override { DateIn = date; }
    void SetMagnitude(bool hasMagnitude, double magnitude) override
    {
        HasMagIn = hasMagnitude;
        MagIn = magnitude;
    }
    void SetDocument(TAstroDocument*, bool combined) override { CombinedIn = combined; }
    vcl::TModalResult ShowModal() override { return Result; }
    std::string ObjectName() const override { return "2024 AB"; }
    std::string NoteCode() const override { return "C"; }
    std::string Band() const override { return "R"; }
    double Ra() const override { return 150.0; }
    double Dec() const override { return 20.0; }
    bool MagnitudeChecked() const override { return MagChecked; }
    double Magnitude() const override { return MagIn; }
    double Date() const override { return DateIn; }
};

class TFakeMPCAdes : public IFormMPCAdes
{
public:
    // Static, so the sweep can be changed between runs without a dialog at hand. These values last
    // beyond the test that sets them.
    inline static int32_t Minimum = 4;
    inline static int32_t Maximum = 8;
    inline static int32_t Step = 2;
    inline static bool IsExpanded = true;
    std::vector<TAdesAstrometry> Filled;
    void SetAstrometry(const TAdesAstrometry& astrometry) override { Filled.push_back(astrometry); }
    void SetMagnitude(bool, double) override {}
    void SetObservationTime(double) override {}
    void SetAstrometricRms(double) override {}
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    bool Expanded() const override { return IsExpanded; }
    int32_t ApertureMinimum() const override { return Minimum; }
    int32_t ApertureMaximum() const override { return Maximum; }
    int32_t ApertureStep() const override { return Step; }
    std::string BuildObservationLine(const std::string& code) const override
    {
        // Needs at least one earlier SetAstrometry call, because back() on an empty vector is
        // undefined. The line ends in the aperture radius of the latest measurement, which ties it
        // to its step of the sweep.
        return code + " " + std::to_string(Filled.back().ApertureRadius);
    }
    std::string BuildHeaderLine() const override { return "permID|mode"; }
};

class ReportCommands : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        SetProfileWindowMaker([this] {
            // The record has to exist first, as the new window binds a reference to it. Both
            // containers grow together, so profileCalls[n] belongs to the nth window made.
            profileCalls.emplace_back();
            profiles.push_back(std::make_unique<TRecordingProfile>(profileCalls.back()));
            return profiles.back().get();
        });
        SetGrowCurveWindowMaker([this] {
            // Each new window destroys the one before, so only the latest growth curve can be
            // inspected.
            growCurve = std::make_unique<TRecordingGrowCurve>();
            return growCurve.get();
        });
        // A test that cancels the dialog leaves mrCancel in this static, which would otherwise
        // carry over into the next test.
        TFakeProfileRect::Result = vcl::mrOk;
    }
    void TearDown() override
    {
        // The makers capture this fixture, so they are cleared before it goes away; a later
        // command would otherwise call into a destroyed object.
        SetProfileWindowMaker(nullptr);
        SetGrowCurveWindowMaker(nullptr);
        CommandTest::TearDown();
    }

    // A star measured on a small bright disc at (20, 20) of a 40 x 40 image.
    TAstroDocument* OpenWithStar()
    {
        TAstroDocument* document = Open(40, 40, 100.0f);
        // Fills a 5 x 5 block, 18 to 22 on both axes, with 1000 over a background of 100, which
        // puts its centre exactly on (20, 20).
        for (int32_t y = 18; y <= 22; ++y)
            for (int32_t x = 18; x <= 22; ++x)
                document->Image->Main->SetPixel(x, y, 1000.0f);
        document->Stars.AddPixelStar(20, 20, 6, 2, 8, 100);
        return document;
    }

    // A deque, because emplace_back leaves references to existing elements valid. A vector could
    // reallocate on the second profile and leave the first window's reference dangling.
    std::deque<TProfileCall> profileCalls;
    // Owns the windows whose raw pointers the maker returned, keeping them alive until the fixture
    // is destroyed.
    std::vector<std::unique_ptr<TRecordingProfile>> profiles;
    std::unique_ptr<TRecordingGrowCurve> growCurve;
    TScriptedAskPrompts prompts;
};

} // namespace report_commands

using namespace report_commands;

TEST_F(ReportCommands, RowAndColumnProfilesStartAtThePoint)
{
    TAstroDocument* document = Open(100, 50);
    document->SelectPointAt(10, 20);
    // Queued before the call, since the command asks for the value while it runs.
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({20}));
    OVMasterImage->XProfile(TOVMasterImage::kAskValue, document);
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Y Coordinate ?");
    // The prompt starts at the y of the selected point (10, 20), and its maximum is the last row
    // of the 50 rows, 49.
    EXPECT_EQ(prompts.OneSetups[0].Start, 20);
    EXPECT_EQ(prompts.OneSetups[0].Maximum, 49);
    EXPECT_FALSE(prompts.OneSetups[0].Remember);
    ASSERT_EQ(profileCalls.size(), 1u);
    EXPECT_EQ(profileCalls[0].Caption, "X Profile " + document->GetDisplayName());
    EXPECT_EQ(profileCalls[0].Kind, "X");
    EXPECT_EQ(profileCalls[0].Values, std::vector<int32_t>{20});
    EXPECT_TRUE(profileCalls[0].Shown);

    // A value given directly is used as it is: the prompt count below stays at 1 from the first
    // call.
    OVMasterImage->YProfile(7, document);
    ASSERT_EQ(profileCalls.size(), 2u);
    EXPECT_EQ(profileCalls[1].Kind, "Y");
    EXPECT_EQ(profileCalls[1].Values, std::vector<int32_t>{7});
    EXPECT_EQ(prompts.OneSetups.size(), 1u);
}

TEST_F(ReportCommands, FreeProfileFollowsTheLineAndSkipsCoincidentEnds)
{
    TInstalledFakeForm<IFormRect, TFakeProfileRect> rect;
    TAstroDocument* document = Open(100, 50);
    document->SelectPointAt(3, 4);
    document->SelectPoint(60, 40);
    TFakeProfileRect::Answer = {5, 6, 70, 30};
    OVMasterImage->FreeProfile(true, document);
    // The dialog is offered the line already selected, from (3, 4) to (60, 40), so Left is the
    // first x and Bottom the second y.
    EXPECT_EQ(TFakeProfileRect::Start.Left, 3);
    EXPECT_EQ(TFakeProfileRect::Start.Bottom, 40);
    ASSERT_EQ(profileCalls.size(), 1u);
    EXPECT_EQ(profileCalls[0].Caption, "Profile " + document->GetDisplayName());
    EXPECT_EQ(profileCalls[0].Values, (std::vector<int32_t>{5, 6, 70, 30}));
    EXPECT_TRUE(document->HasLineSelection());

    // Without asking: the line selection just made.
    OVMasterImage->FreeProfile(false, document);
    ASSERT_EQ(profileCalls.size(), 2u);
    EXPECT_EQ(profileCalls[1].Values, (std::vector<int32_t>{5, 6, 70, 30}));

    // Both ends fall on (9, 9), a line without length: accepting it opens no window, and the count
    // stays at 2.
    TFakeProfileRect::Answer = {9, 9, 9, 9};
    OVMasterImage->FreeProfile(true, document);
    EXPECT_EQ(profileCalls.size(), 2u);
    TFakeProfileRect::Result = vcl::mrCancel;
    // The ends differ here, so only the Cancel can be the reason that no third window opens.
    TFakeProfileRect::Answer = {1, 2, 3, 4};
    OVMasterImage->FreeProfile(true, document);
    EXPECT_EQ(profileCalls.size(), 2u);
}

TEST_F(ReportCommands, GrowthCurveNeedsStarsThenMeasuresThem)
{
    TAstroDocument* document = Open(40, 40);
    // Without stars even a given aperture leads to a message box, and no window is made.
    OVMasterImage->GrowthCurve(12, document);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Growth curve");
    EXPECT_EQ(growCurve, nullptr);

    TAstroDocument* starry = OpenWithStar();
    prompts.Answers.push_back(TScriptedAskPrompts::Ok({12}));
    OVMasterImage->GrowthCurve(TOVMasterImage::kAskValue, starry);
    EXPECT_EQ(prompts.OneSetups.at(0).Caption, "Maximum aperture ?");
    ASSERT_NE(growCurve, nullptr);
    EXPECT_EQ(growCurve->Caption, "Growth curve " + starry->GetDisplayName());
    ASSERT_NE(growCurve->Curves, nullptr);
    // For the answered aperture of 12 the curve image is 39 pixels wide.
    EXPECT_EQ(growCurve->Curves->Width, 3 * 12 + 3);
    EXPECT_TRUE(growCurve->Shown);
}

TEST_F(ReportCommands, PointFractionsAreOfThePixelCentre)
{
    TAstroDocument* document = Open(100, 50);
    // Starts at a value that is no valid fraction, to show that both outputs are set to 0 even
    // when the call returns false.
    double fx = 9;
    double fy = 9;
    EXPECT_FALSE(OVMasterImage->SelectedPointFraction(fx, fy, document));
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
    document->SelectPointAt(0, 0);
    EXPECT_TRUE(OVMasterImage->SelectedPointFraction(fx, fy, document));
    // Half a pixel over the size: 0.5 / 100 = 0.005 across and 0.5 / 50 = 0.01 down.
    EXPECT_DOUBLE_EQ(fx, 0.005);
    EXPECT_DOUBLE_EQ(fy, 0.01);
}

TEST_F(ReportCommands, AnEightyColumnLineWithoutMagnitudeCarries99)
{
    TRecordingTextWindows texts;
    TInstalledFakeForm<IFormMPC80, TFakeMPC80> dialog;
    dialog.Setup = [](TFakeMPC80& f) { f.MagChecked = false; };
    GlobalOptions.Observatory.FormatADES = false;
    TAstroDocument* document = OpenWithStar();
    document->Image->SetHeaderFormat32();
    // The header entry is what the dialog's combined flag is checked against below.
    document->Image->Header.SetInteger("NCOMBINE", 5, true);
    // One pixel off the star's centre on each axis, so the click has to find the star nearby.
    OVMasterImage->MPCReport(document, 21, 19, false);
    ASSERT_NE(MpcReportText(), nullptr);
    ASSERT_NE(dialog.Made(), nullptr);
    EXPECT_TRUE(dialog.Made()->CombinedIn);
    const std::vector<std::string> lines = MpcReportText()->Lines();
    ASSERT_FALSE(lines.empty());
    // The fake returns the date it was given, so the expected line is built from that same date.
    const TCalendarDate date = JulianToCalendar(DateTimeToJulian(dialog.Made()->DateIn));
    EXPECT_EQ(lines.back(), MPCObservationLine("2024 AB", "C", "R", date.Year, date.Month, date.Day, 150.0,
                                               20.0, 99.0, "J95"));

    // A click far from every star reports nothing.
    const size_t count = MpcReportText()->Lines().size();
    // The only star is 18 pixels away on both axes, so the line count must not change.
    OVMasterImage->MPCReport(document, 2, 2, false);
    EXPECT_EQ(MpcReportText()->Lines().size(), count);
}

TEST_F(ReportCommands, AdesSweepsTheAperturesEitherWayAndNeverStallsOnAZeroStep)
{
    TRecordingTextWindows texts;
    TInstalledFakeForm<IFormMPCAdes, TFakeMPCAdes> dialog;
    GlobalOptions.Observatory.FormatADES = true;
    TAstroDocument* document = OpenWithStar();
    // A copy by value, so the comparison at the end does not read the same object twice.
    const TStarItem before = *document->Stars.GetItem(0);
    struct TSweep
    {
        int32_t Minimum, Maximum, Step;
        size_t Lines;
    };
    // Steps of 2 give 4, 6, 8 and, downwards, 8, 6, 4, three lines each. A step of 0 from 4 to 8
    // gives five lines, as many as a step of 1 would.
    for (const TSweep sweep : {TSweep{4, 8, 2, 3}, TSweep{8, 4, 2, 3}, TSweep{4, 8, 0, 5}}) {
        SCOPED_TRACE(sweep.Step);
        TFakeMPCAdes::Minimum = sweep.Minimum;
        TFakeMPCAdes::Maximum = sweep.Maximum;
        TFakeMPCAdes::Step = sweep.Step;
        auto* report = static_cast<TRecordingTextWindow*>(MpcReportText());
        // The reports pile up in one window over the passes, so each pass counts only what it
        // added. Before the first pass there may be no window yet, which counts as 0.
        const size_t reports = report != nullptr ? report->Reports.size() : 0;
        OVMasterImage->MPCReport(document, 20, 20, false);
        report = static_cast<TRecordingTextWindow*>(MpcReportText());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->Reports.size() - reports, sweep.Lines);
        EXPECT_EQ(report->Reports.back().Header, "permID|mode");
    }
    // The sweep re-measured a copy: the star is as it was.
    EXPECT_EQ(document->Stars.GetItem(0)->Aperture, before.Aperture);
    EXPECT_EQ(document->Stars.GetItem(0)->Flux, before.Flux);
}

} // namespace ov::test
