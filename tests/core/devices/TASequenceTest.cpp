/*
 * Checks TASequence, the plan of an imaging run, and its helpers against tables of fixed inputs
 * and exact texts. A sequence is started, given a frame range and names and then filled with
 * steps; the current frame number picks the step from which file name, exposure, description and
 * status are made. Frames beyond the last step repeat it, and an exposure of -1 means the camera's
 * own. The remaining tests cover focus codes, time estimates, the step list's limits and the
 * reading of sequence files for wheel and focuser needs.
 */
#include "devices/TASequence.h"

#include "core/platform/TempFolder.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;

// 5 March 2024, 21:07:09 local time.
const double kNamingTime = JulianToDateTime(JulianDate(2024, 3, 5)) + (21 * 3600 + 7 * 60 + 9) / 86400.0;

// Builds a step with just the fields a test cares about. The defaults of -1 are those of a fresh
// item and mean no binning chosen and no focus move.
TASequenceItem Step(char32_t type, float exposure, int16_t binning = -1, int32_t focus = -1)
{
    TASequenceItem step;
    step.FrameType = type;
    step.Exposure = exposure;
    step.Binning = binning;
    step.FocusPosition = focus;
    return step;
}

TEST(SequenceFrameNames, TemplateSuffixAndCounter)
{
    struct Case
    {
        const char* folder;
        const char* nameTemplate;
        const char* suffix;
        int32_t current;
        int32_t last;
        bool withStep; // else a simple sequence of the camera's 0.5 s
        char32_t type;
        const char* expected;
    };
    const Case cases[] = {
        {"/Frames/", "M31", "_", 7, 20, true, U'R', "/Frames/M31_007_R.fit"},
        {"/Frames/", "M31", "_", 7, 20, true, U'd', "/Frames/M31_007_dark.fit"},
        {"/Frames/", "M31_%t_%c", "-", 7, 20, true, U'l', "/Frames/M31_30s_007.fit"},
        // The time makes each name unique: no counter.
        {"/Frames/", "M31_%h", "_", 7, 20, true, U'R', "/Frames/M31_210709_R.fit"},
        {"/Frames/", "M31_%F", "_", 7, 20, true, U'R', "/Frames/M31_R_007.fit"},
        {"/Frames/", "M31_%f", "_", 7, 20, true, U'd', "/Frames/M31_dark_007.fit"},
        {"/Frames/", "%T_%D_%C", "_", 7, 20, true, U'l', "/Frames/30s_20240305_007.fit"},
        {"/Frames/", "M31", "_", 7, 999, true, U'l', "/Frames/M31_007.fit"},
        {"/Frames/", "M31", "_", 7, 1000, true, U'l', "/Frames/M31_0007.fit"},
        // A code starting with a letter keeps "_" and still adds its parts.
        {"/Frames/", "M31", "tdc", 7, 20, true, U'R', "/Frames/M31_30s_20240305_007_R.fit"},
        {"/Frames/", "M31", "#tf", 7, 20, true, U'R', "/Frames/M31#30s#R#007.fit"},
        {"/Frames/", "M31", "~h", 7, 20, true, U'l', "/Frames/M31~210709.fit"},
        {"/Frames/", "M31", "_TDC", 7, 20, true, U'l', "/Frames/M31_007.fit"},
        {"/Frames/", "M31", "", 7, 20, true, U'B', "/Frames/M31_007_B.fit"},
        {"/Frames/", "S_%t", "_", 1, 5, false, U'l', "/Frames/S_0_5s_001.fit"},
        {"", "M31", ".", 12, 20, true, U'l', "M31.012.fit"},
    };
    // The counter has three digits up to a last frame of 999 and four from 1000 on. A time in the
    // name replaces it, and a type already placed by %f or f is not added again. Capital letters
    // work in the template, but not in the suffix code, where "_TDC" only supplies the separator.
    for (const Case& c : cases) {
        TASequence sequence;
        sequence.Start();
        sequence.CameraExposure = 0.5;
        sequence.SetRange(1, c.last, false);
        // SetRange puts the current frame on the first one, so the frame under test has to be set
        // after it.
        sequence.CurrentFrame = c.current;
        sequence.SetNames(c.folder, c.nameTemplate, c.suffix);
        if (c.withStep) sequence.AddStep(Step(c.type, 30.0f), 1);
        EXPECT_EQ(sequence.FrameFileName(kNamingTime), c.expected) << c.nameTemplate << " " << c.suffix;
    }
}

