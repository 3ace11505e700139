/*
 * Checks what TSequencerModel makes of its nine rows: the saved file and its reloading, frame and
 * time totals, focus texts, the steps handed to a TASequence, and the preview of frame names. Most
 * tests begin with ModelWithFilters, because loading and adding rows clamp or match against the
 * filter and binning lists, which must therefore be set first. File tests work in a temporary
 * folder of their own. The one state shared beyond a test is the platform clock, which the step
 * test replaces and then puts back.
 */
#include "devicewindows/TSequencerModel.h"

#include "base/TickTimer.h"
#include "core/platform/TempFolder.h"
#include "devices/TASequence.h"
#include "devicewindows/SequenceScript.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace ov::test::sequencer_model {

// With dark as 0 and light as 1, the filters take types 2 to 6, and type 5 is the one with an
// empty name. The highest valid indexes are thus 6 for the frame type and 2 for the binning, which
// the clamping tests rely on.
TSequencerModel ModelWithFilters()
{
    TSequencerModel model;
    model.SetFilterNames({"R-Red", "G-Green", "b-Blue", "", "L-Lum"}, 5);
    model.SetBinningNames({"1 X 1", "2 X 2", "3 X 3"});
    return model;
}

// Binary mode keeps CR LF, lone LF and zero bytes as given. The unnamed stream closes at the end
// of its statement, so the file is complete before the path is returned and the call can be nested
// inside a load.
std::string WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SequencerModel, SavesTwelveLinesAndReadsThemBack)
{
    platform::test::TTempFolder folder;
    struct TOptionCase
    {
        bool ShowScript;
        int32_t Execute, Source;
        bool OnlyEvery, Repeat, Extended;
    };
    for (const TOptionCase& c : std::vector<TOptionCase>{{true, 0, 1, true, true, true},
                                                         {false, 2, 0, false, false, false},
                                                         {true, 1, 3, false, true, false}}) {
        TSequencerModel model = ModelWithFilters();
        model.Extended = c.Extended;
        model.ShowScript = c.ShowScript;
        model.ExecuteIndex = c.Execute;
        model.ScriptIndex = c.Source;
        model.OnlyEvery = c.OnlyEvery;
        model.OnlyEveryMinutes = 25;
        model.ScriptFiles = {"<scripts>/a.txt", "/home/me/b 2.txt", "c.txt"};
        model.RepeatTicked = c.Repeat;
        model.RepeatCount = 7;
        model.Rows[0] = {true, 0, 3, 10.0, 0, false, "0"};
        model.Rows[2] = {true, 3, 20, 120.0, 0, true, "AF 12000 5"};
        model.Rows[3] = {false, 4, 2, 0.0015, 2, true, "AF"};
        // The tick follows Extended because a ticked row beyond the first five is what brings the
        // extended view back on loading. The count and exposure are large to try wide numbers.
        model.Rows[6] = {c.Extended, 1, 9999, 99999.0, 1, false, "4500"};
        const std::string first = folder.Path() + "/first.txt";
        model.SaveToFile(first);

        TSequencerModel back = ModelWithFilters();
        ASSERT_EQ(back.LoadFromFile(first), TSequenceLoad::Loaded);
        const std::string second = folder.Path() + "/second.txt";
        back.SaveToFile(second);
        // Saving the reloaded model must give the same bytes, which also catches a lost field that
        // has no check of its own below.
        EXPECT_EQ(platform::test::ReadBytes(first), platform::test::ReadBytes(second));
        EXPECT_EQ(back.Extended, c.Extended);
        EXPECT_EQ(back.ShowScript, c.ShowScript);
        EXPECT_EQ(back.Rows[3].FocusText, "AF");
        EXPECT_DOUBLE_EQ(back.Rows[3].Exposure, 0.0015);
    }
    TSequencerModel model = ModelWithFilters();
    model.Rows[2] = {true, 3, 20, 120.0, 0, true, "AF 12000 5"};
    model.ShowScript = true;
    model.ExecuteIndex = 1;
    model.ScriptIndex = 3;
    const std::vector<std::string> lines = model.FileLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "; Orvetica 9 sequence");
    // A row line holds the row index, tick, frame type, count, exposure, binning index, focus
    // tick, focus position and autofocus exposure, where -1 means no such exposure.
    EXPECT_EQ(lines[1], "0 0 0 1 10 0 0 0 -1");
    // AF 12000 5 is split over the last two fields: 99000000 + 12000 = 99012000, then 5.
    EXPECT_EQ(lines[3], "2 1 3 20 120 0 1 99012000 5");
    EXPECT_EQ(lines[10], "<repeat> 0 2");
    // The numbers are the execute index, the only-every tick, its minutes and the script index.
    // Index 3 stands for the current script and has no file, hence the empty quotes.
    EXPECT_EQ(lines[11], "<script> 1 0 15 3 \"\"");
    model.SaveToFile(folder.Path() + "/bytes.txt");
    const std::string bytes = platform::test::ReadBytes(folder.Path() + "/bytes.txt");
    // The heading has 21 characters, so 23 bytes take in its CR LF as well.
    EXPECT_EQ(bytes.substr(0, 23), "; Orvetica 9 sequence\r\n") << "no byte-order mark, CR LF";
}

