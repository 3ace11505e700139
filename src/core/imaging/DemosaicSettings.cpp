/*
 * Holds the demosaic choices and turns them into the forms other code needs: option records, setup
 * files, recorded values, captions and grid greys. List indexes and numbers from an option record
 * pass through the same checking setters as single edits. Multipliers and biases exist twice, as
 * the current edits and as the user's remembered values, which a switch to the user mode copies
 * back. The frame analysis is separate state, filled by AnalyseFrame and read by the grey and
 * score methods.
 */
#include "imaging/DemosaicSettings.h"

#include "base/image/TBWImage.h"
#include "base/options/OptionsIni.h"
#include "base/options/TDemosaicOptions.h"
#include "imaging/Demosaic.h"
#include "imaging/WhiteBalance.h"
#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"
#include "ui/NumEditLogic.h"

#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// The X-Trans 3 x 3 block by colour weight, first stored row first: green
// 28, red 0, blue 52.
constexpr int32_t kXTransBlockWeights[3][3] = {{28, 28, 0}, {28, 28, 52}, {52, 0, 28}};
constexpr int32_t kNoLevelGrey = 160;
// A setup file is a few hundred bytes; the options file, which holds the same
// section, some ten kilobytes.
constexpr int64_t kMaxSetupFileBytes = int64_t(1) << 20;

bool ListTakes(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

bool IsSingleChannel(int32_t code)
{
    return code >= kDemosaicGreen && code <= kDemosaicGrey;
}

// Lines with the demosaic section and at least one of its keys: any other
// file would replace every setting with the defaults.
bool IsSetupFile(const std::vector<std::string>& lines)
{
    const int32_t section = FindSectionLine(lines, TDemosaicOptions::ClassName, 0);
    if (section < 0) return false;
    for (const TOptionsField<TDemosaicOptions>& field : TDemosaicOptions::Fields())
        if (FindKeyInSection(field.Name, lines, section + 1) >= 0) return true;
    return false;
}

} // namespace

std::string_view DemosaicShortName(int32_t code)
{
    static constexpr std::string_view names[kDemosaicAlgorithmCount] = {"2x2",  "1x1",  "1x1g2", "1x1g4",
                                                                        "G2x2", "R2x2", "B2x2",  "L2x2"};
    return ListTakes(code, kDemosaicAlgorithmCount) ? names[code] : std::string_view("?");
}

double DemosaicEditValue(double x, double lo, double hi)
{
    // CheckNumRange limits only when the bounds differ: 1500 in 0 .. 1000 becomes 1000, while the
    // bounds 0 and 0 used for biases let negative values through. Its range flag is not used.
    if (!std::isfinite(x)) x = 0.0;
    bool inRange = false;
    return CheckNumRange(x, lo, hi, inRange);
}

// Codes 3 and 4 are swapped against the index order, so this is not index + 1.
// PatternIndexFromCode must stay its inverse for 0 .. 3.
int32_t TDemosaicSettings::PatternCode(int32_t index)
{
    switch (index) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 3;
    }
}

