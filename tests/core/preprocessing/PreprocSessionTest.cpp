/*
 * Checks how a preprocessing set-up is written as lines of "key=value" under "#PREPROCESSING" and
 * read back, and how its file lists and motion values behave. Most loads go through LoadSession,
 * whose second argument decides what a missing file does: with null it ends the load, with a list
 * the name is collected and the load goes on. Alignment settings live in GlobalAlign() outside the
 * session object, so the first fixture resets them around every test. The second fixture opens
 * documents, for entries that name an open image and for a script run.
 */
#include "app/commands/TOVMasterTool.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"
#include "dialogs/AlignEngine.h"
#include "preprocessing/TPreprocSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ov::test {
namespace preproc_session_test {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

// The last line gets its line end too, which is the exact form SaveSessionFile writes;
// WriterOrderAndForms compares the bytes.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Gives each test four small files that exist. Their content is a single "x", no image at all, and
// the sessions naming them still load, so loading depends on the files being there and not on
// reading them.
class PreprocSessionTest : public ::testing::Test
{
protected:
    // Reset on both sides: a test must not start with alignment settings from an earlier one, nor
    // leave its own behind.
    void SetUp() override { ResetGlobalAlign(); }
    void TearDown() override { ResetGlobalAlign(); }

    // The text of the lines after the first line.
    static std::string Session(const std::vector<std::string>& lines)
    {
        std::vector<std::string> all = {"#PREPROCESSING"};
        all.insert(all.end(), lines.begin(), lines.end());
        return Join(all);
    }

