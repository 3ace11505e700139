#include "preprocessing/PreprocOptionRules.h"
#include "base/options/TOVOptions.h"
#include "core/support/InstalledForm.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormCMYSynth.h"
#include "documents/forms/IFormFindStars.h"
#include "preprocessing/PreprocActiveOptions.h"
#include "preprocessing/TPreprocSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace preproc_option_rules_test {

using TLines = std::vector<std::string>;

// A set-up with nothing active at all: the memo is empty.
TPreprocSession Quiet()
{
    TPreprocSession s;
    s.CBRemoveNegative = false;
    return s;
}

TPreprocOptionTexts Texts()
{
    TPreprocOptionTexts t;
    t.AlignMethodCaption = "Stars (2 points)";
    t.DemosaicSettings = "RGGB  VNG  WB auto";
    t.FindStarsCount = 35;
    return t;
}

TFilterListRow Row(int32_t code, const std::string& caption, const std::string& value, bool after)
{
    TFilterListRow row;
    row.Code = code;
    row.Caption = caption;
    row.Value = value;
    row.After = after;
    return row;
}

TEST(PreprocActiveOptions, NothingActiveGivesAnEmptyMemoAndTheBareCaption)
{
    const TLines lines = UpdateActiveOptions(Quiet(), Texts());
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(ActiveOptionsCaption(lines.size()), "Active options");
    EXPECT_EQ(ActiveOptionsCaption(3), "Active options 3 ");
}

TEST(PreprocActiveOptions, AFreshSetUpShowsOnlyItsDefaultsOn)
{
    TPreprocSession s;
    EXPECT_EQ(UpdateActiveOptions(s, Texts()), TLines{"Remove negative pixels"});
    s.CBMT = true;
    EXPECT_EQ(UpdateActiveOptions(s, Texts()), (TLines{"Remove negative pixels", "Multithreading "}));
}

TEST(PreprocActiveOptions, AutoAlignmentWithRejectionsDemosaicWeightsAndReport)
{
    TPreprocSession s = Quiet();
    s.AlignMode = kAlignAuto;
    s.CBFractional = false;
    s.CBCopyMissingBorders = true;
    s.CBRjRound = true;
    s.CBRjFwhm = true;
    s.CBRjPSNR = true;
    s.EdRjPSNR = 42.5;
    s.CBDemosaicRGB = true;
    s.CBFlatDemosaic = true;
    s.CBRemoveNegative = true;
    s.CBNormalize[kListImages] = true;
    s.CBWeightSN = true;
    s.CBWeightFWHM = true;
    s.EdWeightFWHM = 30;
    s.CBNormalize[kListFlat] = true;
    s.CBNormalizeMethod[kListFlat] = 1;
    s.ImagesMode = kImagesSigma;
    s.EdSigma[kListImages] = 3.5;
    s.CBAsk = true;
    s.CBReport = true;
    s.CBStarStats = true;
    s.CBMT = true;
    const TLines expected = {"Align:  Stars (2 points)",
                             "Fractional alignment:  disabled",
                             "Copy missing borders",
                             "Reject:  Stars roundness 0.8",
                             "Reject:  Stars FWHM max. 6.5",
                             "Reject:  Stars PSNR min. 42.5",
                             "Demosaic RGB:  RGGB  VNG  WB auto",
                             "Demosaic RGB:  Flat field RGB",
                             "Remove negative pixels",
                             "Weigh: Normalization Scale",
                             "Weigh: Stars PSNR 100",
                             "Weigh: Stars FWHM 30",
                             "Flat fields: Normalization Multiply",
                             "Sigma:  3.5  ",
                             "Confirm all images",
                             "Create report + Star statistics",
                             "Multithreading "};
    EXPECT_EQ(UpdateActiveOptions(s, Texts()), expected);
}

