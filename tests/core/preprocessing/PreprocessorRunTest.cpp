#include "astrometry/TBatchPhotometry.h"
#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TAutosaver.h"
#include "base/stars/TStarItem.h"
#include "core/app/CommandTestSupport.h"
#include "core/base/image/AllocationGate.h"
#include "core/platform/ProcessThreads.h"
#include "core/platform/TempFolder.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/CmySynthSettings.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/WhiteBalance.h"
#include "platform/Clock.h"
#include "preprocessing/IFormPreConfirm.h"
#include "preprocessing/IFormPreReport.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::test {
namespace preprocessor_run_test {

using platform::test::TTempFolder;
using TPixelRule = std::function<float(int32_t x, int32_t y)>;

// The confirmation window with scripted answers; each call is recorded.
class TScriptedPreConfirm : public IFormPreConfirm
{
public:
    std::deque<int32_t> Answers;
    std::deque<int32_t> ThreeButtonAnswers;
    std::vector<std::string> Calls;
    bool ThrowAtEnd = false;
    int32_t AnswerField = kConfirmWaiting;

    void Prepare(bool manual, bool enabled) override
    {
        Calls.push_back(std::string("Prepare ") + (manual ? "1" : "0") + (enabled ? "1" : "0"));
        AnswerField = kConfirmWaiting;
    }
    int32_t WaitForAnswer(bool allowSkip) override
    {
        Calls.push_back(std::string("Wait ") + (allowSkip ? "1" : "0"));
        AnswerField = Answers.empty() ? kConfirmAccept : Answers.front();
        if (!Answers.empty()) Answers.pop_front();
        return AnswerField;
    }
    int32_t Answer() const override { return AnswerField; }
    void SetProgress(int32_t index, int32_t count, bool) override
    {
        if (ThrowAtEnd && index == 0 && count == 1) throw std::runtime_error("broken window");
    }
    void CloseIfVisible() override { Calls.push_back("Close"); }
    int32_t AskThreeButtons(const std::string&, const std::string& message) override
    {
        Calls.push_back("Ask " + message);
        const int32_t answer = ThreeButtonAnswers.empty() ? kConfirmAccept : ThreeButtonAnswers.front();
        if (!ThreeButtonAnswers.empty()) ThreeButtonAnswers.pop_front();
        return answer;
    }
};

// The main window as the run switches it off and on.
class TRunMainForm : public TFakeMainForm
{
public:
    std::vector<std::string> States;
    void SetEnabled(bool on) override { States.push_back(on ? "on" : "off"); }
    void RestoreIfMinimized() override { States.push_back("restore"); }
};

class PreprocessorRunTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The run's closing pause passes in virtual time.
        platform::SetClock(&clock);
        ResetGlobalAlign();
        ClearLastPreprocReport();
        session.CBRemoveNegative = false;
        session.EdTempDir = folder.Path();
    }
    void TearDown() override
    {
        vcl::TFormFactory<IFormPreConfirm>::Install(nullptr);
        vcl::TFormFactory<IFormPreConfirm>::Release();
        ClearLastPreprocReport();
        ResetGlobalAlign();
        platform::SetClock(nullptr);
        CommandTest::TearDown();
    }

    // A FITS file of whole values from the rule.
    std::string WriteFrame(const std::string& name, int32_t w, int32_t h, const TPixelRule& rule)
    {
        TAImage image;
        image.Resize(w, h, false);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                image.Main->SetPixel(x, y, rule(x, y));
        image.UpdateMinMax();
        const std::string path = folder / name;
        EXPECT_TRUE(image.SaveToFits(path, false)) << path;
        return path;
    }
    std::string Constant(const std::string& name, float v, int32_t w = 8, int32_t h = 6)
    {
        return WriteFrame(name, w, h, [v](int32_t, int32_t) { return v; });
    }

    // The set-up's session text, as a script hands it over.
    std::string SessionText() const
    {
        std::vector<std::string> lines;
        session.SaveSession(lines);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
    int32_t RunSession(TPreprocessor& run) { return run.Run(0, false, SessionText()); }

    static float Pixel(const TAstroDocument* document, int32_t x, int32_t y)
    {
        return document->Image->Main->GetPixel(x, y);
    }

    static bool LogHas(const std::vector<std::string>& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    platform::TManualClock clock;
    TTempFolder folder;
    TPreprocSession session;
    TRunMainForm runMain;
};

// Session 2 brings darks only: its frames take the new dark and keep the
// first session's flat.
TEST_F(PreprocessorRunTest, SessionTwoKeepsTheFlat)
{
    const TPixelRule flatRule = [](int32_t x, int32_t) { return x < 4 ? 100.0f : 300.0f; };
    session.Lists[kListDark] = {Constant("d1.fit", 10), Constant("d1b.fit", 14), "_._o_._2",
                                Constant("d2.fit", 50)};
    session.Lists[kListFlat] = {WriteFrame("f1.fit", 8, 6, flatRule)};
    TPreprocessor run(session);
    run.ReadSettings(0);

    ASSERT_TRUE(run.BuildSessionMasters(1));
    ASSERT_TRUE(run.DarkMaster && run.FlatMaster);
    EXPECT_EQ(run.DarkMaster->GetFileName().substr(0, 4), "Dark");
    auto frame = std::make_unique<TAImage>();
    frame->Resize(8, 6, false);
    frame->Fill(212.0f);
    run.CalibrateFrame(frame);
    // (212 - 12) / flat x mean(flat) with the flat's mean 200.
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(0, 0), 400.0f);
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(7, 5), 200.0f * 200.0f / 300.0f);

    TAstroDocument* flat = run.FlatMaster.get();
    ASSERT_TRUE(run.BuildSessionMasters(2));
    EXPECT_EQ(run.FlatMaster.get(), flat);
    frame->Fill(250.0f);
    run.CalibrateFrame(frame);
    EXPECT_FLOAT_EQ(frame->Main->GetPixel(0, 0), 400.0f);
    EXPECT_THROW(run.BuildSessionMasters(0), EOrvetica);
}