    // Has to stay above the paths. Members are initialised in the order of declaration, and the
    // four initialisers below already write into this folder.
    TTempFolder folder;
    std::string light1 = folder.Write("L1.fit", "x");
    std::string light2 = folder.Write("L2.fit", "x");
    std::string dark = folder.Write("D1.fit", "x");
    std::string flat = folder.Write("F1.fit", "x");
};

// Every option set, written, read into a fresh set-up and written again,
// gives the same text; "Keep all images open" is off after the load.
TEST_F(PreprocSessionTest, SaveLoadSaveIsIdentical)
{
    // The first entry changes nothing and so covers the defaults; the others set options that
    // could not all be on together, such as manual and automatic alignment. Numbers stay inside
    // the reader's limits, since a value it cuts back would be written differently the second
    // time.
    const std::vector<std::function<void(TPreprocSession&)>> setups = {
        [](TPreprocSession&) {},
        [this](TPreprocSession& s) {
            s.Lists[kListImages] = {light1, "_._o_._2", light2};
            s.Lists[kListDark] = {dark};
            s.Lists[kListFlat] = {flat};
            s.Lists[kListDefect] = {dark};
            s.ImagesMode = kImagesMinimum;
            s.MasterMode = {0, 1, 2, 3, 1};
            s.CBDfoIm = s.CBDfoAdu = true;
            s.EdDfoAdu = 123.5;
            s.CBDmapFl = true;
            s.CBDefectMapMode = 2;
            s.AlignMode = kAlignManual;
            s.CBCutMissingBorders = true;
        },
        [](TPreprocSession& s) {
            s.AlignMode = kAlignAuto;
            // Goes to the shared alignment object, not to s, so the setting also stays in place
            // for the set-ups after this one.
            GlobalAlign().SetSettingsText("3");
            s.CBMinorPn = true;
            s.CBFollowMode = 2;
            s.EdMotX = 0.125;
            s.EdMotY = -3;
            s.CBWeightSN = s.CBWeightFWHM = true;
            s.EdWeightSN = 150;
            s.CBRjFwhm = s.CBRjBackground = true;
            s.EdRjBackground = 2500;
            s.CBImResize = s.CBImDrizzle = s.CBDrizzleLowPass = true;
            s.EdResizeX = 800;
            s.CBOpera = s.CBRemoveStars = true;
            // Each call appends one filter to the list; the third field tells whether it is
            // applied after, as the Filter cases of ReaderTable show.
            ParseFilterListItem("3|1.5|0", s.OperaLV);
            ParseFilterListItem("90|2|1", s.OperaLV);
        },
        [](TPreprocSession& s) {
            s.CBMinorPn = true;
            s.CBFollowMode = 1;
            s.EdMm = 10;
            s.EdMa = 90;
            s.CBMotFlipped = true;
            s.CBNormalize = {true, false, true, false, true};
            s.CBNormalizeMethod = {0, 1, 2, 2, 1};
            s.EdSigma = {2.5, 3, 9.5, 4, 1.5};
            s.CBAsk = s.CBShowMasters = s.CBReport = s.CBStarStats = s.CBMT = true;
            s.CBRemoveNegative = false;
            s.CBResult16bit = s.CBResultFloat = true;
            s.CBOpera = true;
        },
    };
    for (size_t i = 0; i < setups.size(); ++i) {
        TPreprocSession source;
        setups[i](source);
        // On in both sessions, so that the false expected after the load proves that loading
        // switched it off and that it was not merely the default.
        source.CBKeep = true;
        std::vector<std::string> first;
        source.SaveSession(first);

        TPreprocSession loaded;
        loaded.CBKeep = true;
        std::vector<std::string> missing;
        ASSERT_TRUE(loaded.LoadSession(Join(first), &missing)) << i;
        EXPECT_TRUE(missing.empty()) << i;
        EXPECT_FALSE(loaded.CBKeep) << i;
        std::vector<std::string> second;
        loaded.SaveSession(second);
        // Comparing the text covers every option the writer puts out without naming them one by
        // one. Options it leaves out, like CBKeep, need their own check.
        EXPECT_EQ(second, first) << i;
        EXPECT_EQ(loaded.Lists, source.Lists) << i;
    }
}

TEST_F(PreprocSessionTest, WriterOrderAndForms)
{
    TPreprocSession s;
    s.Lists[kListImages] = {light1};
    s.ImagesMode = kImagesMinimum;
    s.AlignMode = kAlignNone;
    s.CBDfoAdu = true;
    s.EdDfoAdu = 3000;
    // Lies below 1.5, the lower limit the reader falls back to. The writer puts the field out as
    // it stands, so "SigmaImages=0.8" is expected and the limit is a matter for loading alone.
    s.EdSigma[kListImages] = 0.8;
    std::vector<std::string> lines;
    s.SaveSession(lines);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "#PREPROCESSING");
    EXPECT_EQ(lines[1], "Image=" + light1);
    // The number is the position of the mode, Minimum being 8. The index checks that follow fix
    // the order of the lines, so a new key in the middle would move them.
    EXPECT_EQ(lines[2], "CombineMethod=8");
    EXPECT_EQ(lines[3], "CombineDark=1");
    EXPECT_EQ(lines[7], "ScaledDarksImages=0");
    EXPECT_EQ(lines[11], "ScaledDarksBiasADU=3000");
    EXPECT_EQ(lines[12], "AlignMethod=0");
    EXPECT_EQ(lines[13], "FollowMP=0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SigmaImages=0.8"), lines.end());
    EXPECT_EQ(lines.back(), "ExtraFilters=0");

    // Written without a byte-order mark, so the file begins "#PRE".
    const std::string file = folder / "session.txt";
    ASSERT_TRUE(s.SaveSessionFile(file));
    // Equal bytes prove three things at once: no mark in front, CR LF after each line, and one
    // after the last.
    EXPECT_EQ(ReadBytes(file), Join(lines));
}

// One line after the first line, what the set-up holds afterwards.
struct TParseCase
{
    std::string Line;
    // Gets the session after the load and looks only at what its line should have changed or left
    // alone.
    std::function<bool(const TPreprocSession&)> Check;
    const char* What;
};