TEST(SequencerModel, ShortExposuresAndEmptyFocusTextsReloadAsSaved)
{
    // Values such as 1e-7 and one third are compared exactly after reloading, so the file must
    // carry enough digits to give back the same double.
    const double exposures[] = {0.000032, 0.00005, 0.000005, 1e-7, 1.0 / 3.0, 0.0, 99999.0, 1234.5678};
    // One text for each exposure, as the loop runs over both by the same index. An empty text and
    // 0 must stay apart: the first is saved as position -1, the second as 0.
    const char* focusTexts[] = {"", "", "0", "AF", "AF 12000 5", "", "4500", ""};
    TSequencerModel model = ModelWithFilters();
    // Eight rows are filled, which reaches past the five of the normal view.
    model.Extended = true;
    for (size_t r = 0; r < std::size(exposures); ++r)
        model.Rows[r] = {true, 1, 3, exposures[r], 0, true, focusTexts[r]};
    TSequencerModel back = ModelWithFilters();
    ASSERT_EQ(back.LoadFromLines(model.FileLines()), TSequenceLoad::Loaded);
    for (size_t r = 0; r < std::size(exposures); ++r) {
        SCOPED_TRACE(model.FileLines()[r + 1]);
        EXPECT_EQ(back.Rows[r].Exposure, exposures[r]);
        EXPECT_EQ(back.Rows[r].FocusText, focusTexts[r]);
        EXPECT_EQ(back.Rows[r].Count, 3);
        EXPECT_TRUE(back.Rows[r].FocusTicked);
    }
    EXPECT_EQ(model.FileLines()[1], "0 1 1 3 0.000032 0 1 -1 -1");

    // A former writer put short exposures in exponent form.
    TSequencerModel old = ModelWithFilters();
    ASSERT_EQ(
        old.LoadFromLines({"; Orvetica 9 sequence", "0 1 1 3 3.2E-005 0 1 -1 -1", "1 1 1 3 5e-05 0 0 12 -1"}),
        TSequenceLoad::Loaded);
    EXPECT_EQ(old.Rows[0].Exposure, 3.2e-5);
    EXPECT_EQ(old.Rows[0].FocusText, "");
    EXPECT_EQ(old.Rows[1].Exposure, 5e-5);
    // The focus text is kept even though its tick is 0, so unticking does not lose the position.
    EXPECT_EQ(old.Rows[1].FocusText, "12");
    EXPECT_FALSE(old.Rows[1].FocusTicked);
}