TEST_F(PreprocessorRunTest, BiasOnlyWithScaledDarks)
{
    session.Lists[kListBias] = {Constant("b.fit", 5)};
    session.Lists[kListDark] = {Constant("d.fit", 25)};
    TPreprocessor plain(session);
    plain.ReadSettings(0);
    ASSERT_TRUE(plain.BuildSessionMasters(1));
    EXPECT_FALSE(plain.BiasMaster);
    EXPECT_FLOAT_EQ(plain.DarkMaster->Image->Main->GetPixel(3, 3), 25.0f);

    session.CBDfoIm = true;
    TPreprocessor scaled(session);
    scaled.ReadSettings(0);
    ASSERT_TRUE(scaled.BuildSessionMasters(1));
    ASSERT_TRUE(scaled.BiasMaster);
    EXPECT_FLOAT_EQ(scaled.DarkMaster->Image->Main->GetPixel(3, 3), 20.0f);
    // The dark's background is taken before the bias goes.
    EXPECT_FLOAT_EQ(scaled.DarkBackground, 25.0f);

    session.MasterMode[kListBias] = kMasterNone;
    TPreprocessor none(session);
    none.ReadSettings(0);
    ASSERT_TRUE(none.BuildSessionMasters(1));
    EXPECT_FALSE(none.BiasMaster);
}

TEST_F(PreprocessorRunTest, MasterOfFramesOfDifferentSizesFails)
{
    session.Lists[kListDark] = {Constant("d1.fit", 10), Constant("d2.fit", 10, 9, 6)};
    session.MasterMode[kListDark] = kMasterMedian;
    TPreprocessor run(session);
    run.ReadSettings(0);
    EXPECT_FALSE(run.BuildSessionMasters(1));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Dark frames");
    EXPECT_EQ(Ui.Boxes[0].Text, "Images are not the same size");
}

TEST_F(PreprocessorRunTest, SessionHeaderLines)
{
    session.Lists[kListDark] = {"/a.fit", "_._o_._2", "/b.fit"};
    TPreprocessor run(session);
    std::vector<std::string> log;
    run.SessionHeader(kListDark, log, "Dark frame", " Median ");
    EXPECT_EQ(log, (std::vector<std::string>{"", "Dark frame (Median 3)", "/a.fit", "--- Session #2 ---",
                                             "/b.fit"}));
    session.Lists[kListDark] = {"/a.fit"};
    log.clear();
    run.SessionHeader(kListDark, log, "Dark frame", "Average");
    EXPECT_EQ(log[1], "Dark frame (1)");
}

struct TModeCase
{
    int32_t Mode;
    std::function<double(const std::vector<double>&)> Expected;
};

// Five frames with a pixel each of known values, every combine mode against
// a double-precision reference.
TEST_F(PreprocessorRunTest, ImagesModes)
{
    const std::vector<double> values = {100, 104, 90, 250, 101};
    std::vector<std::string> names;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        names.push_back(WriteFrame("l" + std::to_string(i) + ".fit", 16, 12,
                                   [v](int32_t x, int32_t) { return static_cast<float>(v + x); }));
    }
    auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<TModeCase> cases = {
        {kImagesAverage, [&](const std::vector<double>& v) { return sum(v) / 5.0; }},
        {kImagesSum, [&](const std::vector<double>& v) { return sum(v); }},
        {kImagesMedian, [&](const std::vector<double>& v) { return sorted(v)[2]; }},
        {kImagesMaximum, [&](const std::vector<double>& v) { return sorted(v)[4]; }},
        {kImagesMinimum, [&](const std::vector<double>& v) { return sorted(v)[0]; }},
    };
    for (const TModeCase& c : cases) {
        session.Lists[kListImages] = names;
        session.ImagesMode = c.Mode;
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1) << c.Mode;
        TAstroDocument* result = run.ResultDocument();
        ASSERT_NE(result, nullptr) << c.Mode;
        EXPECT_EQ(run.CombinedCount, 5);
        for (int32_t x : {0, 7, 15}) {
            std::vector<double> column;
            for (double v : values)
                column.push_back(v + x);
            EXPECT_NEAR(Pixel(result, x, 3), c.Expected(column), 1e-3) << c.Mode << " x " << x;
        }
        EXPECT_EQ(result->GetFileName().substr(0, 13), "Preprocessing");
    }

    // Sigma clips the outlier of 250.
    session.ImagesMode = kImagesSigma;
    session.EdSigma[kListImages] = 1.5;
    TPreprocessor sigma(session);
    ASSERT_EQ(RunSession(sigma), 1);
    ASSERT_NE(sigma.ResultDocument(), nullptr);
    EXPECT_LT(Pixel(sigma.ResultDocument(), 0, 0), 120.0f);
}

// Quality weights from the stars' figures: Average divides by their sum.
TEST_F(PreprocessorRunTest, WeightedAverage)
{
    const std::vector<float> values = {100, 200, 300};
    for (size_t i = 0; i < values.size(); ++i)
        session.Lists[kListImages].push_back(Constant("w" + std::to_string(i) + ".fit", values[i]));
    session.CBWeightFWHM = true;
    session.EdWeightFWHM = 100;
    session.CBReport = true;
    TPreprocessor run(session);
    // The frame's value tells its star width: 2, 4 and 6 pixels.
    run.StarProvider = [](const TAImage& frame, int32_t) {
        TAImage::TStarStatistics stats{};
        stats.FWHM = frame.Main->GetPixel(0, 0) / 50.0;
        stats.Count = 10;
        stats.PSNR = 50;
        stats.Roundness = 1;
        return stats;
    };
    ASSERT_EQ(RunSession(run), 1);
    const TPreprocReport* report = LastPreprocReport();
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->Statistics, nullptr);
    ASSERT_EQ(report->Statistics->Count(), 3);
    double weighted = 100.0, weights = 1.0;
    for (int32_t i = 1; i < 3; ++i) {
        const double w = report->Statistics->GetRow(i)->Weight;
        EXPECT_LT(w, 1.0);
        weighted += values[static_cast<size_t>(i)] * w;
        weights += w;
    }
    // Whole-number data stay whole numbers.
    EXPECT_FLOAT_EQ(Pixel(run.ResultDocument(), 2, 2), std::nearbyint(weighted / weights));
}