TEST(SequenceFrameNames, FolderGetsItsDelimiterAndLaterFramesRepeatTheLastStep)
{
    TASequence sequence;
    sequence.Start();
    sequence.SetRange(1, 20, true);
    sequence.SetNames("/data/night", "M42", "_");
    EXPECT_EQ(sequence.Folder, "/data/night/");
    sequence.AddStep(Step(U'R', 10.0f), 1);
    sequence.AddStep(Step(U'G', 20.0f), 1);
    // There are only two steps, so frame 9 uses the last of them: type G and 20 s.
    sequence.CurrentFrame = 9;
    EXPECT_EQ(sequence.FrameFileName(kNamingTime), "/data/night/M42_009_G.fit");
    EXPECT_DOUBLE_EQ(sequence.CurrentExposure(), 20.0);
}

TEST(SequenceFrameNames, ExposureTexts)
{
    struct Case
    {
        double exposure;
        double camera;
        const char* expected;
    };
    const Case cases[] = {
        {30.0, 1.0, "30s"},          {0.5, 1.0, "0_5s"},    {0.0004, 1.0, "0s"},
        {123.4567, 1.0, "123_457s"}, {-1.0, 2.25, "2_25s"}, {3600.0, 1.0, "3600s"},
    };
    // The time is rounded to three decimals and the point becomes "_", so 123.4567 gives 123_457s
    // and 0.0004 gives 0s. A negative exposure takes the camera's value, here 2.25.
    for (const Case& c : cases)
        EXPECT_EQ(ExposureText(c.exposure, c.camera), c.expected) << c.exposure;
    EXPECT_EQ(DateStamp(kNamingTime), "20240305");
    EXPECT_EQ(TimeStamp(kNamingTime), "210709");
    for (const char c : std::string(" #,-.;=@_~"))
        EXPECT_TRUE(IsNameSeparator(c)) << c;
    for (const char c : std::string("a/:+%t"))
        EXPECT_FALSE(IsNameSeparator(c)) << c;
    std::string text = "%t-%T-%tt";
    // Both spellings are replaced wherever they stand, even directly before another letter: "%tt"
    // becomes "5st".
    ReplaceNameToken("%t", "%T", "5s", text);
    EXPECT_EQ(text, "5s-5s-5st");
}

TEST(SequenceFocusPositions, ParsedAndPrinted)
{
    struct Case
    {
        const char* text;
        int32_t position;
        const char* printed;
    };
    const Case cases[] = {
        {"AF 12", 99000012, "AF 12"},  {"AF", 99999, "AF"},
        {"1500", 1500, "1500"},        {"abc", -1, "-1"},
        {"af 12", 12, "12"},           {"-200", 200, "200"},
        {"F:AF 3x", 99000003, "AF 3"}, {"AF 999000", 99999000, "AF 999000"},
    };
    // "AF 12" is kept as 99000000 + 12, and a bare "AF" as 99999. Only capitals count, so "af 12"
    // is read as plain position 12. A minus sign is ignored, and a text without digits gives -1.
    for (const Case& c : cases) {
        const int32_t position = ParseFocusPosition(c.text);
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_EQ(FocusPositionText(position), c.printed) << c.text;
    }
    EXPECT_TRUE(IsNoFocusMove(99999));
    EXPECT_TRUE(IsNoFocusMove(99000001));
    // The offset codes start one above 99000000 and end at 99999000. The bare autofocus code means
    // no move either, but it is not an offset code.
    EXPECT_FALSE(IsNoFocusMove(99000000));
    EXPECT_FALSE(IsNoFocusMove(99999001));
    EXPECT_FALSE(IsFocusOffsetCode(99999));
    EXPECT_EQ(FocusOffsetOf(99000012), 12);
    EXPECT_EQ(FocusOffsetOf(1500), 0);
}