// ReadSequenceNeeds reads the saved file without a model, so its idea of a row can drift from the
// loader's. Both are given the same rows here and must agree on whether a filter wheel and a
// focuser are needed.
TEST(SequencerModel, TheTargetRunnerReadsTheRowsAsTheLoaderDoes)
{
    platform::test::TTempFolder folder;
    const std::string file = folder.Path() + "/seq.txt";
    // Saved by this writer, then read by the runner's needs reader.
    for (const bool focus : {false, true}) {
        TSequencerModel model = ModelWithFilters();
        model.Rows[0] = {true, 2, 3, 0.000032, 0, focus, ""};
        model.SaveToFile(file);
        bool wheel = false;
        // Starts at the opposite of the expected value, so a reader that leaves the flag untouched
        // fails.
        bool focuser = !focus;
        ReadSequenceNeeds(file, wheel, focuser);
        EXPECT_TRUE(wheel);
        EXPECT_EQ(focuser, focus) << model.FileLines()[1];
    }
    // Rows a former writer saved with the exposure in exponent form.
    struct Case
    {
        const char* row;
        bool wheel;
        bool focuser;
    };
    // The frame type stands before the exposure and the focus tick two fields after it. A reader
    // that split 3.2E-005 into 3.2 and -005 would shift the later fields by one and, in the first
    // row, take the binning 0 for the focus tick 1.
    const Case cases[] = {
        {"0 1 1 3 3.2E-005 0 1 -1 -1", false, true},
        {"0 1 2 3 3.2E-005 1 0 -1 -1", true, false},
        {"0 1 1 3 5e-05 0 0 12 -1", false, false},
        {"0 1 3 3 0.000032 0 1 -1 -1", true, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = {"; Orvetica 9 sequence", c.row};
        WriteText(file, lines[0] + "\r\n" + lines[1] + "\r\n");
        bool wheel = !c.wheel;
        bool focuser = !c.focuser;
        ReadSequenceNeeds(file, wheel, focuser);
        EXPECT_EQ(wheel, c.wheel) << c.row;
        EXPECT_EQ(focuser, c.focuser) << c.row;
        TSequencerModel loaded = ModelWithFilters();
        ASSERT_EQ(loaded.LoadFromLines(lines), TSequenceLoad::Loaded) << c.row;
        EXPECT_EQ(loaded.Rows[0].FocusTicked, c.focuser) << c.row;
        // Types above 1 are filters, and these alone need the wheel.
        EXPECT_EQ(loaded.Rows[0].FrameType > 1, c.wheel) << c.row;
    }
}

TEST(SequencerModel, LoadingTakesOnlyWhatTheFileSays)
{
    platform::test::TTempFolder folder;
    TSequencerModel model = ModelWithFilters();
    EXPECT_EQ(model.LoadFromFile(folder.Path() + "/missing.txt"), TSequenceLoad::Missing);
    // A single line is too short to be a sequence, even when it is a valid row, and that row must
    // not be taken over.
    EXPECT_EQ(model.LoadFromFile(WriteText(folder.Path() + "/one.txt", "0 1 1 5 30 0 0 0 -1\r\n")),
              TSequenceLoad::BadLength);
    EXPECT_FALSE(model.Rows[0].Ticked);
    std::string many;
    // Forty-one lines are one more than the loader accepts.
    for (int32_t i = 0; i < 41; ++i)
        many += "; line\r\n";
    EXPECT_EQ(model.LoadFromFile(WriteText(folder.Path() + "/many.txt", many)), TSequenceLoad::BadLength);

    // Rows 5..8 are left as they were; indexes are clamped to the lists.
    model.Rows[7] = {true, 1, 4, 60.0, 0, false, "0"};
    model.ShowScript = true;
    model.ShowFocuser = false;
    // Row 0 asks for type 40 and binning 7, which become 6 and 2. The line for row 12 lies outside
    // 0 to 8, yet the load still succeeds. Row 4 has its focus tick set, and the script line
    // carries no numbers.
    const std::string file = WriteText(folder.Path() + "/part.txt", "; Orvetica 9 sequence\r\n"
                                                                    "0 1 40 5 30 7 0 0 -1\r\n"
                                                                    "12 1 1 5 30 0 0 0 -1\r\n"
                                                                    "4 1 2 3 2.5 1 1 1500 -1\r\n"
                                                                    "<repeat> 1 5\r\n"
                                                                    "<script> none\r\n");
    ASSERT_EQ(model.LoadFromFile(file), TSequenceLoad::Loaded);
    EXPECT_EQ(model.Rows[0].FrameType, 6);
    EXPECT_EQ(model.Rows[0].Binning, 2);
    EXPECT_TRUE(model.Rows[7].Ticked);
    EXPECT_EQ(model.Rows[7].Count, 4);
    EXPECT_EQ(model.Rows[4].FocusText, "1500");
    EXPECT_TRUE(model.ShowFocuser) << "a focus row switches the column on";
    EXPECT_FALSE(model.ShowScript) << "no script line";
    EXPECT_FALSE(model.Extended) << "row 7 was not in the file";
    EXPECT_TRUE(model.RepeatTicked);
    EXPECT_EQ(model.RepeatCount, 5);

    // Script lines: fewer than four numbers is no script line; short paths are not taken.
    model.ScriptFiles = {"keep1", "keep2", "keep3"};
    // The four numbers are taken even though the path ab is too short to replace keep2: run at
    // index 0, only every 20 minutes, script 1.
    ASSERT_EQ(model.LoadFromLines({"; x", "<script> 0 1 20 1 \"ab\""}), TSequenceLoad::Loaded);
    EXPECT_TRUE(model.ShowScript);
    EXPECT_EQ(model.ScriptFiles[1], "keep2");
    EXPECT_TRUE(model.OnlyEvery);
    EXPECT_EQ(model.OnlyEveryMinutes, 20);
    // The path is taken from between the quotes, so its blanks and its digit 3 are not read as
    // further fields.
    ASSERT_EQ(model.LoadFromLines({"; x", "<script> 1 0 20 2 \"/s/my script 3.txt\""}),
              TSequenceLoad::Loaded);
    EXPECT_EQ(model.ScriptFiles[2], "/s/my script 3.txt");
    EXPECT_EQ(model.ScriptIndex, 2);
    ASSERT_EQ(model.LoadFromLines({"; x", "<script> 1 0 20"}), TSequenceLoad::Loaded);
    EXPECT_FALSE(model.ShowScript);
}

// Files of two to forty lines that are no sequences: random bytes, text
// without a line the sequencer knows, a row among binary lines. Each is
// refused and leaves every row as it was.
TEST(SequencerModel, FilesOfAnotherKindAreRefusedWhole)
{
    std::string noise;
    uint32_t seed = 12345;
    for (int32_t i = 0; i < 600; ++i) {
        // The fixed seed makes the noise the same on each run, and unsigned arithmetic wraps
        // without overflow trouble. The top byte is used because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        noise += static_cast<char>(seed >> 24);
        // Line ends at set intervals give the noise at least ten lines, so it is not refused
        // merely for being too short.
        if (i % 60 == 59) noise += '\n';
    }
    // The last text is joined from pieces because a string built from a plain literal stops at the
    // first zero byte; the 20 is the length of the row with its line end.
    const std::string texts[] = {
        noise,
        "Dear observer,\nthe dome opens at nine.\n",
        "0 1 1 5 30 0 0 0 -1\n\x01\x02\x03 binary\n",
        std::string("3 1 2 4 60 1 0 0 -1\n", 20) + std::string(1, '\0') + "\n",
    };
    platform::test::TTempFolder folder;
    for (const std::string& text : texts) {
        TSequencerModel model = ModelWithFilters();
        model.Rows[0] = {true, 1, 4, 60.0, 0, false, "0"};
        model.ShowScript = true;
        EXPECT_EQ(model.LoadFromFile(WriteText(folder.Path() + "/other.txt", text)),
                  TSequenceLoad::NotASequence)
            << text;
        EXPECT_EQ(model.Rows[0].Count, 4) << text;
        // Row 3 is the valid row in the last text. It must stay unticked, which shows that the
        // check comes before anything is stored.
        EXPECT_FALSE(model.Rows[3].Ticked) << text;
        EXPECT_TRUE(model.ShowScript) << text;
    }
}

TEST(SequencerModel, OlderFilesKeepTheirAutofocusStart)
{
    TSequencerModel model = ModelWithFilters();
    ASSERT_EQ(model.LoadFromLines({"; Orvetica sequence", "0 1 1 2 10 0 1 993000", "1 1 1 2 10 0 1 995001",
                                   "2 1 1 2 10 0 1 990999 7"}),
              TSequenceLoad::Loaded);
    // Under the older heading 993000 means autofocus from 993000 - 990000 = 3000. The neighbours
    // 995001 and 990999 fall outside that range and stay plain positions.
    EXPECT_EQ(model.Rows[0].FocusText, "AF 3000");
    EXPECT_EQ(model.Rows[1].FocusText, "995001");
    EXPECT_EQ(model.Rows[2].FocusText, "990999 7");
    // The same numbers in a current file stay positions.
    ASSERT_EQ(model.LoadFromLines({"; Orvetica 9 sequence", "0 1 1 2 10 0 1 993000"}), TSequenceLoad::Loaded);
    EXPECT_EQ(model.Rows[0].FocusText, "993000");
    // A row without a focuser action keeps none.
    ASSERT_EQ(model.LoadFromLines({"; x", "0 1 1 2 10 0 1 -1 -1"}), TSequenceLoad::Loaded);
    EXPECT_EQ(TSequencerModel::FocusPositionOf(model.Rows[0].FocusText), -1);
}

TEST(SequencerModel, TotalsAndTheirText)
{
    TSequencerModel model = ModelWithFilters();
    model.ShowScript = false;
    int32_t frames = 0, seconds = 0;
    model.Totals(frames, seconds);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(model.TotalTimeText(), "0'");
    EXPECT_TRUE(model.IsEmpty());
    model.Rows[0] = {true, 0, 3, 10.0, 0, false, "0"};
    model.Rows[1] = {true, 0, 3, 10.0, 0, false, "0"};
    model.SetRepeat(2);
    model.Totals(frames, seconds);
    EXPECT_EQ(frames, 12);
    // Each 10 s frame counts 2 s more, so 12 frames take 12 * 12 = 144 s. The text drops the
    // remaining 24 s and shows 2 minutes.
    EXPECT_EQ(seconds, 144);
    EXPECT_EQ(model.TotalTimeText(), "2'");
    model.ShowScript = true;
    model.ExecuteIndex = 0;
    EXPECT_EQ(model.TotalTimeText(), "2' + Scr.");

    struct TRowCase
    {
        TSequencerRow Row;
        bool Focuser;
        int32_t Seconds;
    };
    // Exposures are rounded with halves going to the even number, so 10.5 and 9.5 both count as
    // 10, plus 2 for the frame. A filter or a plain focus position adds 3 s and an autofocus 48 s,
    // but nothing is added for focusing while the column is hidden. An exposure of 0.4 counts as
    // 0, so two frames take 4 s.
    for (const TRowCase& c : std::vector<TRowCase>{
             {{true, 2, 1, 10.5, 0, false, "0"}, true, 12 + 3},
             {{true, 1, 1, 9.5, 0, true, "1200"}, true, 12 + 3},
             {{true, 1, 1, 10, 0, true, "AF 300"}, true, 12 + 48},
             {{true, 1, 1, 10, 0, true, "AF"}, true, 12 + 48},
             {{true, 1, 1, 10, 0, true, "AF"}, false, 12},
             {{true, 1, 2, 0.4, 0, false, "0"}, true, 4},
         }) {
        TSequencerModel one = ModelWithFilters();
        one.ShowFocuser = c.Focuser;
        one.Rows[0] = c.Row;
        one.Totals(frames, seconds);
        EXPECT_EQ(seconds, c.Seconds) << c.Row.FocusText;
    }
    // Rows 5..8 count only in the extended view.
    TSequencerModel wide = ModelWithFilters();
    wide.Rows[6] = {true, 2, 5, 60.0, 0, false, "0"};
    EXPECT_TRUE(wide.IsEmpty());
    EXPECT_FALSE(wide.UsesFilterWheel());
    wide.Extended = true;
    EXPECT_TRUE(wide.UsesFilterWheel());
    // 20,000 frames show as 10,000, the time scaled alike.
    wide.Rows[6] = {true, 1, 5000, 58.0, 0, false, "0"};
    // 5000 frames of 58 + 2 s, four times over, make 20,000 frames and 1,200,000 s. Halving both
    // gives 10,000 frames and 600,000 s, which is 166 h 40 min.
    wide.SetRepeat(4);
    wide.Totals(frames, seconds);
    EXPECT_EQ(frames, 10000);
    EXPECT_EQ(seconds, 600000);
    EXPECT_EQ(wide.TotalTimeText(), "166h 40'");
}

TEST(SequencerModel, FocusTextsAndTint)
{
    struct TFocusCase
    {
        std::string Text;
        int32_t Position, Exposure, MenuStart;
    };
    // An autofocus exposure is held to 1 to 30, so 40 gives 30 and 0 gives 1, and it counts only
    // as the second of exactly two numbers. Bare AF has position 99999; the same number typed as
    // plain text therefore opens the menu at 1000 and not at itself.
    for (const TFocusCase& c : std::vector<TFocusCase>{{"0", 0, -1, 0},
                                                       {"", -1, -1, 0},
                                                       {"AF", 99999, -1, 0},
                                                       {"AF 12000", 99012000, -1, 12000},
                                                       {"AF 12000 40", 99012000, 30, 12000},
                                                       {"AF 12000 0", 99012000, 1, 12000},
                                                       {"AF 12000 5 7", 99012000, -1, 12000},
                                                       {"99999", 99999, -1, 1000},
                                                       {"4500", 4500, -1, 4500}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TSequencerModel::FocusPositionOf(c.Text), c.Position);
        EXPECT_EQ(TSequencerModel::FocusExposureOf(c.Text), c.Exposure);
        EXPECT_EQ(TSequencerModel::FocusMenuStart(c.Text), c.MenuStart);
    }
    // $00BBGGRR: white less 50/30/50, then the tint of the number count.
    EXPECT_EQ(TSequencerModel::AutofocusTint(0xFFFFFF, "AF"), 0xFFCFAFu);
    EXPECT_EQ(TSequencerModel::AutofocusTint(0xFFFFFF, "AF 1 2"), 0xAFFFAFu);
    // The amounts are hexadecimal and stop at zero: blue 20 less 50 is 00, green 40 less 30 is 10,
    // and red 10 less 50 would be 00. Three numbers then set red to FF, as none sets blue and two
    // set green.
    EXPECT_EQ(TSequencerModel::AutofocusTint(0x204010, "AF 1 2 3"), 0x000010FFu);
}

TEST(SequencerModel, StepsRowsAndScriptHook)
{
    platform::TManualClock clock(5000);
    // The model and timer take their time from this clock. It is a local object, so the pointer to
    // it has to be withdrawn before the test ends.
    platform::SetClock(&clock);
    TSequencerModel model = ModelWithFilters();
    model.Rows[0] = {true, 0, 2, 30.25, 1, true, "AF 100 4"};
    model.Rows[1] = {true, 4, 1, 5.0, 0, false, "0"};
    model.Rows[2] = {true, 5, 1, 5.0, 2, false, "0"};
    model.Rows[3] = {true, 6, 1, 5.0, 2, false, "0"};
    model.ShowFocuser = true;
    model.SetRepeat(2);
    model.ShowScript = true;
    model.ExecuteIndex = 1;
    model.OnlyEvery = true;
    model.OnlyEveryMinutes = 3;
    model.ScriptIndex = 0;
    model.ScriptFiles[0] = " <scripts>\\night.txt ";
    TASequence sequence;
    model.BuildSequence(sequence, "/home/u/Script/");
    // The rows hold 2 + 1 + 1 + 1 = 5 frames, and two passes make 10 steps. Steps 0 and 1 are the
    // darks, 2 to 4 the filter rows, and step 5 is row 0 again.
    ASSERT_EQ(sequence.StepCount(), 10);
    const TASequenceItem first = sequence.Steps.GetStep(0);
    EXPECT_EQ(first.FrameType, U'd');
    EXPECT_FLOAT_EQ(first.Exposure, 30.25f);
    EXPECT_EQ(first.Binning, 1);
    EXPECT_EQ(first.FocusPosition, 99000100);
    EXPECT_FLOAT_EQ(first.AutofocusExposure, 4.0f);
    EXPECT_EQ(sequence.Steps.GetStep(2).FrameType, U'B') << "upper-cased";
    EXPECT_EQ(sequence.Steps.GetStep(3).FrameType, U'x') << "an empty filter name";
    EXPECT_EQ(sequence.Steps.GetStep(4).FrameType, U'L');
    EXPECT_EQ(sequence.Steps.GetStep(5).Row, 0);
    EXPECT_EQ(sequence.Script.RunScript, 1);
    EXPECT_EQ(sequence.Script.RunBefore, 1);
    EXPECT_EQ(sequence.Script.ScriptOnly, 1);
    // The model holds minutes and the step list seconds: 3 * 60 = 180, which the timer below takes
    // as 180000 milliseconds.
    EXPECT_EQ(sequence.Script.ScriptOnlyInterval, 180);
    // The blanks around the name are trimmed, and the placeholder is replaced by the folder even
    // when a backslash follows it.
    EXPECT_EQ(sequence.Script.FileName, "/home/u/Script/night.txt");
    TTickTimer interval{sequence.Script.TickStamp, nullptr};
    EXPECT_TRUE(interval.Expired(180000)) << "the first test finds the interval over";
    platform::SetClock(nullptr);

    // Script names.
    struct TNameCase
    {
        std::string Edit;
        std::string Name;
    };
    // A bare name is looked for in the script folder and an absolute path is left alone. An empty
    // text stays empty, as otherwise the folder itself would pass for a script.
    for (const TNameCase& c : std::vector<TNameCase>{
             {"<scripts>/a.txt", "/s/a.txt"}, {"b.txt", "/s/b.txt"}, {"/x/c.txt", "/x/c.txt"}, {"", ""}}) {
        model.ScriptFiles[0] = c.Edit;
        EXPECT_EQ(model.ScriptFileName("/s/"), c.Name) << c.Edit;
    }
    model.ScriptIndex = 3;
    EXPECT_EQ(model.ScriptFileName("/s/"), "<CURRENT>");
    // The reverse of ScriptFileName: a path below the script folder gets the placeholder back,
    // subfolders included, and other paths are shown whole.
    EXPECT_EQ(TSequencerModel::ScriptFileEditText("/s/sub/a.txt", "/s/"), "<scripts>/sub/a.txt");
    EXPECT_EQ(TSequencerModel::ScriptFileEditText("/t/a.txt", "/s/"), "/t/a.txt");
}

// A filter row is known by the whole first character of the filter's name,
// however many bytes it takes: in the step, the generated script and the
// frame names. Ä, Å, Ö and Ü share their first byte and stay four filters.
TEST(SequencerModel, AFilterIsKnownByItsWholeFirstCharacter)
{
    struct TLetterCase
    {
        std::string Name;
        char32_t Code;
        std::string Letter;
    };
    // The names begin with characters of one to four UTF-8 bytes. When adding a case, note that a
    // hex escape takes in any hex digit that follows it, so a name going on with a to f needs its
    // literal split there.
    const std::vector<TLetterCase> cases = {
        {"r-Red", U'R', "R"},
        {"\xC3\x84rger", U'\u00C4', "\xC3\x84"},
        {"\xC3\x85sa", U'\u00C5', "\xC3\x85"},
        {"\xC3\x96l", U'\u00D6', "\xC3\x96"},
        {"\xC3\x9C-UV", U'\u00DC', "\xC3\x9C"},
        {"\xE2\x82\xAC-Euro", U'\u20AC', "\xE2\x82\xAC"},
        {"\xF0\x9D\x90\x91-Bold", U'\U0001D411', "\xF0\x9D\x90\x91"},
        {"", U'x', "x"},
    };
    std::vector<std::string> names;
    for (const TLetterCase& c : cases)
        names.push_back(c.Name);
    TSequencerModel model;
    model.SetFilterNames(names, static_cast<int32_t>(names.size()));
    model.SetBinningNames({"1 X 1"});
    const double now = 46024.0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TLetterCase& c = cases[i];
        const int32_t type = 2 + static_cast<int32_t>(i);
        EXPECT_EQ(model.FrameTypeCode(type), c.Code) << c.Name;
        // Leaves only the row set next, so the script and the preview both show a single filter in
        // each pass.
        model.ClearRows();
        model.Rows[0] = {true, type, 1, 5.0, 0, false, "0"};
        const std::vector<std::string> script = BuildSequenceScript(model, {"M1", "-", "", 1, 1});
        EXPECT_NE(std::find(script.begin(), script.end(), "Sequence(\"" + c.Letter + "\", 1, 5, 1, -1)"),
                  script.end())
            << c.Name;
        const std::vector<std::string> frames = SequencePreviewLines(model, "M1", "-", 5.0, 0, false, now);
        // A heading, a blank line and one name for the one frame.
        ASSERT_EQ(frames.size(), 3u) << c.Name;
        EXPECT_EQ(frames[2], "M1-001-" + c.Letter + ".fit") << c.Name;
    }
}

