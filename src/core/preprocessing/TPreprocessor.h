#pragma once

#include "preprocessing/FilterList.h"
#include "preprocessing/FrameQuality.h"
#include "preprocessing/TOpenerThread.h"
#include "preprocessing/TPreprocCrop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov {

class IFormPreConfirm;
class TAImage;
class TAlignEngine;
class TAstroDocument;
class TAvi;
class TBatchPhotometry;
class TMovieGroup;
class TBWImage;
class TFrameQuality;
class TPreprocSession;
class TPreprocStatistics;
class TSigmaMan;
class TStarList;

// The drizzle offsets of frame J when nothing aligns the frames: (0, 0),
// (0.5, 0), (0.5, 0.5), (0, 0.5), then again.
std::pair<double, double> DefaultDrizzleOffset(int32_t j);

// The preprocessing engine: one object per run. It reads a set-up (the
// preprocessing window's state, or a session text loaded into it), builds the
// calibration masters of each session, walks the light frames (read ahead on
// a thread of their own), calibrates, measures, aligns, rejects, resizes or
// drizzles each one, saves or keeps it when asked, and combines them into a
// new result document, with a run log and per-frame statistics for the
// report. What the run shows goes through the confirmation window
// (IFormPreConfirm), the document windows, the report and the main window;
// without a screen each has its headless form.
//
//   TPreprocessor run(PreprocSession());
//   if (run.Run(0, false, sessionText) == 0) ... the text did not load
//   TAstroDocument* result = run.ResultDocument();   // null without a result
class TPreprocessor
{
public:
    explicit TPreprocessor(TPreprocSession& session);
    ~TPreprocessor();
    TPreprocessor(const TPreprocessor&) = delete;
    TPreprocessor& operator=(const TPreprocessor&) = delete;

    // Mode 0 preprocessing, 1 batch photometry. Interactive shows the
    // preprocessing window modally and runs only when it closes with OK;
    // otherwise SessionText is loaded into the set-up (a missing list file
    // ends the run). 1, or the loader's result when not interactive; 0 when
    // the window was cancelled in batch photometry or no text loaded.
    int32_t Run(int32_t mode, bool interactive, std::string_view sessionText);
    // Copies the set-up into the run settings below.
    void ReadSettings(int32_t mode);
    // The masters of session N (from 1); false stops the run. Raises
    // "Session index" below 1.
    bool BuildSessionMasters(int32_t session);
    // The master of a list's session: a new document, or null. Failed tells
    // a failure from a session without entries of that list.
    std::unique_ptr<TAstroDocument> BuildListMaster(int32_t list, int32_t mode, int32_t normalization,
                                                    double kappa, int32_t session, bool& failed);
    // A list's section of the run log.
    void SessionHeader(int32_t list, std::vector<std::string>& log, const std::string& title,
                       const std::string& modeCaption) const;
    // The dark, flat, defect-map and demosaic steps on one light frame.
    void CalibrateFrame(std::unique_ptr<TAImage>& frame);
    // Shows the master's window when one can be made, else frees it.
    static void ShowOrFreeMaster(std::unique_ptr<TAstroDocument>& master);
    void FreeMasters();

    // --- Run settings ---
    bool Demosaic = false;
    bool DemosaicCMY = false;
    bool DemosaicFlat = false;
    bool AutoAlign = false;
    bool SaveAll = false;
    bool KeepAll = false;
    bool ConfirmAll = false;
    bool ManualAlign = false;
    bool CombineStored = false;
    bool CombineSigma = false;
    bool CombineSigmaSum = false;
    bool FollowMinorPlanet = false;
    bool CombineAverage = false;
    bool CombineSum = false;
    bool Resize = false;
    bool Drizzle = false;
    // Ctrl+Shift at the start with a test switch on: frames are upsampled by
    // two, shifted back by their offsets, in place of the drizzle.
    bool TestDrizzle = false;
    bool CopyMissingBorders = false;
    bool CutMissingBorders = false;
    bool CombineMaximum = false;
    bool CombineMinimum = false;
    bool CombineEnabled = false;
    bool DefectMapImages = false;
    bool DefectMapFlats = false;
    bool ScaledDarkImages = false;
    bool ScaledDarkFlats = false;
    bool RejectPlanet = false;
    bool RejectFwhm = false;
    bool RejectRoundness = false;
    bool RejectPsnr = false;
    bool RejectBackground = false;
    bool Report = false;
    bool StarStatistics = false;
    bool Multithreading = false;
    bool ShowMasters = false;
    bool RemoveStars = false;
    bool AviInput = false;
    bool SerInput = false;
    bool FollowWithoutAlign = false;
    bool RemoveNegative = false;
    bool Result16Bit = false;
    bool ResultFloat = false;
    bool WeightPsnr = false;
    bool WeightRoundness = false;
    bool WeightFwhm = false;
    float ScaledDarkAdu = -1.0f;
    int32_t ExtraFilterCount = 0;
    int32_t NormalizeImages = 0;
    double RejectFwhmLimit = 0.0;
    double RejectPsnrLimit = 0.0;
    double RejectRoundnessLimit = 0.0;
    double RejectPlanetLimit = 0.0;
    double RejectBackgroundLimit = 0.0;
    double WeightPsnrPercent = 0.0;
    double WeightRoundnessPercent = 0.0;
    double WeightFwhmPercent = 0.0;
    std::string ImagesModeName;
    std::vector<TFilterListRow> ExtraFilters;