TEST_F(PreprocessorRunTest, NoneWithSaveAllSavesEveryFrame)
{
    TTempFolder other;
    const std::string a = Constant("m1.fit", 40);
    const std::string b = Constant("m2.fit", 60);
    const std::string sameName =
        WriteFrame("../" + other.Path().substr(other.Path().rfind('/') + 1) + "/m1.fit", 8, 6,
                   [](int32_t, int32_t) { return 80.0f; });
    session.Lists[kListImages] = {a, b, sameName};
    session.Lists[kListDark] = {Constant("d.fit", 10)};
    session.ImagesMode = kImagesNone;
    session.CBSave = true;
    TPreprocessor run(session);
    ASSERT_EQ(run.Run(0, false, SessionText() + "saveallimages=1\r\n"), 1);
    EXPECT_EQ(run.ResultDocument(), nullptr);
    const std::string first = folder / "m1_P.fit";
    const std::string clash = other / "m1_P2.fit";
    for (const auto& [file, value] :
         {std::pair{first, 30.0f}, {folder / "m2_P.fit", 50.0f}, {clash, 70.0f}}) {
        std::unique_ptr<TAImage> saved = OpenImage(file, 0, false);
        ASSERT_NE(saved, nullptr) << file;
        EXPECT_FLOAT_EQ(saved->Main->GetPixel(1, 1), value) << file;
    }
}

TEST_F(PreprocessorRunTest, UnreadableFrameEndsTheLoopKeepingTheResult)
{
    for (int i = 0; i < 5; ++i)
        session.Lists[kListImages].push_back(Constant("u" + std::to_string(i) + ".fit", 10.0f * (i + 1)));
    folder.Write("u2.fit", "SIMPLE  = garbage");
    session.CBReport = true;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    ASSERT_NE(run.ResultDocument(), nullptr);
    EXPECT_FLOAT_EQ(Pixel(run.ResultDocument(), 0, 0), 15.0f);
    const TPreprocReport* report = LastPreprocReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(LogHas(report->Log, "Result image: 2/5 images.")) << ::testing::PrintToString(report->Log);
    EXPECT_TRUE(LogHas(report->Log, "Error"));
    ASSERT_FALSE(Ui.Boxes.empty());
    EXPECT_EQ(Ui.Boxes[0].Caption, "Open");
    EXPECT_EQ(runMain.States, (std::vector<std::string>{"off", "on"}));
}

// A run starts with no colour-camera hint of its own: one left by an earlier
// run of colour-sensor frames does not stay for frames that show none.
TEST_F(PreprocessorRunTest, TheColourCameraHintOfAnEarlierRunIsCleared)
{
    for (int i = 0; i < 2; ++i)
        session.Lists[kListImages].push_back(Constant("h" + std::to_string(i) + ".fit", 100.0f));
    SetColourCameraHint(true);
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_FALSE(run.RawColourHint);
    EXPECT_FALSE(ColourCameraHint());
}

// Video input: the first video is read through the open dispatcher before
// any is counted, so a file that is no video ends the run with the reader's
// reason; a later video that cannot be opened is named.
TEST_F(PreprocessorRunTest, AviInputTriesTheFirstVideoFirst)
{
    const std::string noVideo = folder.Write("first.avi", "RIFF but nothing more");
    session.Lists[kListImages] = {noVideo, folder.Write("second.avi", "RIFF but nothing more")};
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_TRUE(run.AviInput);
    EXPECT_EQ(run.ResultDocument(), nullptr);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Open");
    EXPECT_EQ(Ui.Boxes[0].Text, "Incompatible file format\r" + noVideo);
    EXPECT_TRUE(runMain.States.empty());
}

// An error inside a frame's steps shows its text in the language in use and
// keeps the frames combined before it.
TEST_F(PreprocessorRunTest, AnErrorInAFrameIsShownTranslated)
{
    for (int i = 0; i < 2; ++i)
        session.Lists[kListImages].push_back(Constant("e" + std::to_string(i) + ".fit", 10.0f));
    session.CBImResize = true;
    session.EdResizeX = 400;
    session.EdResizeY = 300;
    struct TGerman
    {
        TGerman()
        {
            SetLanguage(std::make_shared<const TLanguageFile>(
                std::vector<std::string>{"ERROR=FEHLER", "Out of memory=Nicht genug Speicher"}));
        }
        ~TGerman() { SetLanguage(nullptr); }
    } german;
    {
        // Only the planes of the resized frame are refused.
        const test::RangeAllocationGate gate(100000, 200000);
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1);
        EXPECT_GT(test::RangeAllocationGate::Refused(), 0);
    }
    ASSERT_FALSE(Ui.Boxes.empty());
    EXPECT_EQ(Ui.Boxes[0].Caption, "FEHLER");
    EXPECT_EQ(Ui.Boxes[0].Text, "Nicht genug Speicher");
}

// Frames of noise around a level, with a few hot pixels, so that the
// masters' clipping, the calibration and the stack all count.
TPixelRule NoiseRule(uint32_t seed, float level)
{
    return [seed, level](int32_t x, int32_t y) {
        uint32_t h = seed * 2654435761u ^ static_cast<uint32_t>(x * 73856093 + y * 19349663);
        h = (h ^ (h >> 15)) * 2246822519u;
        h ^= h >> 13;
        return level + static_cast<float>(h % 97) + ((h >> 20) % 61 == 0 ? 3000.0f : 0.0f);
    };
}