TEST_F(PreprocSessionTest, ReaderTable)
{
    // Keys match in any case but not with a blank before "=". Numbers outside their range are cut
    // to the nearest limit: CombineMethod 12 becomes 8, CombineBias 7 becomes 4, ResizeX 30000
    // becomes 24000. An index such as ModeMP=4 or a flag of 2 is ignored instead and keeps the old
    // value. NormalizeMethodDarks counts from 1, so 1 gives index 0.
    const std::vector<TParseCase> cases = {
        {"CombineMethod=0", [](const TPreprocSession& s) { return s.ImagesMode == kImagesAverage; },
         "0 -> Average"},
        {"CombineMethod=abc", [](const TPreprocSession& s) { return s.ImagesMode == kImagesAverage; },
         "letters"},
        {"CombineMethod=12", [](const TPreprocSession& s) { return s.ImagesMode == kImagesMinimum; },
         "12 -> Minimum"},
        {"combinebias=7", [](const TPreprocSession& s) { return s.MasterMode[kListBias] == kMasterNone; },
         "bias 4"},
        {"IMAGE=" + light1,
         [this](const TPreprocSession& s) {
             return s.Lists[kListImages].size() == 1u && s.Lists[kListImages][0] == light1;
         },
         "capitals"},
        {"image=" + light1, [](const TPreprocSession& s) { return s.Lists[kListImages].size() == 1u; },
         "lower case"},
        {"Image = " + light1, [](const TPreprocSession& s) { return s.Lists[kListImages].empty(); },
         "blank before ="},
        {"=x", [](const TPreprocSession& s) { return s.Lists[kListImages].empty(); }, "empty key"},
        {"Image=_._o_._2",
         [](const TPreprocSession& s) {
             return s.Lists[kListImages] == std::vector<std::string>{"_._o_._2"};
         },
         "separator"},
        {"Dark=" + light1 + ".ser", [](const TPreprocSession& s) { return s.Lists[kListDark].empty(); },
         "video in darks"},
        {"RejectFWHM=40", [](const TPreprocSession& s) { return s.CBRjFwhm && s.EdRjFwhm == 15.0; },
         "limit 15"},
        {"RejectRoundness=0.5 and more",
         [](const TPreprocSession& s) { return s.CBRjRound && s.EdRjRound == 0.5; }, "lenient"},
        {"SigmaImages=abc", [](const TPreprocSession& s) { return s.EdSigma[kListImages] == 1.5; },
         "unreadable -> lower limit"},
        {"sigma=5", [](const TPreprocSession& s) { return s.EdSigma[kListImages] == 5.0; }, "old key"},
        {"ResizeX=30000", [](const TPreprocSession& s) { return s.EdResizeX == 24000; }, "resize limit"},
        {"ConfirmAll=2", [](const TPreprocSession& s) { return s.CBAsk; }, "flag 2 leaves it"},
        {"Multithreading=0", [](const TPreprocSession& s) { return !s.CBMT; }, "flag 0"},
        {"ModeMP=4", [](const TPreprocSession& s) { return s.CBFollowMode == 1; }, "index out of range"},
        {"NormalizeMethodDarks=1",
         [](const TPreprocSession& s) { return s.CBNormalizeMethod[kListDark] == 0; }, "index"},
        {"AlignMethod=0", [](const TPreprocSession& s) { return s.AlignMode == kAlignNone; }, "None"},
        {"AlignMethod=3",
         [](const TPreprocSession& s) {
             return s.AlignMode == kAlignAuto && GlobalAlign().GetSettingsText().front() == '3';
         },
         "Auto 3"},
        {"ManualAlign=x", [](const TPreprocSession& s) { return s.AlignMode == kAlignManual; }, "Manual"},
        {"ManualAlign=0", [](const TPreprocSession& s) { return s.AlignMode == kAlignNone; }, "not Manual"},
        {"savedirectory= /out ", [](const TPreprocSession& s) { return s.EdSaveDir == " /out "; },
         "verbatim"},
        {"Filter=3|1|1",
         [](const TPreprocSession& s) { return s.OperaLV.size() == 1u && s.OperaLV[0].After; },
         "filter replaces"},
        {"Filter=3|1|2", [](const TPreprocSession& s) { return s.OperaLV.empty(); },
         "bad filter empties, adds nothing"},
        {"Unknown=1", [](const TPreprocSession& s) { return s.CBAsk && s.OperaLV.size() == 2u; }, "ignored"},
    };
    // Each case starts from a new session with values preset, so that "left as it was" can be told
    // from "set to the default". Two filters are present, hence a size of 1 after a good Filter
    // line means both were replaced, and 2 after an unknown key means none was touched.
    for (const TParseCase& c : cases) {
        TPreprocSession s;
        s.CBAsk = true;
        s.CBFollowMode = 1;
        s.AlignMode = kAlignNone;
        ParseFilterListItem("90|2|0", s.OperaLV);
        ParseFilterListItem("91|2|0", s.OperaLV);
        std::vector<std::string> missing;
        // Every line in the table must load with true, even one that cannot be used: a bad value
        // or key never ends the load. The list also lets a file that is merely absent stay in its
        // list, so the empty dark list after a .ser name shows that the video was refused.
        EXPECT_TRUE(s.LoadSession(Session({c.Line}), &missing)) << c.What;
        EXPECT_TRUE(c.Check(s)) << c.What;
    }
}