// Three R frames with a focuser move, two G with autofocus, one dark.
TASequence FilterSequence()
{
    TASequence sequence;
    sequence.Start();
    // The range of 6 matches the 3 + 2 + 1 steps added below. Tests using this sequence rely on
    // both staying equal.
    sequence.SetRange(1, 6, true);
    sequence.AddStep(Step(U'R', 60.0f, 1, 1500), 3);
    TASequenceItem green = Step(U'G', 30.0f, 0, AutofocusCode);
    green.AutofocusExposure = 5.0f;
    sequence.AddStep(green, 2);
    sequence.AddStep(Step(U'd', 60.0f, 1), 1);
    return sequence;
}

TEST(SequenceTexts, Descriptions)
{
    const std::vector<std::string> binnings = {"1 x 1", "2 X 2"};
    struct Case
    {
        int32_t frame;
        bool longForm;
        const char* expected;
    };
    const Case cases[] = {
        {1, false, "1 / 6  R 1/3  60s  2x2  F:1500"}, {1, true, "1 / 6    R  1 / 3    60s    2x2    F:1500"},
        {2, false, "2 / 6  R 2/3  60s  2x2"},         {4, false, "4 / 6  G 1/2  30s  1x1  Autofocus 5s"},
        {5, false, "5 / 6  G 2/2  30s  1x1"},         {6, false, "6 / 6  Dark 1/1  60s  2x2"},
    };
    TASequence sequence = FilterSequence();
    // The focus move and the autofocus are shown only at the first frame of their row, so frames 2
    // and 5 leave them out. Binning is an index into the list, whose labels are printed without
    // blanks and with a small x.
    for (const Case& c : cases) {
        sequence.CurrentFrame = c.frame;
        EXPECT_EQ(sequence.DescriptionText(binnings, c.longForm), c.expected) << c.frame << c.longForm;
    }
    sequence.CurrentFrame = 1;
    // With no binning labels the exposure disappears from the text as well, not just the binning.
    EXPECT_EQ(sequence.DescriptionText({}, false), "1 / 6  R 1/3  F:1500");

    TASequence lights;
    lights.Start();
    lights.SetRange(1, 2, true);
    lights.AddStep(Step(U'l', 10.0f, -1), 2);
    // A binning of -1 shows the first label, and a sequence of lights gets no count within the
    // type, since it would repeat the frame count.
    EXPECT_EQ(lights.DescriptionText(binnings, false), "1 / 2  Light  10s  1x1");

    TASequence simple;
    simple.Start();
    simple.SetRange(1, 10, false);
    simple.CurrentFrame = 2;
    EXPECT_EQ(simple.DescriptionText(binnings, true), "2 / 10  Simple sequence");
    simple.Reset();
    EXPECT_EQ(simple.DescriptionText(binnings, true), "");
}

TEST(SequenceTexts, CountersAndStatus)
{
    TASequence sequence = FilterSequence();
    sequence.CurrentFrame = 2;
    EXPECT_EQ(sequence.CounterText(false), "2/6");
    // The argument true counts the finished frames, one less than the current one.
    EXPECT_EQ(sequence.CounterText(true), "1/6");
    EXPECT_EQ(sequence.StatusText(), "2/6  [ 2/3 ]");
    EXPECT_DOUBLE_EQ(sequence.ProgressPercent(), 100.0 * 2 / 6);
    EXPECT_EQ(sequence.CurrentRow(), 0);

    TASequence lights;
    lights.Start();
    lights.SetRange(1, 3, true);
    lights.AddStep(Step(U'l', 10.0f), 3);
    // A run of lights has no bracketed part, because its position would be the same 1/3 again.
    EXPECT_EQ(lights.StatusText(), "1/3");
    lights.Reset();
    EXPECT_EQ(lights.StatusText(), "");
    EXPECT_EQ(lights.CounterText(false), "");
}