TEST_F(PreprocessorRunTest, FilesReadAheadGiveTheResultOfFilesReadInTurn)
{
    for (uint32_t i = 0; i < 3; ++i) {
        session.Lists[kListDark].push_back(
            WriteFrame("d" + std::to_string(i) + ".fit", 24, 16, NoiseRule(i, 300)));
        session.Lists[kListFlat].push_back(
            WriteFrame("f" + std::to_string(i) + ".fit", 24, 16, NoiseRule(10 + i, 20000)));
    }
    for (uint32_t i = 0; i < 5; ++i)
        session.Lists[kListImages].push_back(
            WriteFrame("l" + std::to_string(i) + ".fit", 24, 16, NoiseRule(20 + i, 1200 + 10.0f * i)));
    session.MasterMode = {0, kMasterSigma, kMasterMedian, 0, 0};
    session.ImagesMode = kImagesSigma;
    std::vector<std::vector<float>> results;
    for (const bool ahead : {true, false}) {
        session.CBMT = ahead;
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1);
        ASSERT_NE(run.ResultDocument(), nullptr);
        EXPECT_EQ(run.CombinedCount, 5);
        const TBWImage& plane = *run.ResultDocument()->Image->Main;
        results.emplace_back(plane.Data, plane.Data + plane.Count);
    }
    ASSERT_EQ(results[0].size(), 24u * 16u);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(PreprocessorRunTest, UnreadableFileInTheMiddleTellsItAtItsTurnAndLeavesNoThread)
{
    for (int i = 0; i < 5; ++i) {
        session.Lists[kListImages].push_back(Constant("u" + std::to_string(i) + ".fit", 10.0f * (i + 1)));
        session.Lists[kListDark].push_back(Constant("k" + std::to_string(i) + ".fit", 2.0f));
    }
    session.CBMT = true;
    session.CBReport = true;
    {
        // A first run lets the worker pool start its threads.
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1);
        ASSERT_EQ(run.CombinedCount, 5);
    }
    ASSERT_TRUE(Ui.Boxes.empty());
    const int32_t threads = platform::test::ProcessThreadCount();

    folder.Write("u2.fit", "SIMPLE  = garbage");
    {
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1);
        ASSERT_NE(run.ResultDocument(), nullptr);
        EXPECT_FLOAT_EQ(Pixel(run.ResultDocument(), 0, 0), 13.0f);
        const TPreprocReport* report = LastPreprocReport();
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(LogHas(report->Log, "2) " + session.Lists[kListImages][1]));
        EXPECT_FALSE(LogHas(report->Log, "3) " + session.Lists[kListImages][2]));
        EXPECT_TRUE(LogHas(report->Log, "Result image: 2/5 images."));
        ASSERT_EQ(Ui.Boxes.size(), 1u);
        EXPECT_EQ(Ui.Boxes[0].Caption, "Open");
        EXPECT_EQ(Ui.Boxes[0].Text, "Incompatible file format\r" + session.Lists[kListImages][2]);
    }
    EXPECT_EQ(platform::test::ProcessThreadCount(), threads);

    Ui.Boxes.clear();
    folder.Write("k2.fit", "SIMPLE  = garbage");
    {
        TPreprocessor run(session);
        ASSERT_EQ(RunSession(run), 1);
        EXPECT_EQ(run.ResultDocument(), nullptr);
        ASSERT_EQ(Ui.Boxes.size(), 1u);
        EXPECT_EQ(Ui.Boxes[0].Caption, "Dark frames");
        EXPECT_EQ(Ui.Boxes[0].Text, "Images are not the same size");
    }
    EXPECT_EQ(platform::test::ProcessThreadCount(), threads);
}

TEST_F(PreprocessorRunTest, ConfirmAnswersSkipAndStop)
{
    for (int i = 0; i < 4; ++i)
        session.Lists[kListImages].push_back(Constant("c" + std::to_string(i) + ".fit", 10.0f * (i + 1)));
    session.CBAsk = true;
    auto* confirm = new TScriptedPreConfirm;
    confirm->Answers = {kConfirmAccept, kConfirmSkip, kConfirmAccept, kConfirmStop};
    vcl::TFormFactory<IFormPreConfirm>::Install(
        [confirm] { return std::unique_ptr<IFormPreConfirm>(confirm); });
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    // Frames 1 and 3 averaged; 2 skipped; the stop at 4 keeps the result.
    EXPECT_EQ(run.CombinedCount, 2);
    EXPECT_FLOAT_EQ(Pixel(run.ResultDocument(), 0, 0), 20.0f);
    EXPECT_EQ(confirm->Calls.front(), "Prepare 01");
    EXPECT_EQ(std::count(confirm->Calls.begin(), confirm->Calls.end(), "Wait 0"), 1);
    EXPECT_EQ(std::count(confirm->Calls.begin(), confirm->Calls.end(), "Wait 1"), 3);
    EXPECT_EQ(confirm->Calls.back(), "Close");
}

// Frames of another size after "Accept all": a canvas of the first frame's
// size in the frame's own background, the frame copied in at the corner.
TEST_F(PreprocessorRunTest, AcceptAllSizes)
{
    session.Lists[kListImages] = {Constant("s0.fit", 10, 8, 6), Constant("s1.fit", 30, 4, 3),
                                  Constant("s2.fit", 50, 12, 9)};
    session.ImagesMode = kImagesMaximum;
    auto* confirm = new TScriptedPreConfirm;
    vcl::TFormFactory<IFormPreConfirm>::Install(
        [confirm] { return std::unique_ptr<IFormPreConfirm>(confirm); });
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_EQ(std::count(confirm->Calls.begin(), confirm->Calls.end(), "Ask Images are not the same size"),
              1);
    TAstroDocument* result = run.ResultDocument();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Image->Width(), 8);
    EXPECT_EQ(result->Image->Height(), 6);
    EXPECT_EQ(run.CombinedCount, 3);
    EXPECT_FLOAT_EQ(Pixel(result, 0, 0), 50.0f);
    EXPECT_FLOAT_EQ(Pixel(result, 7, 5), 50.0f);

    session.ImagesMode = kImagesMinimum;
    confirm->ThreeButtonAnswers = {kConfirmSkip, kConfirmStop};
    TPreprocessor skip(session);
    ASSERT_EQ(RunSession(skip), 1);
    EXPECT_EQ(skip.CombinedCount, 1);
}

TEST_F(PreprocessorRunTest, DrizzleOffsetsAndSize)
{
    const std::vector<std::pair<double, double>> expected = {{0, 0},   {0.5, 0}, {0.5, 0.5},
                                                             {0, 0.5}, {0, 0},   {0.5, 0}};
    for (int32_t j = 0; j < 6; ++j)
        EXPECT_EQ(DefaultDrizzleOffset(j), expected[static_cast<size_t>(j)]) << j;

    for (int i = 0; i < 4; ++i)
        session.Lists[kListImages].push_back(Constant("z" + std::to_string(i) + ".fit", 100));
    session.CBImResize = session.CBImDrizzle = true;
    session.ImagesMode = kImagesMedian;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_FALSE(run.CombineStored);
    EXPECT_TRUE(run.CombineAverage);
    ASSERT_NE(run.ResultDocument(), nullptr);
    EXPECT_EQ(run.ResultDocument()->Image->Width(), 16);
    EXPECT_EQ(run.ResultDocument()->Image->Height(), 12);
    EXPECT_NEAR(Pixel(run.ResultDocument(), 8, 6), 100.0, 1.0);
}

