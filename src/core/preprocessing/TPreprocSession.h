#pragma once

#include "preprocessing/FilterList.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAImage;

// The six file lists of a preprocessing set-up, by kind.
enum TPreprocListKind : int32_t
{
    kListImages = 0,
    kListDark = 1,
    kListFlat = 2,
    kListFDark = 3,
    kListBias = 4,
    kListDefect = 5,
};
inline constexpr int32_t kPreprocListCount = 6;

// The light-frame combine modes of a run.
enum TImagesMode : int32_t
{
    kImagesAverage = 0,
    kImagesSum = 1,
    kImagesMedian = 2,
    kImagesSigma = 3,
    kImagesSigmaSum = 4,
    kImagesMaximum = 5,
    kImagesNone = 6,
    kImagesMinimum = 7,
};
// The master combine modes.
enum TMasterMode : int32_t
{
    kMasterAverage = 0,
    kMasterMedian = 1,
    kMasterSigma = 2,
    kMasterNone = 3,
};

// The alignment choice of a set-up.
enum TPreprocAlign : int32_t
{
    kAlignNone = 0,
    kAlignAuto = 1,
    kAlignManual = 2,
};

// A preprocessing set-up: what the preprocessing window's controls hold, the
// six lists and every option a run reads. The window shows and edits it; a
// session text fills it (LoadSession) and is written from it (SaveSession);
// a run copies it into its settings without any window. Fields carry the
// names of the controls they stand for; the alignment method's own settings
// live in the alignment engine (GlobalAlign), as its dialog keeps them.
//
//   TPreprocSession& s = PreprocSession();
//   std::vector<std::string> missing;
//   if (s.LoadSession(text, &missing)) ... ;
//   std::vector<std::string> lines;
//   s.SaveSession(lines);
class TPreprocSession
{
public:
    // The entries of each list as stored: file paths, separators
    // ("_._o_._" + session), open-image entries ("[ " + display name + " ]").
    std::array<std::vector<std::string>, kPreprocListCount> Lists;

    // Light-frame combine: 0 Average, 1 Sum, 2 Median, 3 Sigma, 4 Sigma+Sum,
    // 5 Maximum, 6 None, 7 Minimum. Masters: 0 Average, 1 Median, 2 Sigma,
    // 3 None, indexed by list kind 1 .. 4 (index 0 unused).
    int32_t ImagesMode = 0;
    std::array<int32_t, 5> MasterMode{0, 0, 0, 0, 0};

    bool CBDfoIm = false;
    bool CBDfoFl = false;
    bool CBDfoAdu = false;
    double EdDfoAdu = 3000.0;
    bool CBDmapIm = false;
    bool CBDmapFl = false;
    // 0 Image, 1 Spectrum X, 2 Spectrum Y.
    int32_t CBDefectMapMode = 0;

    int32_t AlignMode = kAlignNone;
    bool CBCopyMissingBorders = false;
    bool CBCutMissingBorders = false;
    bool CBFractional = true;

    // Following a moving object: mode 0 observatory data, 1 WCS, 2 two images.
    bool CBMinorPn = false;
    int32_t CBFollowMode = 0;
    double EdMotX = 0.0;
    double EdMotY = 0.0;
    double EdMm = 0.0;
    double EdMa = 0.0;
    double EdSX = 1.0;
    double EdSY = 1.0;
    double EdSA = 0.0;
    bool CBMotFlipped = false;

    bool CBDemosaicRGB = false;
    bool CBFlatDemosaic = false;
    bool CBDemosaicCMY = false;
    bool CBRemoveNegative = true;
    bool CBResult16bit = false;
    bool CBResultFloat = false;

    // Normalisation rows by list kind 0 images, 1 darks, 2 flats, 4 bias
    // (index 3 unused: the flat-darks use the darks' row); methods 0 Add,
    // 1 Multiply, 2 Scale.
    std::array<bool, 5> CBNormalize{false, false, false, false, false};
    std::array<int32_t, 5> CBNormalizeMethod{2, 2, 2, 2, 2};
    // Kappa of the same rows.
    std::array<double, 5> EdSigma{4.0, 4.0, 4.0, 4.0, 4.0};

    bool CBAsk = false;
    bool CBShowMasters = false;
    bool CBReport = false;
    bool CBStarStats = false;
    bool CBMT = false;
    bool CBKeep = false;
    bool CBSave = false;
    std::string EdSaveDir;

    bool CBWeightSN = false;
    double EdWeightSN = 100.0;
    bool CBWeightRoun = false;
    double EdWeightRoun = 25.0;
    bool CBWeightFWHM = false;
    double EdWeightFWHM = 25.0;