    // --- Run state ---
    std::unique_ptr<TAstroDocument> BiasMaster;
    std::unique_ptr<TAstroDocument> FlatMaster;
    std::unique_ptr<TAstroDocument> DarkMaster;
    std::unique_ptr<TAstroDocument> FDarkMaster;
    std::unique_ptr<TBWImage> DefectMap;
    std::vector<std::string> Log;
    std::unique_ptr<TPreprocStatistics> Statistics;
    double DarkScale = 1.0;
    double FlatDarkScale = 1.0;
    float DarkBackground = 0.0f;
    double CurrentJD = 0.0;
    double FirstJD = 0.0;
    double JDSum = 0.0;
    int32_t PlanetRank = 0;
    bool Rejected = false;
    std::string CurrentFileName;
    std::string ResultName;
    // Frames combined into the result, and listed.
    int32_t CombinedCount = 0;
    int32_t FrameCount = 0;

    // The result's document after a run (owned by its window); null when
    // there is none or its window has gone.
    TAstroDocument* ResultDocument() const;

    // The first frame looked like raw colour data though demosaicing is
    // off (the window's hint).
    bool RawColourHint = false;

    // Batch photometry (mode 1), set by the caller: the rows measured in
    // every frame and the star list whose template stars each later frame
    // appends; either may be null.
    TBatchPhotometry* Photometry = nullptr;
    TStarList* PhotometryStars = nullptr;

    // How frames are read (tests); unset, the open dispatcher.
    TOpenerThread::TLoader Loader;
    // How frames' stars are measured for the quality tests (tests); unset,
    // the frames' own star measurement.
    TStarStatisticsProvider StarProvider;

private:
    struct TFrameEntry
    {
        std::string Name;
        int32_t Session = 1;
    };

    void ResetRun();
    bool BuildFrameList(std::vector<TFrameEntry>& frames);
    bool PrepareDefectMap();
    void RunFrames(const std::vector<TFrameEntry>& frames, int32_t mode);
    void FinishResult(int32_t mode);
    void LogText(const std::string& line);
    void ApplyExtraFilters(TAImage& frame, bool before);
    void StepText(const std::string& text);
    bool OpenEntry(const TFrameEntry& entry, int32_t j, const std::vector<TFrameEntry>& frames,
                   TOpenerThread& opener, std::unique_ptr<TAImage>& frame);
    bool SaveFrame(const TAImage& frame, const std::vector<TFrameEntry>& frames, int32_t j);
    void KeepFrame(const TAImage& frame);
    // A frame of another size on a canvas of the first frame's size.
    std::unique_ptr<TAImage> FrameOnFirstCanvas(TAImage& frame) const;

    TPreprocSession& session_;
    IFormPreConfirm* confirm_ = nullptr;
    std::unique_ptr<IFormPreConfirm> headlessConfirm_;
    std::unique_ptr<TAImage> result_;
    std::unique_ptr<TBWImage> driftWeights_;
    std::unique_ptr<TSigmaMan> engine_;
    std::unique_ptr<TMovieGroup> aviGroup_;
    std::unique_ptr<TAvi> avi_;
    TPreprocCrop crop_;
    int32_t mode_ = 0;
    double weightSum_ = 1.0;
    double exposureSum_ = 0.0;
    bool allDated_ = true;
    bool allEightBit_ = true;
    bool flatApplied_ = false;
    bool acceptAllSizes_ = false;
    bool countersValid_ = false;
    int64_t pixelsTotal_ = 0;
    int64_t pixelsRejected_ = 0;
    int32_t firstWidth_ = 0;
    int32_t firstHeight_ = 0;
    float drizzleCells_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint64_t startTicks_ = 0;
    TAstroDocument* resultDocument_ = nullptr;
    // Masters built by the BuildSessionMasters call in progress.
    bool builtDark_ = false;
    bool builtFDark_ = false;
    bool builtFlat_ = false;
};

} // namespace ov