int32_t TDemosaicSettings::PatternIndexFromCode(int32_t code)
{
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

bool TDemosaicSettings::WBUserDefined() const
{
    return choice_.WBMode == kWhiteBalanceUser;
}

bool TDemosaicSettings::BiasUserDefined() const
{
    return choice_.BiasMode == kBiasUser;
}

void TDemosaicSettings::SetPatternIndex(int32_t index)
{
    choice_.Pattern = ListTakes(index, 4) ? index : 3;
}

bool TDemosaicSettings::SetAlgorithmIndex(int32_t index)
{
    if (!ListTakes(index, kDemosaicAlgorithmCount)) return false;
    choice_.Algorithm = index;
    return true;
}

bool TDemosaicSettings::SetWBModeIndex(int32_t index)
{
    if (!ListTakes(index, kWhiteBalanceModeCount)) return false;
    choice_.WBMode = index;
    return true;
}

bool TDemosaicSettings::SetBiasModeIndex(int32_t index)
{
    if (!ListTakes(index, kBiasModeCount)) return false;
    choice_.BiasMode = index;
    return true;
}

bool TDemosaicSettings::SetLayoutIndex(int32_t index)
{
    if (!ListTakes(index, kSensorLayoutCount)) return false;
    choice_.Layout = index;
    return true;
}

void TDemosaicSettings::SetSaturation(double value)
{
    choice_.Saturation = DemosaicEditValue(value, 0.0, kDemosaicPercentMax);
}

void TDemosaicSettings::SetHotPixels(double value)
{
    choice_.HotPixels = DemosaicEditValue(value, 0.0, kDemosaicPercentMax);
}

void TDemosaicSettings::SetScale(int32_t channel, double value)
{
    if (ListTakes(channel, 3)) choice_.Scales[channel] = DemosaicEditValue(value, 0.0, kDemosaicScaleMax);
}

void TDemosaicSettings::SetBias(int32_t channel, double value)
{
    if (ListTakes(channel, 3)) choice_.Biases[channel] = DemosaicEditValue(value, 0.0, 0.0);
}

bool TDemosaicSettings::ChooseAlgorithm(int32_t index)
{
    if (!SetAlgorithmIndex(index)) return false;
    // Compared before PreviousAlgorithm is overwritten: 0 to 2 gives false, 2 to 4 and 4 to 1 give
    // true. ApplySettings sets the previous code to 7, so the first valid choice after it gives
    // true.
    const bool changes = IsSingleChannel(index) || IsSingleChannel(choice_.PreviousAlgorithm);
    choice_.PreviousAlgorithm = index;
    return changes;
}

void TDemosaicSettings::ChooseWBMode(int32_t mode, bool editing)
{
    if (!SetWBModeIndex(mode)) return;
    // During typing the edits hold newer values than UserScales, and copying would overwrite them.
    if (!editing && WBUserDefined()) choice_.Scales = choice_.UserScales;
}

void TDemosaicSettings::ChooseBiasMode(int32_t mode, bool editing)
{
    if (!SetBiasModeIndex(mode)) return;
    if (!editing && BiasUserDefined()) choice_.Biases = choice_.UserBiases;
}

void TDemosaicSettings::TypedScales()
{
    // Sets the mode directly, without the copy in ChooseWBMode that would replace the typed values
    // with the old remembered ones.
    choice_.WBMode = kWhiteBalanceUser;
    choice_.UserScales = choice_.Scales;
}

void TDemosaicSettings::TypedBiases()
{
    choice_.BiasMode = kBiasUser;
    choice_.UserBiases = choice_.Biases;
}

void TDemosaicSettings::ApplySettings(const TDemosaicOptions& options)
{
    SetPatternIndex(options.BayerCode);
    // Tests the record's mode, not choice_.WBMode, which still holds the earlier mode until the
    // lists are set below.
    if (options.WBAlgorithm == kWhiteBalanceUser) {
        SetScale(0, options.UserMulR);
        SetScale(1, options.UserMulG);
        SetScale(2, options.UserMulB);
        // Taken from choice_ after the setters, so that the remembered values carry the same
        // limits.
        choice_.UserScales = choice_.Scales;
    }
    if (options.BiasAlgorithm == kBiasUser) {
        SetBias(0, options.UserBiasR);
        SetBias(1, options.UserBiasG);
        SetBias(2, options.UserBiasB);
        choice_.UserBiases = choice_.Biases;
    }
    choice_.PreviousAlgorithm = kDemosaicGrey;
    choice_.PostBalance = options.PostBalance;
    choice_.PostCurves = options.PostCurves;
    choice_.PostFringes = options.PostFringes;
    SetSaturation(options.Saturation);
    SetHotPixels(options.HotPixels);
    // Each return leaves the later lists as they were, but what came before is already applied: a
    // refused white-balance index still leaves the new algorithm in place.
    if (!SetAlgorithmIndex(options.DemosaicAlgorithm)) return;
    if (!SetWBModeIndex(options.WBAlgorithm)) return;
    if (!SetBiasModeIndex(options.BiasAlgorithm)) return;
    SetLayoutIndex(options.TrEnable);
}

void TDemosaicSettings::StoreOptions(TDemosaicOptions& options) const
{
    const std::array<double, 3> ones{1.0, 1.0, 1.0};
    const std::array<double, 3> zeros{0.0, 0.0, 0.0};
    // Outside the user mode the edits may hold multipliers that RunAll wrote back for one frame,
    // so 1 is stored instead.
    const std::array<double, 3>& scales = WBUserDefined() ? choice_.Scales : ones;
    const std::array<double, 3>& biases = BiasUserDefined() ? choice_.Biases : zeros;
    options.BayerCode = choice_.Pattern;
    options.UserMulR = scales[0];
    options.UserMulG = scales[1];
    options.UserMulB = scales[2];
    options.UserBiasR = biases[0];
    options.UserBiasG = biases[1];
    options.UserBiasB = biases[2];
    options.Saturation = choice_.Saturation;
    options.HotPixels = choice_.HotPixels;
    options.DemosaicAlgorithm = choice_.Algorithm;
    options.WBAlgorithm = choice_.WBMode;
    options.BiasAlgorithm = choice_.BiasMode;
    options.TrEnable = choice_.Layout;
    options.PostBalance = choice_.PostBalance;
    options.PostCurves = choice_.PostCurves;
    options.PostFringes = choice_.PostFringes;
}

std::vector<std::string> TDemosaicSettings::SetupFileLines() const
{
    TDemosaicOptions fresh;
    StoreOptions(fresh);
    std::vector<std::string> lines;
    IniWriteObjectFields(lines, fresh, 0);
    return lines;
}

bool TDemosaicSettings::SaveSetupFile(const std::string& path) const
{
    return platform::SaveStringListUTF8(path, SetupFileLines());
}

bool TDemosaicSettings::OpenSetupFile(const std::string& path)
{
    // Checked before loading, so that a huge file is not read into memory.
    if (platform::FileSizeByName(path) > kMaxSetupFileBytes) return false;
    const auto lines = platform::LoadStringListUTF8(path);
    if (!lines || !IsSetupFile(*lines)) return false;
    TDemosaicOptions fresh;
    IniReadObjectFields(*lines, fresh, 0);
    ApplySettings(fresh);
    return true;
}

std::array<double, 7> TDemosaicSettings::GetSettings() const
{
    // List indexes are recorded from 1; the default choice gives 3, 1, 20, 0, 1, 1, 0.
    return {static_cast<double>(PatternCode(choice_.Pattern)),
            static_cast<double>(choice_.Algorithm + 1),
            choice_.Saturation,
            choice_.HotPixels,
            static_cast<double>(choice_.WBMode + 1),
            static_cast<double>(choice_.BiasMode + 1),
            XTrans() ? 1.0 : 0.0};
}

std::string TDemosaicSettings::SettingsText() const
{
    std::string text = "P" + std::to_string(PatternCode(choice_.Pattern)) + "  ";
    text += DemosaicShortName(choice_.Algorithm);
    text += "  " + std::to_string(NumEditIntValue(choice_.Saturation));
    text += "  " + std::to_string(NumEditIntValue(choice_.HotPixels));
    if (XTrans()) text += " XT";
    return text;
}

int32_t TDemosaicSettings::ResultZoom(int32_t documentWidth) const
{
    // With a saved zoom of 0, bilinear gives -1, which becomes 0 at 1999 pixels and -2 at 2000. A
    // saved -1 with a binned algorithm is replaced in the same way.
    int32_t zoom = SavedZoom;
    if (!DemosaicIsBinned(choice_.Algorithm)) --zoom;
    if (zoom == -1) zoom = documentWidth < 2000 ? 0 : -2;
    return zoom;
}

void TDemosaicSettings::ResetFrameInfo()
{
    // HasCellLevels tests the first level and XTransPhaseFound both offsets, so -1 marks that
    // nothing was found.
    for (int32_t& level : cellLevels_)
        level = -1;
    offX_ = -1;
    offY_ = -1;
    PatternScoresEqual(scores_);
}

void TDemosaicSettings::AnalyseFrame(const TBWImage& plane)
{
    // Cleared first, so that where a step writes nothing the marks remain and not the last frame's
    // results.
    ResetFrameInfo();
    PlaneCellMedians(plane, cellLevels_);
    FindXTransOffsets(plane, offX_, offY_, false);
    GuessBayerPattern(scores_, plane);
}

int32_t TDemosaicSettings::CellGrey(int32_t column, int32_t row) const
{
    // For two columns and four rows this runs from 6 and 7 in the top row to 0 and 1 in the bottom
    // one.
    const int32_t index = column - 2 * row + 6;
    if (!HasCellLevels() || !ListTakes(index, 8)) return kNoLevelGrey;
    return cellLevels_[index];
}

int32_t TDemosaicSettings::XTransGrey(int32_t column, int32_t row) const
{
    if (!XTransPhaseFound() || !ListTakes(column, 3) || !ListTakes(row, 3)) return kNoLevelGrey;
    // The row is flipped because the table is in storage order and the grid top-down; the offsets
    // then wrap by 3. With offsets X 1 and Y 2, cell (0, 0) reads row (2 + 2) % 3 = 1 and column
    // 1: weight 28, grey 128.
    return 100 + kXTransBlockWeights[(offY_ + std::abs(2 - row)) % 3][(offX_ + column) % 3];
}

std::string TDemosaicSettings::ScoreText(int32_t index) const
{
    return PatternPercentText(scores_, index);
}

bool TDemosaicSettings::ScoreStandsOut(int32_t index) const
{
    // Being the best is not enough: with equal scores of 0.25 no pattern is marked.
    return PatternIsClear(scores_) && index == BestPatternIndex(scores_);
}

TDemosaicSettings& DemosaicSettings()
{
    // Built on the first call, so that static objects of other files cannot reach it before it
    // exists.
    static TDemosaicSettings settings;
    return settings;
}

} // namespace ov