TEST_F(PreprocSessionTest, LoadSwitchesTheWeightsRejectionsAndSavingOff)
{
    TPreprocSession s;
    s.CBWeightSN = s.CBRjPla = s.CBSave = s.CBKeep = s.CBDfoAdu = true;
    s.CBImResize = true;
    ASSERT_TRUE(s.LoadSession(Session({"Defect=" + dark, "Defect=" + flat}), nullptr));
    // These are not left to the text: a session that does not mention them must still come up with
    // them off, or they would carry over from the last set-up. CBImResize is the counter-example
    // that keeps its value.
    EXPECT_FALSE(s.CBWeightSN || s.CBRjPla || s.CBSave || s.CBKeep || s.CBDfoAdu);
    EXPECT_TRUE(s.CBImResize);
    // The defect list holds one file, so the second line replaces the first instead of adding to
    // it.
    EXPECT_EQ(s.Lists[kListDefect], std::vector<std::string>{flat});
}

TEST_F(PreprocSessionTest, RefusedTextsAndWrongFirstLine)
{
    TPreprocSession s;
    s.Lists[kListDark] = {dark};
    // Both texts are turned away before anything is changed, the first for lacking "#", the second
    // for its length of over 1,000,000 characters. That is why the dark list still has its entry.
    EXPECT_FALSE(s.LoadSession("PREPROCESSING\r\n", nullptr));
    EXPECT_FALSE(s.LoadSession("#PREPROCESSING\r\n;" + std::string(1000000, 'x'), nullptr));
    EXPECT_EQ(s.Lists[kListDark].size(), 1u);

    // This text gets past that first check, so the lists are already emptied when the line proves
    // wrong. A false result therefore does not promise that the old set-up is still there.
    EXPECT_FALSE(s.LoadSession("#PREPROCESSING2\r\nDark=" + dark, nullptr));
    EXPECT_TRUE(s.Lists[kListDark].empty());

    // The heading has to be the very first line; blank lines and comments may not come before it
    // but are skipped after it, as the third load shows.
    EXPECT_FALSE(s.LoadSession("#\r\n\r\n;comment\n#PREPROCESSING\rDark=" + dark, nullptr));
    EXPECT_FALSE(s.LoadSession("\r\n;comment\n#PREPROCESSING\rDark=" + dark, nullptr));
    EXPECT_TRUE(s.LoadSession("#PREPROCESSING\r\n\r\n;comment\nDark=" + dark, nullptr));
    EXPECT_EQ(s.Lists[kListDark], std::vector<std::string>{dark});
}