TEST(SequenceTexts, RemainingSeconds)
{
    const TASequence sequence = FilterSequence();
    struct Case
    {
        int32_t from;
        double seconds;
    };
    // 3 x 62 for R; G: 32 + 3 (filter) + 3 + 45 (autofocus), 32; dark 62.
    const Case cases[] = {{0, 363.0}, {-4, 363.0}, {3, 126.0}, {5, 62.0}, {6, 0.0}, {100, 0.0}};
    // The argument is a step index, and values outside the list are held at its ends. Changes cost
    // time only against a step already in the sum, so starting at index 3 leaves out the 51 s for
    // filter and autofocus: 32 + 32 + 62 = 126.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(sequence.RemainingSeconds(c.from), c.seconds) << c.from;

    TASequence simple;
    simple.Start();
    simple.SetRange(1, 10, false);
    simple.CurrentFrame = 4;
    simple.CameraExposure = 30.0;
    // Frames 4 to 10 are 7 exposures with 6 gaps of 2 s between them, 222 s in all.
    EXPECT_DOUBLE_EQ(simple.RemainingSeconds(0), 7 * 30.0 + 2 * 6.0);
}

TEST(SequenceSteps, AppendRepeatAndRuns)
{
    TASequence sequence;
    sequence.Start();
    TASequenceItem step = Step(U'R', 1.0f);
    step.Row = 3;
    sequence.AddStep(step, 2);
    sequence.AddStep(Step(U'G', 1.0f), 1);
    // The argument is the number of extra copies: 3 steps plus 2 times 3 make 9.
    sequence.RepeatSteps(2);
    ASSERT_EQ(sequence.StepCount(), 9);
    const std::string marks = [&] {
        std::string text;
        for (int32_t k = 0; k < 9; ++k)
            text += sequence.Steps.GetStep(k).FirstOfRow ? '1' : '0';
        return text;
    }();
    // The pattern 101 comes three times, so each copy marks its rows anew, and the row number 3
    // survives the copying. Indexes outside the list give its first or last step.
    EXPECT_EQ(marks, "101101101");
    EXPECT_EQ(sequence.Steps.GetStep(6).Row, 3);
    EXPECT_EQ(sequence.Steps.GetStep(50).FrameType, U'G');
    EXPECT_EQ(sequence.Steps.GetStep(-3).FrameType, U'R');

    struct Case
    {
        int32_t index;
        int32_t position;
        int32_t length;
    };
    const Case cases[] = {{0, 1, 2}, {1, 2, 2}, {2, 1, 1}, {4, 2, 2}, {99, 1, 1}};
    for (const Case& c : cases) {
        // The odd start value shows that TypeRun writes both results, also for an index past the
        // end, which is taken as the last step, and for an empty list, where both become 0.
        int32_t position = -7;
        int32_t length = -7;
        sequence.Steps.TypeRun(c.index, position, length);
        EXPECT_EQ(position, c.position) << c.index;
        EXPECT_EQ(length, c.length) << c.index;
    }

    TASequenceList empty;
    int32_t position = -7;
    int32_t length = -7;
    empty.TypeRun(0, position, length);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(length, 0);
    const TASequenceItem none = empty.GetStep(3);
    EXPECT_EQ(none.Exposure, -1.0f);
    EXPECT_EQ(none.FocusPosition, -1);
    EXPECT_EQ(none.Binning, -1);
    EXPECT_EQ(none.FrameType, U'l');
}

TEST(SequenceSteps, AtMost10001StepsAreHeld)
{
    TASequenceList list;
    list.Append(Step(U'l', 1.0f), 10000, true);
    // Only one of these five still fits, at index 10000. The surplus is dropped without an error,
    // so callers must look at Count to notice it.
    list.Append(Step(U'd', 1.0f), 5, true);
    EXPECT_EQ(list.Count(), TASequenceList::kMaxSteps);
    EXPECT_EQ(list.GetStep(10000).FrameType, U'd');
    list.Append(Step(U'd', 1.0f), 1, false);
    EXPECT_EQ(list.Count(), TASequenceList::kMaxSteps);
}