TEST(PreprocActiveOptions, ManualAlignmentWithFiltersResizeBordersDefectAndScaledDarks)
{
    TPreprocSession s = Quiet();
    s.AlignMode = kAlignManual;
    s.CBCutMissingBorders = true;
    s.CBMinorPn = true;
    s.CBRjPla = true;
    s.CBRjBackground = true;
    s.EdRjBackground = 1500;
    s.CBDemosaicCMY = true;
    s.CBResult16bit = true;
    s.CBResultFloat = true;
    s.CBWeightRoun = true;
    s.CBNormalize[kListDark] = true;
    s.CBNormalizeMethod[kListDark] = 0;
    s.CBNormalize[kListBias] = true;
    s.MasterMode[kListFlat] = kMasterSigma;
    s.EdSigma[kListFlat] = 2.5;
    s.MasterMode[kListBias] = kMasterSigma;
    s.EdSigma[kListBias] = 5;
    s.CBShowMasters = true;
    s.CBSave = true;
    s.CBKeep = true;
    s.CBOpera = true;
    s.OperaLV = {Row(7, "Clip min", "12.5", true), Row(90, "Mirror", " ", false)};
    s.CBRemoveStars = true;
    s.CBImResize = true;
    s.EdResizeX = 800;
    s.EdResizeY = 600;
    s.CBImCutBorders = true;
    s.EdBU = 1;
    s.EdBD = 2;
    s.EdBL = 3;
    s.EdBR = 4;
    s.Lists[kListDefect] = {"/frames/defects.fit"};
    s.CBDmapIm = true;
    s.CBDmapFl = true;
    s.CBDefectMapMode = 1;
    s.Lists[kListBias] = {"/frames/bias1.fit"};
    s.CBDfoIm = true;
    s.CBDfoFl = true;
    const TLines expected = {"Manual alignment",
                             "Cut missing borders",
                             "Follow minor planet",
                             "Reject:  Planet sharpness 80",
                             "Reject:  Sky background 1500",
                             "Demosaic CMY",
                             "Keep result in 16 bit",
                             "Keep result in floating point",
                             "Weigh: Stars roundness 25",
                             "Dark frames: Normalization Add",
                             "Bias frames: Normalization Scale",
                             "Sigma:  -  2.5  -  5.0",
                             "Show master dark frame and flat field",
                             "Save all images",
                             "Keep all images open",
                             "Filter:  Clip min  12.5",
                             "Filter:  Mirror   ",
                             "Filter:  Remove stars  35",
                             "Resize:  800 x 600",
                             "Cut borders:  1  3  4  2",
                             "Defect map: Images (Spectrum X)",
                             "Defect map: Flat fields",
                             "Scaled dark frames: Images",
                             "Scaled dark frames: Flat fields"};
    EXPECT_EQ(UpdateActiveOptions(s, Texts()), expected);
}

TEST(PreprocActiveOptions, OptionsWithoutWhatTheyActOnStaySilent)
{
    TPreprocSession s = Quiet();
    // Rows without "Enable", "Remove stars" without "Enable", defect boxes
    // without a defect map, scaled darks without bias frames or ADU.
    s.OperaLV = {Row(7, "Clip min", "1", true)};
    s.CBRemoveStars = true;
    s.CBDmapIm = true;
    s.CBDfoIm = true;
    s.CBFlatDemosaic = true;
    s.CBStarStats = true;
    EXPECT_TRUE(UpdateActiveOptions(s, Texts()).empty());

    // A defect map in the first method names no method; ADU alone enables
    // the scaled-dark lines; drizzle shows its caption and the low pass.
    s.Lists[kListDefect] = {"/d.fit"};
    s.CBDfoAdu = true;
    s.CBImResize = true;
    s.CBImDrizzle = true;
    EXPECT_EQ(UpdateActiveOptions(s, Texts()),
              (TLines{"Drizzle 200% ", "Defect map: Images", "Scaled dark frames: Images"}));
    s.CBDrizzleLowPass = true;
    EXPECT_EQ(UpdateActiveOptions(s, Texts())[0], "Drizzle 200% Low pass");
}