    bool CBRjRound = false;
    double EdRjRound = 0.8;
    bool CBRjFwhm = false;
    double EdRjFwhm = 6.5;
    bool CBRjPSNR = false;
    double EdRjPSNR = 40.0;
    bool CBRjPla = false;
    double EdRjPla = 80.0;
    bool CBRjBackground = false;
    double EdRjBackground = 2000.0;

    bool CBImResize = false;
    int32_t EdResizeX = 640;
    int32_t EdResizeY = 480;
    bool CBImDrizzle = false;
    bool CBDrizzleLowPass = false;

    bool CBImCutBorders = false;
    int32_t EdBU = 0;
    int32_t EdBD = 0;
    int32_t EdBL = 0;
    int32_t EdBR = 0;

    bool CBOpera = false;
    std::vector<TFilterListRow> OperaLV;
    bool CBRemoveStars = false;

    // The folder for the combine engine's block files; empty: the system's.
    std::string EdTempDir;

    // --- Lists ---

    // Entries of a list, separators included; 0 for another kind.
    int32_t ListCount(int32_t kind) const;
    // Entries that are not separators.
    int32_t FileCount(int32_t kind) const;
    // 1 + the separators of the list.
    int32_t SessionCount(int32_t kind) const;
    // Session N (2 or more): the entries after its separator up to the next;
    // for N of 1 or less the whole list's count, separators included (the
    // run only asks whether the first session has any).
    int32_t FileCountOfSession(int32_t kind, int32_t n) const;
    // The entry at Index; empty outside the list. An open-image entry comes
    // as its display name ("#" + serial + blank + name).
    std::string ListItem(int32_t kind, int32_t index) const;
    // Adds an entry by the window's adding rules: an entry already there is
    // not added again; a video (".avi", ".ser") only goes into the images
    // list, which it empties first unless that begins with a video of the
    // same kind; a master list takes at most 100 entries; the defect list
    // keeps only the last. False when nothing was added.
    bool AddEntry(int32_t kind, const std::string& entry);
    void ClearLists();

    bool FirstImageIsAvi() const;
    bool FirstImageIsSer() const;
    // The first image's lower-cased extension, with its dot, occurs in the
    // options' list of camera raw extensions.
    bool FirstImageIsRaw() const;
    // The images, darks, flats or flat-darks list holds an entry.
    bool HasFrames() const;

    // --- What a run reads ---

    // "Average", "Sum", "Median", "Sigma", "Sigma+Sum", "Maximum", "None",
    // "Minimum" for the light-frame mode (taken modulo 8).
    std::string ImagesCombineModeName() const;
    // Kinds 0, 1, 2 and 4: 0 while the row's normalisation is off, else its
    // method + 1 (1 Add, 2 Multiply, 3 Scale); 0 for any other kind.
    int32_t NormalizeMethodOf(int32_t kind) const;
    // The four widths; true when cutting is on and they are not all 0.
    bool GetCutBorders(int32_t& up, int32_t& down, int32_t& left, int32_t& right) const;
    // EdTempDir when that folder exists, else the program's private
    // temporary folder (GlobalOptions.TempDir), always with a trailing "/".
    std::string TempFolder() const;
    // The object's motion in pixels per minute for a frame (or none).
    void MotionForImage(const TAImage* image, double& x, double& y) const;
    // The extra operations as the run log lists them.
    void AddFiltersToLog(std::vector<std::string>& log) const;

    // --- Session text ---

    // Clears Lines and writes the session text of this set-up.
    void SaveSession(std::vector<std::string>& lines) const;
    // Loads a session text. Missing collects the list files that do not
    // exist (at most 10); without it the first missing file ends the load
    // with false. False also when the text is refused (nothing changed: not
    // beginning with "#", or over 1,000,000 characters) or its first line is
    // not "#PREPROCESSING" (the lists are then empty).
    bool LoadSession(std::string_view text, std::vector<std::string>* missing);
    // Reads a session file and loads it, collecting the missing files; false
    // when the file cannot be read.
    bool LoadSessionFile(const std::string& fileName, std::vector<std::string>& missing);
    bool SaveSessionFile(const std::string& fileName) const;
};

// The text of the warning on missing list files: "Cannot find file", then
// the names one a line, "..." after them when more than eight were found.
std::string MissingFilesText(const std::vector<std::string>& missing);

// The program's one set-up, as the preprocessing window shows it.
TPreprocSession& PreprocSession();
// A fresh set-up (tests).
void ResetPreprocSession();

} // namespace ov