TEST(SequenceSteps, RunningThroughTheFrames)
{
    TASequence sequence;
    sequence.SetNames("/f", "T", "-");
    sequence.Start();
    sequence.SetRange(3, 5, true);
    EXPECT_EQ(sequence.CurrentFrame, 3);
    // The frame number itself is tested, not the position in the range: 3 is no multiple of 2 but
    // one of 3. A step of 0 gives true instead of dividing by it.
    EXPECT_FALSE(sequence.EveryNth(2));
    EXPECT_TRUE(sequence.EveryNth(3));
    EXPECT_TRUE(sequence.EveryNth(0));
    sequence.NextFrame();
    sequence.NextFrame();
    EXPECT_TRUE(sequence.IsActive());
    // The third call goes past the last frame 5, which ends the sequence.
    sequence.NextFrame();
    EXPECT_FALSE(sequence.IsActive());

    sequence.LastFocusPosition = 1200;
    sequence.Paused = true;
    sequence.Script.RunScript = 1;
    sequence.Script.ScriptOnly = 1;
    sequence.Script.FileName = "a.ovs";
    // Reset clears the run but not the settings: the last frame, the folder, the suffix code and
    // ScriptOnly stay, while the script's name and its run flag go.
    sequence.Reset();
    EXPECT_EQ(sequence.LastFrame, 5);
    EXPECT_EQ(sequence.CurrentFrame, 1);
    EXPECT_EQ(sequence.LastFocusPosition, -999);
    EXPECT_EQ(sequence.LastFilterLetter, "???");
    EXPECT_FALSE(sequence.Paused);
    EXPECT_EQ(sequence.Script.RunScript, 0);
    EXPECT_EQ(sequence.Script.ScriptOnly, 1);
    EXPECT_EQ(sequence.Script.FileName, "");
    EXPECT_EQ(sequence.Folder, "/f/");
    EXPECT_EQ(sequence.SuffixCode, "-");
    EXPECT_EQ(sequence.CameraExposure, -1.0);
}

TEST(SequenceNeeds, RowsThatChangeFiltersOrFocus)
{
    TTempFolder folder;
    struct Case
    {
        const char* what;
        const char* content; // null: no file
        bool wheel;
        bool focuser;
    };
    const Case cases[] = {
        {"missing", nullptr, false, false},
        {"filter row", "1 10 3 0 1 0 0 5\r\n", true, false},
        {"focus row", "1;10;1;0;1;0;1\r\n", false, true},
        {"decimal comma", "1 10 1,5 0 1 0 1,4\r\n", true, true},
        {"halves to even", "1 10 0,5 0 1 0 0,5\r\n", false, false},
        {"not a row", "# 1 10 3 0 1 0 1\r\nx 1 10 3 0 1 0 1\r\n", false, false},
        {"too few numbers", "1 10 3 0 1 1\r\n", false, false},
        {"rows anywhere", "[Sequence]\r\n1 10 1 0 1 0 0\r\n2 10 4 0 1 0 1\r\n", true, true},
    };
    // A row needs at least seven numbers and must begin with one. The third, if above 1, asks for
    // the wheel, and the seventh, if not 0, for the focuser, both after rounding: 1,5 becomes 2,
    // while 0,5 becomes 0 and asks for nothing.
    for (const Case& c : cases) {
        const std::string file = folder / "sequence.txt";
        std::remove(file.c_str());
        if (c.content) folder.Write("sequence.txt", c.content);
        // Both flags start as the opposite of what is expected, so a result that was never
        // written, for instance when the file is missing, fails the check.
        bool wheel = !c.wheel;
        bool focuser = !c.focuser;
        ReadSequenceNeeds(file, wheel, focuser);
        EXPECT_EQ(wheel, c.wheel) << c.what;
        EXPECT_EQ(focuser, c.focuser) << c.what;
    }
}

} // namespace
} // namespace ov
