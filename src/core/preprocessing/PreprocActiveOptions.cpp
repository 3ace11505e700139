/*
 * Describes the settings of a preprocessing session in words: the list of active options, a short
 * sigma summary and a few recommendations. UpdateActiveOptions passes one line collector through a
 * fixed chain of helpers, and each adds lines only for choices that are in force. What the session
 * does not hold, such as the alignment method's caption, arrives in TPreprocOptionTexts, which
 * CurrentPreprocOptionTexts fills from the global objects. The session is only read, so the texts
 * can be rebuilt whenever it changes.
 */
#include "preprocessing/PreprocActiveOptions.h"

#include "dialogs/AlignEngine.h"
#include "documents/forms/IFormFindStars.h"
#include "imaging/DemosaicSettings.h"
#include "preprocessing/TPreprocSession.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <string_view>

namespace ov {

namespace {

// The memo shows at most this much of a caption that has no "(".
constexpr size_t kMaxCaptionPart = 99;
// What a summary without any Sigma combine reads.
constexpr std::string_view kNoSigmaImages = "-  ";
constexpr std::string_view kNoSigmaAtAll = "-  -  -  -";

// The position is the method number stored in the session, so reordering these names would
// mislabel existing choices.
constexpr std::array<std::string_view, 3> kNormalizeMethodNames = {"Add", "Multiply", "Scale"};

std::string NormalizeMethodName(int32_t method)
{
    // The range check protects the array index; an unknown number yields an empty name.
    if (method < 0 || method >= static_cast<int32_t>(kNormalizeMethodNames.size())) return {};
    return Translate(kNormalizeMethodNames[method]);
}

std::string DefectMethodName(int32_t method)
{
    if (method == 1) return Translate("Spectrum") + " X";
    if (method == 2) return Translate("Spectrum") + " Y";
    // Any number other than 1 or 2 reads as the image method.
    return Translate("Image");
}

// A caption up to the character before its "(".
std::string CaptionBeforeBracket(const std::string& caption)
{
    const size_t bracket = caption.find('(');
    // A translation may lack the bracket, so the length limit takes over. With one, the space
    // before it stays in the result.
    if (bracket == std::string::npos) return caption.substr(0, kMaxCaptionPart);
    return caption.substr(0, bracket);
}

std::string SigmaKappaText(double kappa)
{
    return vcl::FormatFloat("0.0", kappa) + "  ";
}

// Appends to a vector owned by the caller, which must outlive this object. Add expects finished
// text, while AddIf takes an untranslated caption and translates it only when the option is on.
class TMemoLines
{
public:
    explicit TMemoLines(std::vector<std::string>& lines) : lines_(lines) {}

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void AddIf(bool on, std::string_view caption)
    {
        if (on) Add(Translate(caption));
    }

private:
    std::vector<std::string>& lines_;
};

void AddAlignment(const TPreprocSession& s, const TPreprocOptionTexts& texts, TMemoLines& memo)
{
    // Any other mode adds no line about the method, though the settings below are still listed.
    if (s.AlignMode == kAlignAuto)
        memo.Add(Translate("Align") + ":  " + AutoAlignCaption(s, texts));
    else if (s.AlignMode == kAlignManual)
        memo.Add(Translate("Manual alignment"));
    // Unlike the other switches, this one is reported when it is off.
    if (!s.CBFractional)
        memo.Add(Translate("Fractional alignment") + ":  " + LowerCaseAscii(Translate("Disabled")));
    memo.AddIf(s.CBCopyMissingBorders, "Copy missing borders");
    memo.AddIf(s.CBCutMissingBorders, "Cut missing borders");
    memo.AddIf(s.CBMinorPn, "Follow minor planet");
}

void AddRejections(const TPreprocSession& s, TMemoLines& memo)
{
    struct TReject
    {
        bool On;
        std::string_view Caption;
        double Value;
    };
    // The rows' order is the order of the lines. The limits are independent, so several can be
    // listed together.
    const std::array<TReject, 5> rows = {{{s.CBRjRound, "Stars roundness", s.EdRjRound},
                                          {s.CBRjFwhm, "Stars FWHM max.", s.EdRjFwhm},
                                          {s.CBRjPSNR, "Stars PSNR min.", s.EdRjPSNR},
                                          {s.CBRjPla, "Planet sharpness", s.EdRjPla},
                                          {s.CBRjBackground, "Sky background", s.EdRjBackground}}};
    for (const TReject& row : rows)
        if (row.On)
            memo.Add(Translate("Reject") + ":  " + Translate(row.Caption) + " " + vcl::FloatToStr(row.Value));
}

void AddColourAndResult(const TPreprocSession& s, const TPreprocOptionTexts& texts, TMemoLines& memo)
{
    if (s.CBDemosaicRGB) {
        memo.Add(Translate("Demosaic RGB") + ":  " + texts.DemosaicSettings);
        // Nested on purpose of the output: the flat field line appears only together with the
        // demosaic line.
        if (s.CBFlatDemosaic) memo.Add(Translate("Demosaic RGB") + ":  " + Translate("Flat field") + " RGB");
    }
    memo.AddIf(s.CBDemosaicCMY, "Demosaic CMY");
    memo.AddIf(s.CBRemoveNegative, "Remove negative pixels");
    memo.AddIf(s.CBResult16bit, "Keep result in 16 bit");
    memo.AddIf(s.CBResultFloat, "Keep result in floating point");
}

void AddWeighting(const TPreprocSession& s, TMemoLines& memo)
{
    const std::string weigh = Translate("Weigh") + ": ";
    const std::string normalization = Translate("Normalization") + " ";
    if (s.CBNormalize[kListImages])
        memo.Add(weigh + normalization + NormalizeMethodName(s.CBNormalizeMethod[kListImages]));
    // Each weight adds a line of its own, after the one for image normalization, and all share the
    // same prefix.
    struct TWeight
    {
        bool On;
        std::string_view Caption;
        double Percent;
    };
    const std::array<TWeight, 3> rows = {{{s.CBWeightSN, "Stars PSNR", s.EdWeightSN},
                                          {s.CBWeightRoun, "Stars roundness", s.EdWeightRoun},
                                          {s.CBWeightFWHM, "Stars FWHM", s.EdWeightFWHM}}};
    for (const TWeight& row : rows)
        if (row.On) memo.Add(weigh + Translate(row.Caption) + " " + vcl::FloatToStr(row.Percent));
    struct TMaster
    {
        int32_t Kind;
        std::string_view Caption;
    };
    const std::array<TMaster, 3> masters = {
        {{kListFlat, "Flat fields"}, {kListDark, "Dark frames"}, {kListBias, "Bias frames"}}};
    // Kind indexes both the switch and the method, so each master reports its own normalization.
    for (const TMaster& row : masters)
        if (s.CBNormalize[row.Kind])
            memo.Add(Translate(row.Caption) + ": " + normalization +
                     NormalizeMethodName(s.CBNormalizeMethod[row.Kind]));
}

void AddRunChoices(const TPreprocSession& s, TMemoLines& memo)
{
    const std::string summary = SigmaSummary(s);
    // This compares finished text, so the dashes and spaces that SigmaSummary writes must stay
    // identical to the two constants. Otherwise a summary without any sigma combine would be
    // listed as an option.
    if (summary != kNoSigmaImages && summary != kNoSigmaAtAll) memo.Add(Translate("Sigma") + ":  " + summary);
    memo.AddIf(s.CBShowMasters, "Show master dark frame and flat field");
    memo.AddIf(s.CBAsk, "Confirm all images");
    memo.AddIf(s.CBSave, "Save all images");
    memo.AddIf(s.CBKeep, "Keep all images open");
    // Star statistics are mentioned only as an addition to the report line, so without a report
    // they do not appear.
    if (s.CBReport)
        memo.Add(Translate("Create report") +
                 (s.CBStarStats ? " + " + Translate("Star statistics") : std::string()));
    // The whole caption is translated first and cut afterwards, since the translation is looked up
    // by the full text.
    if (s.CBMT) memo.Add(CaptionBeforeBracket(Translate("Multithreading (more speed, more memory)")));
}

void AddExtra(const TPreprocSession& s, const TPreprocOptionTexts& texts, TMemoLines& memo)
{
    const std::string filter = Translate("Filter");
    // Removing stars is listed only while the filters are on, after the rows of the filter list.
    if (s.CBOpera) {
        for (const TFilterListRow& row : s.OperaLV)
            memo.Add(filter + ":  " + row.Caption + "  " + row.Value);
        if (s.CBRemoveStars)
            memo.Add(vcl::Format("%s:  %s  %d", {filter, Translate("Remove stars"), texts.FindStarsCount}));
    }
    if (s.CBImResize) {
        // Drizzle takes the place of the target size: with it on, the entered width and height are
        // not shown.
        if (s.CBImDrizzle)
            memo.Add(Translate("Drizzle 200%") + " " +
                     (s.CBDrizzleLowPass ? Translate("Low pass") : std::string()));
        else
            memo.Add(vcl::Format("%s:  %d x %d", {Translate("Resize"), s.EdResizeX, s.EdResizeY}));
    }
    if (s.CBImCutBorders)
        memo.Add(
            vcl::Format("%s:  %d  %d  %d  %d", {Translate("Cut borders"), s.EdBU, s.EdBL, s.EdBR, s.EdBD}));
}

void AddCalibrationFiles(const TPreprocSession& s, TMemoLines& memo)
{
    // The defect map choices count only when the list holds at least one file.
    if (s.ListCount(kListDefect) > 0) {
        const std::string defect = Translate("Defect map") + ": ";
        if (s.CBDmapIm) {
            std::string line = defect + Translate("Images");
            // Mode 0 adds no method in brackets; modes 1 and 2 name the X or Y spectrum.
            if (s.CBDefectMapMode != 0) line += " (" + DefectMethodName(s.CBDefectMapMode) + ")";
            memo.Add(std::move(line));
        }
        if (s.CBDmapFl) memo.Add(defect + Translate("Flat fields"));
    }
    // Scaled darks are listed if there are bias frames or if CBDfoAdu is set; either one is
    // enough.
    if (s.ListCount(kListBias) > 0 || s.CBDfoAdu) {
        const std::string scaled = Translate("Scaled dark frames") + ": ";
        if (s.CBDfoIm) memo.Add(scaled + Translate("Images"));
        if (s.CBDfoFl) memo.Add(scaled + Translate("Flat fields"));
    }
}

} // namespace

TPreprocOptionTexts CurrentPreprocOptionTexts()
{
    TPreprocOptionTexts texts;
    texts.AlignMethodCaption = GlobalAlign().GetMethodCaption();
    texts.DemosaicSettings = DemosaicSettings().SettingsText();
    // Without a dialog the count keeps the default value of TPreprocOptionTexts.
    if (const IFormFindStars* dialog = FormFindStars()) texts.FindStarsCount = dialog->Settings().Count;
    return texts;
}

std::string AutoAlignCaption(const TPreprocSession& s, const TPreprocOptionTexts& texts)
{
    // AddAlignment calls this only in automatic mode and so gets the method's caption; in other
    // modes the general wording is returned.
    return s.AlignMode == kAlignAuto ? texts.AlignMethodCaption : Translate("Auto alignment");
}

std::vector<std::string> UpdateActiveOptions(const TPreprocSession& s, const TPreprocOptionTexts& texts)
{
    std::vector<std::string> lines;
    // The collector writes straight into lines, so the order of the calls below is the order of
    // the text.
    TMemoLines memo(lines);
    AddAlignment(s, texts, memo);
    AddRejections(s, memo);
    AddColourAndResult(s, texts, memo);
    AddWeighting(s, memo);
    AddRunChoices(s, memo);
    AddExtra(s, texts, memo);
    AddCalibrationFiles(s, memo);
    return lines;
}

std::string ActiveOptionsCaption(size_t lineCount)
{
    std::string caption = Translate("Active options");
    // The number is followed by a space: 12 lines give "Active options 12 ". Without lines the
    // caption stands alone.
    if (lineCount > 0) caption += " " + std::to_string(lineCount) + " ";
    return caption;
}

std::string SigmaSummary(const TPreprocSession& s)
{
    const bool images = s.ImagesMode == kImagesSigma || s.ImagesMode == kImagesSigmaSum;
    std::string summary = images ? SigmaKappaText(s.EdSigma[kListImages]) : std::string(kNoSigmaImages);
    const bool flats = s.MasterMode[kListFlat] == kMasterSigma;
    // Sigma for either the dark frames or the kListFDark masters fills the dark column.
    const bool darks = s.MasterMode[kListDark] == kMasterSigma || s.MasterMode[kListFDark] == kMasterSigma;
    const bool bias = s.MasterMode[kListBias] == kMasterSigma;
    // The columns are images, flats, darks and bias, and the last three appear only if at least
    // one of them uses sigma. Images at 3 and darks at 2.5 read "3.0  -  2.5  -"; images alone
    // leave just the first column.
    if (flats || darks || bias) {
        summary += flats ? SigmaKappaText(s.EdSigma[kListFlat]) : "-  ";
        summary += darks ? SigmaKappaText(s.EdSigma[kListDark]) : "-  ";
        summary += bias ? vcl::FormatFloat("0.0", s.EdSigma[kListBias]) : "-";
    }
    return summary;
}

std::vector<std::string> UpdateHints(const TPreprocSession& s, bool colourCameraHint)
{
    std::vector<std::string> lines;
    const bool sigma = s.ImagesMode == kImagesSigma || s.ImagesMode == kImagesSigmaSum;
    // Both sigma modes for images call for this hint, as long as image normalization is off.
    if (!s.CBNormalize[kListImages] && sigma)
        lines.push_back(Translate("\"Normalization\" is recommended for sigma stacking."));
    if (colourCameraHint)
        lines.push_back(Translate("\"Demosaic RGB\" is required for images from color cameras."));
    // The hint needs at least three flat fields; with one or two, the median choice passes without
    // remark.
    if (s.ListCount(kListFlat) > 2 && s.MasterMode[kListFlat] == kMasterMedian)
        lines.push_back(
            Translate("\"Median\" for flat fields is no longer recommended, use \"Sigma\" instead."));
    return lines;
}

} // namespace ov