TEST_F(PreprocessorRunTest, MastersOnlyRunShowsThem)
{
    session.Lists[kListDark] = {Constant("d.fit", 10)};
    session.Lists[kListFlat] = {Constant("f.fit", 1000)};
    session.CBShowMasters = true;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_EQ(windows.Windows.size(), 2u);
    EXPECT_FALSE(run.DarkMaster || run.FlatMaster);

    session.CBShowMasters = false;
    TPreprocessor freed(session);
    ASSERT_EQ(RunSession(freed), 1);
    EXPECT_EQ(windows.Windows.size(), 2u);
}

// Every session's new flat is repaired by the defect map, not the first
// session's alone.
TEST_F(PreprocessorRunTest, DefectMapRepairsEveryFlat)
{
    const auto flatWithDefect = [](float level) {
        return [level](int32_t x, int32_t y) { return x == 3 && y == 2 ? 5000.0f : level; };
    };
    session.Lists[kListFlat] = {WriteFrame("f1.fit", 8, 6, flatWithDefect(100)), "_._o_._2",
                                WriteFrame("f2.fit", 8, 6, flatWithDefect(200))};
    session.Lists[kListDefect] = {
        WriteFrame("defect.fit", 8, 6, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? 1.0f : 0.0f; })};
    session.CBDmapFl = true;
    session.Lists[kListImages] = {Constant("a.fit", 50), "_._o_._2", Constant("b.fit", 60)};
    session.ImagesMode = kImagesNone;
    session.CBShowMasters = true;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    // The first session's flat went into a window at the end; the second,
    // shown there too, was built and repaired within the loop.
    std::vector<float> repaired;
    for (const auto& window : windows.Windows)
        if (window->Document && window->Document->GetFileName().substr(0, 4) == "Flat")
            repaired.push_back(window->Document->Image->Main->GetPixel(3, 2));
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_FLOAT_EQ(repaired[0], 200.0f);
}

TEST_F(PreprocessorRunTest, CutBorders)
{
    session.Lists[kListImages] = {
        WriteFrame("k.fit", 8, 6, [](int32_t x, int32_t y) { return static_cast<float>(10 * y + x); })};
    session.CBImCutBorders = true;
    session.EdBL = 2;
    session.EdBR = 1;
    session.EdBD = 1;
    session.EdBU = 2;
    session.CBKeep = true;
    TPreprocessor run(session);
    run.ReadSettings(0);
    ASSERT_EQ(RunSession(run), 1);
    // The load switched "Keep all images open" off.
    EXPECT_FALSE(run.KeepAll);
    ASSERT_NE(run.ResultDocument(), nullptr);
    const TAImage& result = *run.ResultDocument()->Image;
    EXPECT_EQ(result.Width(), 5);
    EXPECT_EQ(result.Height(), 3);
    // Row 0 of the result is row 1 of the frame (rows count from the bottom).
    EXPECT_FLOAT_EQ(result.Main->GetPixel(0, 0), 12.0f);
}

// Star frames shifted by whole pixels come back onto the first.
TEST_F(PreprocessorRunTest, AutoAlignmentOfShiftedStarFrames)
{
    struct TStar
    {
        double X, Y, Peak;
    };
    std::vector<TStar> stars;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < 30; ++i)
        stars.push_back({20 + next() * 200, 20 + next() * 140, 2000 + next() * 20000});
    const auto field = [&stars](int32_t dx, int32_t dy) {
        return [&stars, dx, dy](int32_t x, int32_t y) {
            double v = 200.0;
            for (const TStar& s : stars) {
                const double rx = x - s.X - dx, ry = y - s.Y - dy;
                v += s.Peak * std::exp(-(rx * rx + ry * ry) / (2 * 1.5 * 1.5));
            }
            return static_cast<float>(std::nearbyint(v));
        };
    };
    const std::vector<std::pair<int32_t, int32_t>> shifts = {{0, 0}, {3, -2}, {-5, 4}};
    for (size_t i = 0; i < shifts.size(); ++i)
        session.Lists[kListImages].push_back(WriteFrame("star" + std::to_string(i) + ".fit", 240, 180,
                                                        field(shifts[i].first, shifts[i].second)));
    session.AlignMode = kAlignAuto;
    GlobalAlign().SetSettingsText("1");
    session.CBReport = true;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    ASSERT_NE(run.ResultDocument(), nullptr);
    EXPECT_EQ(run.CombinedCount, 3);
    const TPreprocReport* report = LastPreprocReport();
    ASSERT_NE(report, nullptr);
    for (size_t i = 1; i < shifts.size(); ++i) {
        const TPreprocStat* row = report->Statistics->GetRow(static_cast<int32_t>(i));
        EXPECT_NEAR(std::abs(row->ShiftX), std::abs(shifts[i].first), 0.1) << i;
        EXPECT_NEAR(std::abs(row->ShiftY), std::abs(shifts[i].second), 0.1) << i;
    }
    // The stars of the average stand where the first frame has them.
    const TPixelRule first = field(0, 0);
    for (const TStar& s : stars) {
        const auto x = static_cast<int32_t>(std::nearbyint(s.X)),
                   y = static_cast<int32_t>(std::nearbyint(s.Y));
        EXPECT_NEAR(Pixel(run.ResultDocument(), x, y), first(x, y), 0.03 * first(x, y)) << x << " " << y;
    }
}