TEST_F(PreprocSessionTest, MissingFiles)
{
    const std::string gone = folder / "gone.fit";
    TPreprocSession s;
    // A run's load has no list: the missing file ends it, the lines before
    // already applied.
    EXPECT_FALSE(s.LoadSession(Session({"Image=" + light1, "Image=" + gone, "Image=" + light2}), nullptr));
    EXPECT_EQ(s.Lists[kListImages], std::vector<std::string>{light1});

    // The window's load collects the name and keeps the entry; an empty
    // value counts as missing and adds nothing; a separator-like entry of
    // 11 characters is an ordinary name.
    std::vector<std::string> missing;
    EXPECT_TRUE(
        s.LoadSession(Session({"Image=" + gone, "Flat=", "Image=_._o_._2345", "Image=" + light2}), &missing));
    EXPECT_EQ(missing, (std::vector<std::string>{gone, "", "_._o_._2345"}));
    // light1 from the load before is gone, because each load empties the lists first.
    EXPECT_EQ(s.Lists[kListImages], (std::vector<std::string>{gone, "_._o_._2345", light2}));
    EXPECT_TRUE(s.Lists[kListFlat].empty());

    std::vector<std::string> lines;
    // In the next line / binds tighter than +, so the path is complete before "Dark=" is put in
    // front of it.
    for (int i = 0; i < 12; ++i)
        lines.push_back("Dark=" + folder / ("m" + std::to_string(i)));
    missing.clear();
    EXPECT_TRUE(s.LoadSession(Session(lines), &missing));
    // Only the first ten names are collected, while all twelve entries go into the list. A full
    // list of ten is what makes MissingFilesText end in "..."; a single name gets none.
    EXPECT_EQ(missing.size(), 10u);
    EXPECT_EQ(s.Lists[kListDark].size(), 12u);
    const std::string text = MissingFilesText(missing);
    EXPECT_EQ(text.substr(0, 16), "Cannot find file");
    EXPECT_EQ(text.substr(text.size() - 4), "\n...");
    EXPECT_EQ(MissingFilesText({gone}), "Cannot find file\n" + gone);
}

TEST_F(PreprocSessionTest, ListOperations)
{
    TPreprocSession s;
    // Two separators cut the list into three sessions: 8 entries less 2 separators leave 6 files.
    // Sessions count from 1; the second holds only c, the third d, e and f, and a fourth gives 0.
    // Number 1 answers with all 8 entries of the list.
    s.Lists[kListDark] = {"a", "b", "_._o_._2", "c", "_._o_._3", "d", "e", "f"};
    EXPECT_EQ(s.ListCount(kListDark), 8);
    EXPECT_EQ(s.FileCount(kListDark), 6);
    EXPECT_EQ(s.SessionCount(kListDark), 3);
    EXPECT_EQ(s.FileCountOfSession(kListDark, 1), 8);
    EXPECT_EQ(s.FileCountOfSession(kListDark, 2), 1);
    EXPECT_EQ(s.FileCountOfSession(kListDark, 3), 3);
    EXPECT_EQ(s.FileCountOfSession(kListDark, 4), 0);
    EXPECT_EQ(s.ListItem(kListDark, 8), "");
    EXPECT_EQ(s.ListItem(kListDark, -1), "");

    for (int i = 0; i < 120; ++i)
        s.AddEntry(kListFlat, "f" + std::to_string(i));
    // A list takes 100 entries; the last 20 are dropped, and AddEntry reports the full list with
    // false.
    EXPECT_EQ(s.ListCount(kListFlat), 100);
    EXPECT_FALSE(s.AddEntry(kListFlat, "f1"));

    s.AddEntry(kListImages, "/a.fit");
    s.AddEntry(kListImages, "/v1.AVI");
    s.AddEntry(kListImages, "/v2.avi");
    // Adding a video throws out the still images before it. Further AVI files may join it,
    // whatever the case of the extension, but a SER file stands alone and replaces them.
    EXPECT_EQ(s.Lists[kListImages], (std::vector<std::string>{"/v1.AVI", "/v2.avi"}));
    EXPECT_TRUE(s.FirstImageIsAvi());
    s.AddEntry(kListImages, "/s.ser");
    EXPECT_EQ(s.Lists[kListImages], std::vector<std::string>{"/s.ser"});
    EXPECT_TRUE(s.FirstImageIsSer());

    s.CBNormalize[kListFlat] = true;
    s.CBNormalizeMethod[kListFlat] = 1;
    // Gives the chosen index plus one, 1 + 1 = 2, which leaves 0 free to mean that normalizing is
    // off for that list.
    EXPECT_EQ(s.NormalizeMethodOf(kListFlat), 2);
    EXPECT_EQ(s.NormalizeMethodOf(kListFDark), 0);
    EXPECT_EQ(s.NormalizeMethodOf(kListDark), 0);
    s.ImagesMode = kImagesSigmaSum;
    EXPECT_EQ(s.ImagesCombineModeName(), "Sigma+Sum");

    int32_t u = 0, d = 0, l = 0, r = 0;
    s.EdBU = 3;
    // The borders count only while their option is on; EdBU alone changes nothing.
    EXPECT_FALSE(s.GetCutBorders(u, d, l, r));
    s.CBImCutBorders = true;
    EXPECT_TRUE(s.GetCutBorders(u, d, l, r));
    EXPECT_EQ(u, 3);
}

