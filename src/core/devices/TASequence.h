#pragma once

#include "devices/SequenceSteps.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The script hook of a sequence: filled by the sequencer window, run by the
// sequence runner of the camera window.
struct TSeqScript
{
    uint8_t RunScript = 0;
    uint8_t RunBefore = 0; // the script runs before the frames, not after
    uint8_t ScriptPending = 0;
    uint8_t ScriptOnly = 0;
    int32_t ScriptOnlyInterval = 0; // seconds
    // The tick count when the sequence was built, plus 100,000,000 ms.
    uint32_t TickStamp = 0;
    std::string FileName;

    // Clears the first three flags and the file name.
    void Reset();
};

// The one exposure sequence of the camera window: the frames it takes, the
// counter of the frame being taken and the template its frames are named
// by. Talks to no device.
//
//   sequence.Start();
//   sequence.SetRange(1, 20, true);
//   sequence.SetNames("/data/frames", "M31", "_");
//   sequence.AddStep(step, 20);
//   ...after each frame: save it as FrameFileName(NowLocal()), NextFrame()...
class TASequence
{
public:
    int32_t FirstFrame = 1;
    int32_t LastFrame = 5; // also the count shown in the texts
    int32_t CurrentFrame = 1;
    TASequenceList Steps;
    std::string Folder; // with a trailing "/" when not empty
    std::string Template;
    std::string SuffixCode = "_"; // separator and suffix letters
    bool Active = false;
    TSeqScript Script;
    double CameraExposure = -1.0; // for steps whose exposure is below 0
    // Kept by the sequence runner; reset here.
    int32_t LastFocusPosition = -999;
    std::string LastFilterLetter = "???";
    bool NextFramePending = false;
    bool StoppedFlag = false;
    bool Paused = false;

    // Everything but the folder, template and suffix code back to its start.
    void Reset();
    // Reset, then active.
    void Start();
    bool IsActive() const { return Active; }
    // Count copies of Step, the first marked first of its row.
    void AddStep(const TASequenceItem& step, int32_t count);
    // The steps present now, Times more times, in order, marks kept.
    void RepeatSteps(int32_t times);
    int32_t StepCount() const { return Steps.Count(); }
    int32_t CurrentIndex() const { return CurrentFrame - 1; }
    TASequenceItem CurrentStep() const { return Steps.GetStep(CurrentIndex()); }
    // The current step's exposure, or the camera's when the step has none.
    double CurrentExposure() const;
    int32_t CurrentRow() const { return CurrentStep().Row; }
    // Every Nth frame (N below 1 counts as 1).
    bool EveryNth(int32_t n) const;
    void SetRange(int32_t first, int32_t last, bool resetCurrent);
    void SetNames(const std::string& folder, const std::string& nameTemplate, const std::string& suffixCode);
    // The full name of the current frame, named at DateTime (local).
    std::string FrameFileName(double dateTime) const;
    // FileName when no file has that name yet; else the first free name of
    // FileName with the separator and 2, 3, ... before its extension (two
    // frames named in the same second, or an earlier run's files); empty when
    // none is free.
    std::string UnusedFileName(const std::string& fileName) const;
    // The next frame; past the last one the sequence ends.
    void NextFrame();
    double ProgressPercent() const;
    // "current/last" (with DoneOnly the frames done); empty when not active.
    std::string CounterText(bool doneOnly) const;
    // "current/last", with the place within a run of one frame type.
    std::string StatusText() const;
    // The camera window's status (Long) or the sequencer's list line.
    std::string DescriptionText(const std::vector<std::string>& binningNames, bool longForm) const;
    // Seconds the frames from step FromIndex on take, with the usual
    // overheads.
    double RemainingSeconds(int32_t fromIndex) const;

private:
    // The suffix code's first character when it is a separator, else "_".
    char NameSeparator() const;
};

// The parts of a frame name.
std::string ExposureText(double exposure, double cameraExposure);
std::string DateStamp(double dateTime); // "yyyymmdd"
std::string TimeStamp(double dateTime); // "hhnnss"
// Space # , - . ; = @ _ ~
bool IsNameSeparator(char c);
// Every Lower, then every Upper token in Text replaced by Value.
void ReplaceNameToken(std::string_view lower, std::string_view upper, std::string_view value,
                      std::string& text);

// The numbers of a line of a sequence file, into Values (the rest 0); how
// many were stored. A line of blank-separated numbers, as the writer makes
// them, is read number by number, so that an exposure a former writer put in
// exponent form ("3.2E-005") stays one number; any other line goes to the
// lenient reader, which takes runs of digits, signs and decimal points.
int32_t ReadSequenceLineNumbers(std::string_view line, std::span<double> values);

// Whether the sequence file FileName has a row that changes filters or
// moves the focuser; both false for a file that is missing or unreadable.
void ReadSequenceNeeds(const std::string& fileName, bool& needsWheel, bool& needsFocuser);

} // namespace ov