// Batch photometry measures every frame and combines nothing.
TEST_F(PreprocessorRunTest, PhotometryModeMeasuresEveryFrame)
{
    const auto star = [](float peak) {
        return [peak](int32_t x, int32_t y) {
            const double r2 = (x - 10.0) * (x - 10.0) + (y - 8.0) * (y - 8.0);
            return static_cast<float>(std::nearbyint(100.0 + peak * std::exp(-r2 / 4.5)));
        };
    };
    for (int i = 0; i < 3; ++i)
        session.Lists[kListImages].push_back(
            WriteFrame("ph" + std::to_string(i) + ".fit", 24, 18, star(1000.0f * (i + 1))));
    TBatchPhotometry photometry;
    TStarItem target;
    target.X = 10;
    target.Y = 8;
    target.Xc = 10;
    target.Yc = 8;
    photometry.Template.Add(target);
    TPreprocessor run(session);
    run.Photometry = &photometry;
    ASSERT_EQ(run.Run(1, false, SessionText()), 1);
    EXPECT_EQ(run.ResultDocument(), nullptr);
    EXPECT_FALSE(run.CombineEnabled);
    ASSERT_EQ(photometry.Count(), 3);
    EXPECT_LT(GetBatchPhotFlux(*photometry.GetRow(0), 0), GetBatchPhotFlux(*photometry.GetRow(2), 0));

    // The template list is dated by the first frame and gains one measured
    // star per later frame; a preprocessing run clears it.
    TStarList stars;
    target.JD = -1.0;
    stars.Add(target);
    stars.TemplateCount = 1;
    TPreprocessor listed(session);
    listed.PhotometryStars = &stars;
    ASSERT_EQ(listed.Run(1, false, SessionText()), 1);
    ASSERT_EQ(stars.Count(), 3);
    EXPECT_EQ(stars.GetItem(0)->JD, 0.0);
    TPreprocessor preprocessing(session);
    preprocessing.PhotometryStars = &stars;
    ASSERT_EQ(RunSession(preprocessing), 1);
    EXPECT_EQ(stars.Count(), 0);
}

// The frames of a SER video are the run's frames, one entry each, and the
// video's frames average as files would.
TEST_F(PreprocessorRunTest, FramesOfASerVideo)
{
    const auto le32 = [](uint32_t v) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
        return bytes;
    };
    // Mono, 8 bits, 6 x 4, three frames of 10, 20 and 60.
    std::string ser = "LUCAM-RECORDER" + le32(0) + le32(0) + le32(0) + le32(6) + le32(4) + le32(8) + le32(3) +
                      std::string(120 + 16, '\0');
    for (const char v : {10, 20, 60})
        ser += std::string(24, v);
    session.Lists[kListImages] = {folder.Write("clip.ser", ser)};
    session.ImagesMode = kImagesAverage;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    EXPECT_TRUE(run.SerInput);
    EXPECT_EQ(run.CombinedCount, 3);
    ASSERT_NE(run.ResultDocument(), nullptr);
    EXPECT_NEAR(Pixel(run.ResultDocument(), 2, 2), 30.0, 0.01);
}

// With a test switch on, Ctrl+Shift at the start upsamples the frames in
// place of the drizzle, shifted back by their offsets: for frames that are
// only shifted both paths put every pixel in the same place.
TEST_F(PreprocessorRunTest, TestDrizzleUpsamplesInPlaceOfTheDrizzle)
{
    const auto ramp = [](int32_t x, int32_t) { return 100.0f + 10.0f * static_cast<float>(x); };
    session.Lists[kListImages] = {WriteFrame("t1.fit", 8, 6, ramp), WriteFrame("t2.fit", 8, 6, ramp)};
    session.CBImResize = session.CBImDrizzle = true;
    Ui.KeysDown = {vcl::VK_CONTROL, vcl::VK_SHIFT};
    TPreprocessor switchOff(session);
    ASSERT_EQ(RunSession(switchOff), 1);
    EXPECT_FALSE(switchOff.TestDrizzle);
    ASSERT_NE(switchOff.ResultDocument(), nullptr);

    GlobalOptions.TestSwitch1 = true;
    TPreprocessor test(session);
    const uint64_t start = clock.TickCount64();
    ASSERT_EQ(RunSession(test), 1);
    EXPECT_TRUE(test.TestDrizzle);
    EXPECT_GE(clock.TickCount64() - start, 500u);
    ASSERT_NE(test.ResultDocument(), nullptr);
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(Pixel(switchOff.ResultDocument(), x, 2), Pixel(test.ResultDocument(), x, 2)) << x;
    EXPECT_GT(Pixel(test.ResultDocument(), 3, 2), Pixel(test.ResultDocument(), 2, 2));
    GlobalOptions.TestSwitch1 = false;
}

// The extra operations run in row order, before the calibration or after
// it as each row says.
TEST_F(PreprocessorRunTest, ExtraOperationsBeforeAndAfter)
{
    session.Lists[kListImages] = {Constant("e.fit", 300)};
    session.Lists[kListDark] = {Constant("ed.fit", 50)};
    session.CBOpera = true;
    ParseFilterListItem("2|2|1", session.OperaLV);
    ParseFilterListItem("0|100|0", session.OperaLV);
    session.CBReport = true;
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    ASSERT_NE(run.ResultDocument(), nullptr);
    // (300 + 100 - 50) x 2.
    EXPECT_FLOAT_EQ(Pixel(run.ResultDocument(), 1, 1), 700.0f);
    const TPreprocReport* report = LastPreprocReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(LogHas(report->Log, " Multiply constant: 2 After")) << ::testing::PrintToString(report->Log);
}