TEST_F(PreprocSessionTest, MotionFromTheObservatoryScale)
{
    TPreprocSession s;
    s.EdMm = 10;
    s.EdMa = 90;
    s.EdSA = 0;
    s.EdSX = s.EdSY = 2;
    double x = 0, y = 0;
    // Speed 10 over scale 2 gives a shift of 5, and angle 90 turns it wholly into negative x. The
    // tolerance is there because sine and cosine of 90 degrees are not exact in double. This mode
    // and mode 2 need no image, so null is allowed.
    s.MotionForImage(nullptr, x, y);
    EXPECT_NEAR(x, -5.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    s.CBFollowMode = 2;
    s.EdMotX = 1.5;
    s.EdMotY = -2;
    s.MotionForImage(nullptr, x, y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    s.CBFollowMode = 1;
    TAImage noWcs;
    // Mode 1 takes the motion from the image's own coordinates. Without them both values are set
    // to 0, so the 1.5 and -2 of the call before do not survive.
    s.MotionForImage(&noWcs, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

class PreprocSessionDocumentTest : public CommandTest
{
protected:
    TTempFolder folder;
};

// An open image's entry is present while its document is open, so a
// session naming it runs from a script; once closed it is missing.
TEST_F(PreprocSessionDocumentTest, OpenImageEntry)
{
    TAstroDocument* document = Open();
    // The entry and the text are built as strings while the document is open, so they remain
    // usable after Close, when the pointer must not be used again.
    const std::string entry = document->MakeDocumentEntry();
    const std::string text = "#PREPROCESSING\r\nFlat=" + entry + "\r\n";
    TPreprocSession s;
    EXPECT_TRUE(s.LoadSession(text, nullptr));
    EXPECT_EQ(s.Lists[kListFlat], std::vector<std::string>{entry});
    // The list keeps the entry itself, which the writer needs, while ListItem turns it into the
    // name shown to the user.
    EXPECT_EQ(s.ListItem(kListFlat, 0), document->GetDisplayName());

    document->Close();
    std::vector<std::string> missing;
    EXPECT_FALSE(s.LoadSession(text, nullptr));
    EXPECT_TRUE(s.LoadSession(text, &missing));
    EXPECT_EQ(missing, std::vector<std::string>{entry});
}

// A script's session naming a file that does not exist runs nothing.
TEST_F(PreprocSessionDocumentTest, ScriptRunWithMissingFileRunsNothing)
{
    // RunPreprocessing works on a set-up shared by the whole program, so it is reset before the
    // run and again afterwards for the tests that follow.
    ResetPreprocSession();
    const std::string text = "#PREPROCESSING\r\nImage=" + folder / "gone.fit" + "\r\n";
    // The load inside has no list for missing names, so gone.fit ends it; the run returns 0 and no
    // window may have been opened.
    EXPECT_EQ(OVMasterTool->RunPreprocessing(false, text), 0);
    EXPECT_TRUE(windows.Windows.empty());
    ResetPreprocSession();
}

} // namespace preproc_session_test
} // namespace ov::test