TEST(SequencerModel, AddClearAndRepeat)
{
    TSequencerModel model = ModelWithFilters();
    ASSERT_TRUE(model.AddRow("", 1, 1, 1, "")) << "every kind begins with an empty text";
    EXPECT_EQ(model.Rows[0].FrameType, 0) << "the first kind";
    model.ClearRows();
    EXPECT_FALSE(model.AddRow("x", 1, 1, 1, ""));
    model.ShowFocuser = false;
    ASSERT_TRUE(model.AddRow("l", 4, 12.5, 9, ""));
    // Dark comes first in the list and light second, so light is found before the filter L-Lum at
    // type 6.
    EXPECT_EQ(model.Rows[0].FrameType, 1) << "the first entry beginning with l";
    EXPECT_EQ(model.Rows[0].Binning, 2) << "clamped to the list";
    // An empty focus text leaves the row at 0 and the column hidden, while AF 300 below ticks the
    // focus and shows the column.
    EXPECT_EQ(model.Rows[0].FocusText, "0");
    EXPECT_FALSE(model.ShowFocuser);
    ASSERT_TRUE(model.AddRow("B", 1, 1, 0, "AF 300"));
    EXPECT_EQ(model.Rows[1].FrameType, 4);
    // Binning is clamped at both ends: 9 became 2 above, and 0 gives 0.
    EXPECT_EQ(model.Rows[1].Binning, 0);
    EXPECT_TRUE(model.Rows[1].FocusTicked);
    EXPECT_TRUE(model.ShowFocuser);
    // Rows 0 and 1 are in use already, so seven more fill the model and the next call must fail.
    for (int32_t i = 2; i < TSequencerModel::RowCount; ++i)
        EXPECT_TRUE(model.AddRow("dark", 1, 1, 1, ""));
    EXPECT_FALSE(model.AddRow("dark", 1, 1, 1, "")) << "all nine rows ticked";
    model.SetRepeat(1000);
    EXPECT_TRUE(model.RepeatTicked);
    EXPECT_EQ(model.RepeatCount, 999);
    model.ClearRows();
    EXPECT_FALSE(model.RepeatTicked);
    EXPECT_FALSE(model.Rows[8].Ticked);
    // A single pass is no repeat, so the tick goes off and the count goes to 2, the least a repeat
    // can have.
    model.SetRepeat(1);
    EXPECT_FALSE(model.RepeatTicked);
    EXPECT_EQ(model.RepeatCount, 2);
}

TEST(SequencerModel, PreviewNamesEveryFrame)
{
    TSequencerModel model = ModelWithFilters();
    // 2026-01-02 03:04:05 local.
    const double now = 46024.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0;
    // With no row ticked the preview shows an example instead: a heading, a blank line and ten
    // names.
    std::vector<std::string> lines = SequencePreviewLines(model, "M31", "-", 60.0, 0, false, now);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Example, for the simple sequencer");
    EXPECT_EQ(lines[1], "");
    EXPECT_NE(lines[2], lines[3]);
    model.Rows[0] = {true, 2, 2, 10.0, 0, false, "0"};
    // The row's two frames replace the example, and the flag before the time adds the compression
    // note to the heading.
    lines = SequencePreviewLines(model, "M31", "-", 60.0, 0, true, now);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "2 files (compressed FITS)");
}

} // namespace ov::test::sequencer_model