// The progress hook in place before the run is back afterwards, also when
// the run ends by an exception.
TEST_F(PreprocessorRunTest, ProgressHookIsPutBack)
{
    int32_t calls = 0;
    SetImageProgressHook([&calls](int32_t, int32_t, int32_t, int32_t) {
        ++calls;
        return true;
    });
    session.Lists[kListImages] = {Constant("p0.fit", 10)};
    auto* confirm = new TScriptedPreConfirm;
    confirm->ThrowAtEnd = true;
    vcl::TFormFactory<IFormPreConfirm>::Install(
        [confirm] { return std::unique_ptr<IFormPreConfirm>(confirm); });
    TPreprocessor run(session);
    EXPECT_THROW(RunSession(run), std::runtime_error);
    EXPECT_TRUE(ImageProgress(1, 1, 0, 1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runMain.States, (std::vector<std::string>{"off", "on"}));
    ClearImageProgressHook();
}

// --- Demosaicing in the run ---

// Where a colour camera's red pixels lie for each pattern index of the
// demosaic settings, as (row parity, column parity); blue pixels take the
// opposite parities, green the other two places.
struct TBayerLayout
{
    int32_t Pattern;
    int32_t RedRow;
    int32_t RedColumn;
};
constexpr TBayerLayout kBayerLayouts[] = {{0, 1, 1}, {1, 0, 0}, {2, 0, 1}, {3, 1, 0}};

struct TRgbValue
{
    float R;
    float G;
    float B;
};
// The colour of the scene in each 2 x 2 cell of the sensor.
using TSceneRule = std::function<TRgbValue(int32_t cellX, int32_t cellY)>;

// The raw frame a camera of that layout takes of the scene, plus Offset.
TPixelRule Mosaic(const TBayerLayout& layout, const TSceneRule& scene, float offset = 0.0f)
{
    return [layout, scene, offset](int32_t x, int32_t y) {
        const TRgbValue c = scene(x / 2, y / 2);
        const bool redRow = (y & 1) == layout.RedRow;
        const int32_t colourColumn = redRow ? layout.RedColumn : 1 - layout.RedColumn;
        if ((x & 1) != colourColumn) return c.G + offset;
        return (redRow ? c.R : c.B) + offset;
    };
}

TRgbValue SceneColours(int32_t cx, int32_t cy)
{
    return {100.0f + 10.0f * cx, 200.0f + 4.0f * cy, 300.0f + cx + cy};
}

// The demosaic settings are the program's one set: each test starts from
// plain ones (no saturation, hot pixels, balance or fringes) and puts the
// user's back; the CMY settings live in the control-state store.
class PreprocessorDemosaicTest : public PreprocessorRunTest
{
protected:
    void SetUp() override
    {
        PreprocessorRunTest::SetUp();
        savedChoice = DemosaicSettings().Choice();
        savedStore = GlobalAutosaver;
        TDemosaicSettings& s = DemosaicSettings();
        s.SetLayoutIndex(0);
        s.SetSaturation(0.0);
        s.SetHotPixels(0.0);
        s.SetWBModeIndex(kWhiteBalanceNone);
        s.SetBiasModeIndex(kBiasNone);
        s.SetPostFringes(false);
        session.CBDemosaicRGB = true;
    }
    void TearDown() override
    {
        DemosaicSettings().RestoreChoice(savedChoice);
        GlobalAutosaver = savedStore;
        PreprocessorRunTest::TearDown();
    }

    static std::unique_ptr<TAImage> RawFrame(int32_t w, int32_t h, const TPixelRule& rule)
    {
        auto frame = std::make_unique<TAImage>();
        frame->Resize(w, h, false);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                frame->Main->SetPixel(x, y, rule(x, y));
        frame->UpdateMinMax();
        return frame;
    }

    static void ExpectColours(const TAImage& image, const TSceneRule& scene, int32_t cellsPerPixel,
                              const std::string& what)
    {
        ASSERT_TRUE(image.IsColor()) << what;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x) {
                const TRgbValue c = scene(x / cellsPerPixel, y / cellsPerPixel);
                EXPECT_NEAR(image.Red->GetPixel(x, y), c.R, 1e-3) << what << " at " << x << "," << y;
                EXPECT_NEAR(image.Main->GetPixel(x, y), c.G, 1e-3) << what << " at " << x << "," << y;
                EXPECT_NEAR(image.Blue->GetPixel(x, y), c.B, 1e-3) << what << " at " << x << "," << y;
            }
    }

    TDemosaicChoice savedChoice;
    TAutosaver savedStore;
};

// Every Bayer layout, dark subtracted first: binning gives each cell's
// colour at half size; the full-size algorithms keep the size and, on a
// scene of one colour, give that colour everywhere.
TEST_F(PreprocessorDemosaicTest, RgbFramesHaveTheSceneColours)
{
    session.Lists[kListDark] = {Constant("d.fit", 10.0f, 16, 12)};
    const TSceneRule uniform = [](int32_t, int32_t) { return TRgbValue{120.0f, 240.0f, 360.0f}; };
    for (const TBayerLayout& layout : kBayerLayouts)
        for (const int32_t algorithm :
             {kDemosaicBinning, kDemosaicBilinear, kDemosaicTwoGradients, kDemosaicFourGradients}) {
            const std::string what =
                "pattern " + std::to_string(layout.Pattern) + " algorithm " + std::to_string(algorithm);
            DemosaicSettings().SetPatternIndex(layout.Pattern);
            ASSERT_TRUE(DemosaicSettings().SetAlgorithmIndex(algorithm));
            const bool binned = algorithm == kDemosaicBinning;
            const TSceneRule scene = binned ? TSceneRule(SceneColours) : uniform;
            TPreprocessor run(session);
            run.ReadSettings(0);
            ASSERT_TRUE(run.BuildSessionMasters(1));
            std::unique_ptr<TAImage> frame = RawFrame(16, 12, Mosaic(layout, scene, 10.0f));
            run.CalibrateFrame(frame);
            EXPECT_EQ(frame->Width(), binned ? 8 : 16) << what;
            EXPECT_EQ(frame->Height(), binned ? 6 : 12) << what;
            ExpectColours(*frame, scene, binned ? 1 : 2, what);
        }
}

// A whole run of raw files: the result is the colour stack.
TEST_F(PreprocessorDemosaicTest, RunOfRawFilesGivesAColourResult)
{
    const TBayerLayout& layout = kBayerLayouts[1];
    DemosaicSettings().SetPatternIndex(layout.Pattern);
    ASSERT_TRUE(DemosaicSettings().SetAlgorithmIndex(kDemosaicBinning));
    session.Lists[kListImages] = {WriteFrame("raw1.fit", 16, 12, Mosaic(layout, SceneColours, 30.0f)),
                                  WriteFrame("raw2.fit", 16, 12, Mosaic(layout, SceneColours, 50.0f))};
    session.Lists[kListDark] = {Constant("d.fit", 40.0f, 16, 12)};
    TPreprocessor run(session);
    ASSERT_EQ(RunSession(run), 1);
    TAstroDocument* result = run.ResultDocument();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(run.CombinedCount, 2);
    EXPECT_TRUE(result->Image->HasSize(8, 6));
    ExpectColours(*result->Image, SceneColours, 1, "result");
}