TEST(PreprocActiveOptions, TheAutoButtonCaptionFollowsTheChoice)
{
    TPreprocSession s;
    EXPECT_EQ(AutoAlignCaption(s, Texts()), "Auto alignment");
    s.AlignMode = kAlignAuto;
    EXPECT_EQ(AutoAlignCaption(s, Texts()), "Stars (2 points)");
    s.AlignMode = kAlignManual;
    EXPECT_EQ(AutoAlignCaption(s, Texts()), "Auto alignment");
}

TEST(PreprocActiveOptions, KappaSummary)
{
    struct TCase
    {
        int32_t Images;
        int32_t Dark, Flat, FDark, Bias;
        const char* Summary;
        bool InMemo;
    };
    const TCase cases[] = {
        {kImagesAverage, kMasterAverage, kMasterAverage, kMasterAverage, kMasterAverage, "-  ", false},
        {kImagesSigma, kMasterAverage, kMasterMedian, kMasterNone, kMasterAverage, "3.5  ", true},
        {kImagesSigmaSum, kMasterAverage, kMasterAverage, kMasterAverage, kMasterAverage, "3.5  ", true},
        {kImagesMedian, kMasterSigma, kMasterAverage, kMasterAverage, kMasterAverage, "-  -  2.0  -", true},
        {kImagesMedian, kMasterAverage, kMasterAverage, kMasterSigma, kMasterAverage, "-  -  2.0  -", true},
        {kImagesSigma, kMasterAverage, kMasterSigma, kMasterAverage, kMasterAverage, "3.5  6.3  -  -", true},
        {kImagesSigma, kMasterSigma, kMasterSigma, kMasterSigma, kMasterSigma, "3.5  6.3  2.0  9.5", true},
        {kImagesMaximum, kMasterAverage, kMasterAverage, kMasterAverage, kMasterSigma, "-  -  -  9.5", true},
    };
    for (const TCase& c : cases) {
        TPreprocSession s = Quiet();
        s.ImagesMode = c.Images;
        s.MasterMode[kListDark] = c.Dark;
        s.MasterMode[kListFlat] = c.Flat;
        s.MasterMode[kListFDark] = c.FDark;
        s.MasterMode[kListBias] = c.Bias;
        s.EdSigma[kListImages] = 3.5;
        s.EdSigma[kListFlat] = 6.25;
        s.EdSigma[kListDark] = 1.96;
        s.EdSigma[kListBias] = 9.5;
        EXPECT_EQ(SigmaSummary(s), c.Summary) << c.Summary;
        const TLines lines = UpdateActiveOptions(s, Texts());
        if (c.InMemo)
            EXPECT_EQ(lines, TLines{std::string("Sigma:  ") + c.Summary});
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST(PreprocActiveOptions, Hints)
{
    const std::string normalize = "\"Normalization\" is recommended for sigma stacking.";
    const std::string colour = "\"Demosaic RGB\" is required for images from color cameras.";
    const std::string median = "\"Median\" for flat fields is no longer recommended, use \"Sigma\" instead.";

    TPreprocSession s;
    EXPECT_TRUE(UpdateHints(s, false).empty());
    s.ImagesMode = kImagesSigmaSum;
    EXPECT_EQ(UpdateHints(s, false), TLines{normalize});
    s.CBNormalize[kListImages] = true;
    EXPECT_TRUE(UpdateHints(s, false).empty());
    s.ImagesMode = kImagesSigma;
    s.CBNormalize[kListImages] = false;
    s.MasterMode[kListFlat] = kMasterMedian;
    s.Lists[kListFlat] = {"/f1.fit", "/f2.fit"};
    EXPECT_EQ(UpdateHints(s, true), (TLines{normalize, colour}));
    s.Lists[kListFlat].push_back("/f3.fit");
    EXPECT_EQ(UpdateHints(s, true), (TLines{normalize, colour, median}));
    s.MasterMode[kListFlat] = kMasterSigma;
    EXPECT_EQ(UpdateHints(s, false), TLines{normalize});
}

TEST(PreprocOptionRules, EnableDecisions)
{
    TPreprocSession s;
    TPreprocEnables e = PreprocEnables(s);
    EXPECT_FALSE(e.EdRjRound || e.EdRjFwhm || e.EdRjPla || e.EdRjPSNR || e.EdRjBackground);
    EXPECT_FALSE(e.CBFlatDemosaic || e.CBStarStats || e.CBImDrizzle || e.CBDrizzleLowPass || e.EdResize);
    EXPECT_FALSE(e.EdBorders || e.CBFollowMode || e.LBBiasWindowColour || e.EdDfoAduWindowColour);
    EXPECT_FALSE(e.EdSaveDirWindowColour || e.DefectMethod || e.ExtraOperations);
    EXPECT_FALSE(e.EdSigma[kListImages] || e.EdSigma[kListDark] || e.EdSigma[kListFlat] ||
                 e.EdSigma[kListBias]);

    s.CBRjPla = true;
    s.CBNormalize[kListBias] = true;
    s.CBWeightRoun = true;
    s.CBDemosaicRGB = true;
    s.CBReport = true;
    s.CBImResize = true;
    s.CBImCutBorders = true;
    s.CBMinorPn = true;
    s.CBDfoFl = true;
    s.CBSave = true;
    s.CBDmapFl = true;
    s.CBOpera = true;
    s.MasterMode[kListFDark] = kMasterSigma;
    e = PreprocEnables(s);
    EXPECT_TRUE(e.EdRjPla && !e.EdRjRound);
    EXPECT_TRUE(e.CBNormalizeMethod[kListBias] && !e.CBNormalizeMethod[kListImages]);
    EXPECT_TRUE(e.EdWeightRoun && !e.EdWeightSN && !e.EdWeightFWHM);
    EXPECT_TRUE(e.CBFlatDemosaic && e.CBStarStats && e.CBImDrizzle && e.EdResize && !e.CBDrizzleLowPass);
    EXPECT_TRUE(e.EdBorders && e.CBFollowMode && e.LBBiasWindowColour && !e.EdDfoAduWindowColour);
    EXPECT_TRUE(e.EdSaveDirWindowColour && e.DefectMethod && e.ExtraOperations);
    // The flat-darks use the darks' kappa.
    EXPECT_TRUE(e.EdSigma[kListDark] && !e.EdSigma[kListFlat] && !e.EdSigma[kListImages]);

    // Drizzle takes the sizes away and allows the low pass; ADU takes the
    // bias list's colour.
    s.CBImDrizzle = true;
    s.CBDfoAdu = true;
    s.ImagesMode = kImagesSigmaSum;
    e = PreprocEnables(s);
    EXPECT_TRUE(e.CBDrizzleLowPass && !e.EdResize);
    EXPECT_TRUE(!e.LBBiasWindowColour && e.EdDfoAduWindowColour);
    EXPECT_TRUE(e.EdSigma[kListImages]);
}

TEST(PreprocOptionRules, MissingBorderBoxesExcludeEachOtherOnlyByHand)
{
    TPreprocSession s;
    // As a session sets them: both stay.
    s.CBCopyMissingBorders = true;
    s.CBCutMissingBorders = true;
    EXPECT_TRUE(s.CBCopyMissingBorders && s.CBCutMissingBorders);
    MissingBordersByHand(s, true);
    EXPECT_TRUE(s.CBCutMissingBorders);
    EXPECT_FALSE(s.CBCopyMissingBorders);
    s.CBCopyMissingBorders = true;
    MissingBordersByHand(s, false);
    EXPECT_TRUE(s.CBCopyMissingBorders);
    EXPECT_FALSE(s.CBCutMissingBorders);
    // Switching one off by hand leaves the other alone.
    s.CBCopyMissingBorders = false;
    s.CBCutMissingBorders = true;
    MissingBordersByHand(s, false);
    EXPECT_TRUE(s.CBCutMissingBorders);
}

TEST(PreprocOptionRules, ManualAlignmentStopsFollowingTheMinorPlanet)
{
    TPreprocSession s;
    s.CBMinorPn = true;
    ManualAlignByHand(s);
    EXPECT_EQ(s.AlignMode, kAlignManual);
    EXPECT_FALSE(s.CBMinorPn);
}

class TFakeAlign : public IFormAlign
{
public:
    vcl::TModalResult Result = vcl::mrCancel;
    int32_t Shown = 0;
    int32_t Forgotten = 0;
    void ForgetDocuments() override { ++Forgotten; }
    void SetBatchMode(bool, const std::string&) override {}
    vcl::TModalResult ShowModal() override
    {
        ++Shown;
        return Result;
    }
    bool CreateLogFile() const override { return false; }
    void SetPair(TAstroDocument*, TAstroDocument*) override {}
    bool AlignDocumentPair() override { return true; }
    void ApplyAlignment(TAstroDocument&) override {}
    int32_t Method() const override { return 1; }
    std::array<double, 8> Parameters() const override { return {}; }
    std::string ResultText(int32_t, int32_t) const override { return {}; }
};

TEST(PreprocOptionRules, AutoAlignmentAsksTheAlignmentDialog)
{
    TInstalledFakeForm<IFormAlign, TFakeAlign> align;
    TPreprocSession s;
    EXPECT_FALSE(AutoAlignByHand(s));
    EXPECT_EQ(s.AlignMode, kAlignNone);
    ASSERT_NE(align.Made(), nullptr);
    EXPECT_EQ(align.Made()->Shown, 1);
    // No pair from an earlier use is aligned by the dialog's OK.
    EXPECT_EQ(align.Made()->Forgotten, 1);

    align.Made()->Result = vcl::mrOk;
    EXPECT_TRUE(AutoAlignByHand(s));
    EXPECT_EQ(s.AlignMode, kAlignAuto);
    // A press while chosen asks again; a cancel then goes back to None.
    align.Made()->Result = vcl::mrCancel;
    EXPECT_FALSE(AutoAlignByHand(s));
    EXPECT_EQ(s.AlignMode, kAlignNone);
    EXPECT_EQ(align.Made()->Shown, 3);
}

TEST(PreprocOptionRules, AutoAlignmentWithoutADialogStaysNone)
{
    vcl::TFormFactory<IFormAlign>::Release();
    vcl::TFormFactory<IFormAlign>::Install(nullptr);
    TPreprocSession s;
    EXPECT_FALSE(AutoAlignByHand(s));
    EXPECT_EQ(s.AlignMode, kAlignNone);
}

class PreprocDemosaicRules : public ::testing::Test
{
protected:
    void SetUp() override { saved_ = GlobalOptions.Dslr.DCColorSynthesis; }
    void TearDown() override
    {
        GlobalOptions.Dslr.DCColorSynthesis = saved_;
        SetColourCameraHint(false);
    }

private:
    bool saved_ = false;
};

TEST_F(PreprocDemosaicRules, TheSampleFileIsTheFirstImageUnlessRawIsDemosaicedOnLoadingOrItIsOpen)
{
    TPreprocSession s;
    EXPECT_EQ(DemosaicSampleFile(s), "");
    s.Lists[kListImages] = {"/n/m42_001.CR2", "/n/m42_002.CR2"};
    GlobalOptions.Dslr.DCColorSynthesis = false;
    EXPECT_EQ(DemosaicSampleFile(s), "/n/m42_001.CR2");
    GlobalOptions.Dslr.DCColorSynthesis = true;
    EXPECT_EQ(DemosaicSampleFile(s), "");
    s.Lists[kListImages] = {"/n/m42_001.fit"};
    EXPECT_EQ(DemosaicSampleFile(s), "/n/m42_001.fit");
    s.Lists[kListImages] = {"[ #12 m42 ]"};
    EXPECT_EQ(DemosaicSampleFile(s), "");
}

TEST_F(PreprocDemosaicRules, DemosaicRGBByHand)
{
    TPreprocSession s;
    s.Lists[kListImages] = {"/n/a.fit"};
    std::vector<std::string> asked;
    bool answer = true;
    const TDemosaicDialog dialog = [&](const std::string& sample) {
        asked.push_back(sample);
        return answer;
    };

    s.CBDemosaicRGB = true;
    s.CBDemosaicCMY = true;
    SetColourCameraHint(true);
    DemosaicRGBByHand(s, dialog);
    EXPECT_EQ(asked, std::vector<std::string>{"/n/a.fit"});
    EXPECT_TRUE(s.CBDemosaicRGB);
    EXPECT_FALSE(s.CBDemosaicCMY);
    EXPECT_FALSE(ColourCameraHint());

    answer = false;
    s.CBDemosaicCMY = true;
    SetColourCameraHint(true);
    DemosaicRGBByHand(s, dialog);
    EXPECT_FALSE(s.CBDemosaicRGB);
    EXPECT_TRUE(s.CBDemosaicCMY);
    EXPECT_FALSE(ColourCameraHint());
}

class TFakeCmy : public IFormCMYSynth
{
public:
    vcl::TModalResult Result = vcl::mrCancel;
    int32_t Shown = 0;
    TCmySynthSettings Kept;
    vcl::TModalResult Execute(TAstroDocument*) override
    {
        ++Shown;
        return Result;
    }
    const TCmySynthSettings& Settings() const override { return Kept; }
};

TEST(PreprocOptionRules, DemosaicCMYByHand)
{
    TInstalledFakeForm<IFormCMYSynth, TFakeCmy> cmy;
    TPreprocSession s;
    s.CBDemosaicRGB = true;
    s.CBDemosaicCMY = true;
    DemosaicCMYByHand(s);
    EXPECT_FALSE(s.CBDemosaicCMY);
    EXPECT_TRUE(s.CBDemosaicRGB);
    cmy.Made()->Result = vcl::mrOk;
    s.CBDemosaicCMY = true;
    DemosaicCMYByHand(s);
    EXPECT_TRUE(s.CBDemosaicCMY);
    EXPECT_FALSE(s.CBDemosaicRGB);
    EXPECT_EQ(cmy.Made()->Shown, 2);
}

class TFakeFindStars : public IFormFindStars
{
public:
    static inline vcl::TModalResult Result = vcl::mrCancel;
    static inline int32_t Shown = 0;
    TFindStarsSettings Settings() const override { return {}; }
    bool KeepCurrentStars() const override { return false; }
    void ShowCurrentButton(bool, int32_t) override {}
    void SetCount(int32_t) override {}
    vcl::TModalResult ShowModal() override
    {
        ++Shown;
        return Result;
    }
};

TEST(PreprocOptionRules, RemoveStarsNeedsTheStarDialogsOK)
{
    ReleaseFormFindStars();
    SetFormFindStarsFactory(nullptr);
    EXPECT_FALSE(RemoveStarsAccepted());
    SetFormFindStarsFactory([] { return std::make_unique<TFakeFindStars>(); });
    TFakeFindStars::Shown = 0;
    TFakeFindStars::Result = vcl::mrCancel;
    EXPECT_FALSE(RemoveStarsAccepted());
    TFakeFindStars::Result = vcl::mrOk;
    EXPECT_TRUE(RemoveStarsAccepted());
    EXPECT_EQ(TFakeFindStars::Shown, 2);
    ReleaseFormFindStars();
    SetFormFindStarsFactory(nullptr);
}

template <class... T> std::vector<double> Values(T... x)
{
    return {static_cast<double>(x)...};
}

// The values of the "Quality" page, and every control of the "Options"
// page that its defaults touch, to compare before and after.
std::vector<double> QualityPage(const TPreprocSession& s)
{
    std::vector<double> v =
        Values(s.CBWeightSN, s.EdWeightSN, s.CBWeightRoun, s.EdWeightRoun, s.CBWeightFWHM, s.EdWeightFWHM,
               s.CBRjRound, s.EdRjRound, s.CBRjFwhm, s.EdRjFwhm, s.CBRjPSNR, s.EdRjPSNR, s.CBRjPla, s.EdRjPla,
               s.CBRjBackground, s.EdRjBackground, s.ImagesMode);
    for (const int32_t kind : {kListImages, kListDark, kListFlat, kListBias}) {
        const std::vector<double> row =
            Values(s.CBNormalize[kind], s.CBNormalizeMethod[kind], s.EdSigma[kind], s.MasterMode[kind]);
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

std::vector<double> OptionsPage(const TPreprocSession& s)
{
    return Values(s.CBShowMasters, s.CBAsk, s.CBSave, s.CBKeep, s.CBResult16bit, s.CBResultFloat,
                  s.CBCopyMissingBorders, s.CBCutMissingBorders, s.CBDemosaicRGB, s.CBDemosaicCMY,
                  s.CBFlatDemosaic, s.CBReport, s.CBStarStats, s.CBOpera, s.CBMinorPn, s.CBImCutBorders,
                  s.CBRemoveNegative, s.CBFractional, s.CBMT);
}

// A set-up with every option of both pages away from its default.
TPreprocSession Busy()
{
    TPreprocSession s;
    s.Lists[kListImages] = {"/a.fit", "_._o_._2", "/b.fit"};
    s.Lists[kListDark] = {"/d.fit"};
    s.OperaLV = {Row(7, "Clip min", "3", true)};
    s.AlignMode = kAlignManual;
    s.CBShowMasters = s.CBAsk = s.CBSave = s.CBKeep = s.CBResult16bit = s.CBResultFloat = true;
    s.CBCopyMissingBorders = s.CBCutMissingBorders = s.CBDemosaicRGB = s.CBDemosaicCMY = true;
    s.CBFlatDemosaic = s.CBReport = s.CBStarStats = s.CBOpera = s.CBMinorPn = s.CBImCutBorders = true;
    s.CBRemoveNegative = s.CBFractional = false;
    s.CBMT = !kMultithreadingDefault;
    s.CBWeightSN = s.CBWeightRoun = s.CBWeightFWHM = true;
    s.EdWeightSN = 150;
    s.EdWeightRoun = 10;
    s.EdWeightFWHM = 60;
    s.CBRjRound = s.CBRjFwhm = s.CBRjPSNR = s.CBRjPla = s.CBRjBackground = true;
    s.EdRjRound = 0.5;
    s.EdRjFwhm = 3;
    s.EdRjPSNR = 70;
    s.EdRjPla = 10;
    s.EdRjBackground = 900;
    s.ImagesMode = kImagesSigma;
    for (const int32_t kind : {kListImages, kListDark, kListFlat, kListBias}) {
        s.CBNormalize[kind] = true;
        s.CBNormalizeMethod[kind] = 0;
        s.EdSigma[kind] = 2.5;
        s.MasterMode[kind] = kMasterMedian;
    }
    return s;
}

TEST(PreprocOptionRules, OptionsDefaultsLeaveListsAlignmentAndTheQualityPage)
{
    TPreprocSession s = Busy();
    const TPreprocSession before = s;
    SetOptionsPageDefaults(s);
    EXPECT_EQ(OptionsPage(s),
              Values(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, kMultithreadingDefault));
    EXPECT_EQ(s.Lists, before.Lists);
    EXPECT_EQ(s.OperaLV.size(), 1u);
    EXPECT_EQ(s.AlignMode, kAlignManual);
    EXPECT_EQ(QualityPage(s), QualityPage(before));
}

TEST(PreprocOptionRules, QualityDefaultsLeaveListsAlignmentAndTheOptionsPage)
{
    TPreprocSession s = Busy();
    const TPreprocSession before = s;
    SetQualityPageDefaults(s);
    // A fresh set-up's values, but the combine modes (not the page's to set).
    TPreprocSession expected;
    expected.ImagesMode = before.ImagesMode;
    expected.MasterMode = before.MasterMode;
    EXPECT_EQ(QualityPage(s), QualityPage(expected));
    EXPECT_EQ(OptionsPage(s), OptionsPage(before));
    EXPECT_EQ(s.Lists, before.Lists);
    EXPECT_EQ(s.AlignMode, kAlignManual);
}

} // namespace preproc_option_rules_test
} // namespace ov::test