// "Demosaic CMY": the dark-subtracted raw plane through the colour
// synthesis the CMY dialog's stored settings choose.
TEST_F(PreprocessorDemosaicTest, CmyFramesAreSynthesisedFromTheCalibratedPlane)
{
    session.CBDemosaicRGB = false;
    session.CBDemosaicCMY = true;
    session.Lists[kListDark] = {Constant("d.fit", 25.0f, 16, 16)};
    const TPixelRule raw = [](int32_t x, int32_t y) {
        return static_cast<float>(1025 + 300 * (x & 1) + 100 * (y & 3) + 7 * x);
    };
    for (const int32_t method : {kCmy1x1, kCmy1x1Filtered, kCmy2x2}) {
        TCmySynthSettings cmy;
        cmy.SetMethod(method);
        cmy.X = 1;
        cmy.SaveToStore(GlobalAutosaver);
        TPreprocessor run(session);
        run.ReadSettings(0);
        ASSERT_TRUE(run.BuildSessionMasters(1));
        std::unique_ptr<TAImage> frame = RawFrame(16, 16, raw);
        run.CalibrateFrame(frame);

        std::unique_ptr<TAImage> calibrated =
            RawFrame(16, 16, [&raw](int32_t x, int32_t y) { return raw(x, y) - 25.0f; });
        TAImage expected;
        CCDSynthesis(cmy, expected, *calibrated->Main);
        ASSERT_TRUE(frame->IsColor()) << method;
        ASSERT_TRUE(frame->HasSize(16, 16)) << method;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                EXPECT_NEAR(frame->Red->GetPixel(x, y), expected.Red->GetPixel(x, y), 1e-2) << method;
                EXPECT_NEAR(frame->Main->GetPixel(x, y), expected.Main->GetPixel(x, y), 1e-2) << method;
                EXPECT_NEAR(frame->Blue->GetPixel(x, y), expected.Blue->GetPixel(x, y), 1e-2) << method;
            }
        // A colour image, not three copies of the raw plane.
        EXPECT_NE(frame->Red->GetPixel(8, 8), frame->Blue->GetPixel(8, 8)) << method;
    }
}

// A raw flat: three colour gains, twice as bright on the right half, as a
// colour camera's flat through vignetting looks.
// The flat frames are large enough that their half-size colour planes need
// blocks of their own.
constexpr int32_t kFlatWidth = 64;
constexpr int32_t kFlatHeight = 48;
const TRgbValue kFlatGains = {1000.0f, 2000.0f, 4000.0f};
TRgbValue FlatColours(int32_t cx, int32_t)
{
    const float v = cx < kFlatWidth / 4 ? 1.0f : 2.0f;
    return {kFlatGains.R * v, kFlatGains.G * v, kFlatGains.B * v};
}

// With "Flat field RGB" the raw flat is demosaiced like the lights and
// divides the colour frames: each channel by its own flat, so the
// brightening goes and each channel keeps its level times its flat's mean.
TEST_F(PreprocessorDemosaicTest, FlatDemosaicedWithTheLights)
{
    const TBayerLayout& layout = kBayerLayouts[2];
    DemosaicSettings().SetPatternIndex(layout.Pattern);
    ASSERT_TRUE(DemosaicSettings().SetAlgorithmIndex(kDemosaicBinning));
    session.CBFlatDemosaic = true;
    session.Lists[kListFlat] = {WriteFrame("flat.fit", kFlatWidth, kFlatHeight, Mosaic(layout, FlatColours))};
    TPreprocessor run(session);
    run.ReadSettings(0);
    ASSERT_TRUE(run.BuildSessionMasters(1));
    ASSERT_TRUE(run.FlatMaster);
    const TAImage& flat = *run.FlatMaster->Image;
    EXPECT_TRUE(flat.HasSize(kFlatWidth / 2, kFlatHeight / 2));
    ExpectColours(flat, FlatColours, 1, "flat");

    // The scene (100, 200, 300) seen through the flat.
    const TSceneRule seen = [](int32_t cx, int32_t cy) {
        const TRgbValue f = FlatColours(cx, cy);
        return TRgbValue{100.0f * f.R / kFlatGains.R, 200.0f * f.G / kFlatGains.G,
                         300.0f * f.B / kFlatGains.B};
    };
    std::unique_ptr<TAImage> frame = RawFrame(kFlatWidth, kFlatHeight, Mosaic(layout, seen));
    run.CalibrateFrame(frame);
    // The flats' means are 1.5 times their gains.
    ExpectColours(
        *frame,
        [](int32_t, int32_t) {
            return TRgbValue{150.0f, 300.0f, 450.0f};
        },
        1, "frame");
}

// A flat demosaic that fails (its colour planes cannot be had) keeps the
// flat as it was: the raw mono flat, every pixel in place; the masters stand
// and the frames are still calibrated and demosaiced.
TEST_F(PreprocessorDemosaicTest, FailedFlatDemosaicKeepsTheFlat)
{
    const TBayerLayout& layout = kBayerLayouts[2];
    DemosaicSettings().SetPatternIndex(layout.Pattern);
    ASSERT_TRUE(DemosaicSettings().SetAlgorithmIndex(kDemosaicBinning));
    session.CBFlatDemosaic = true;
    const TPixelRule rawFlat = Mosaic(layout, FlatColours);
    session.Lists[kListFlat] = {WriteFrame("flat.fit", kFlatWidth, kFlatHeight, rawFlat)};
    TPreprocessor run(session);
    run.ReadSettings(0);
    {
        // The blocks of the demosaic's half-size planes are refused, those
        // of the flat's own size and of new planes' first 16 x 16 are not.
        const int32_t w = kFlatWidth, h = kFlatHeight;
        const int64_t extra = TBWImage::kBlockExtraFloats;
        const test::RangeAllocationGate refuse(w * h / 4 + (w + h) / 2 + extra, w * h + w + h + extra - 1);
        ASSERT_TRUE(run.BuildSessionMasters(1));
        EXPECT_GT(test::RangeAllocationGate::Refused(), 0);
    }
    ASSERT_TRUE(run.FlatMaster);
    const TAImage& flat = *run.FlatMaster->Image;
    EXPECT_FALSE(flat.IsColor());
    ASSERT_TRUE(flat.HasSize(kFlatWidth, kFlatHeight));
    for (int32_t y = 0; y < kFlatHeight; ++y)
        for (int32_t x = 0; x < kFlatWidth; ++x)
            EXPECT_EQ(flat.Main->GetPixel(x, y), rawFlat(x, y)) << x << "," << y;

    std::unique_ptr<TAImage> frame = RawFrame(kFlatWidth, kFlatHeight, Mosaic(layout, SceneColours));
    run.CalibrateFrame(frame);
    EXPECT_TRUE(frame->IsColor());
    EXPECT_TRUE(frame->HasSize(kFlatWidth / 2, kFlatHeight / 2));
}

} // namespace preprocessor_run_test
} // namespace ov::test
