/*
 * Keeps the state of one exposure run and derives from it the frame file names, the progress texts
 * and a time estimate. Start clears the run before, the range and the steps follow, and NextFrame
 * moves the counter on until it passes LastFrame and the run ends. CurrentFrame counts from 1 and,
 * less one, is also the index of the step, so names, texts and exposures follow it. The free
 * functions format the parts of a name and read the rows of sequence files.
 */
#include "devices/TASequence.h"

#include "base/StrictNumber.h"
#include "base/TextParsers.h"
#include "base/options/ProgramFolders.h"
#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ov {

namespace {

// A sequence file's rows begin with a digit and hold at least seven numbers:
// the third is the frame type choice (above 1: a filter), the seventh the
// focus switch.
constexpr size_t kMinRowChars = 8;
constexpr int32_t kRowNumbers = 7;
// Zero-based places in the number array, so 2 is the third number of a row.
constexpr int32_t kFrameTypeField = 2;
constexpr int32_t kFocusField = 6;

// Estimates that RemainingSeconds adds to the exposures; they steer nothing.
constexpr double kStepOverheadSeconds = 2.0;
constexpr double kFilterChangeSeconds = 3.0;
constexpr double kFocusMoveSeconds = 3.0;
constexpr double kAutofocusSeconds = 45.0;
// How many frames may share one name before the names give out.
constexpr int32_t kMaxNameRepeats = 99999;

// Light gives an empty name, which FrameFileName takes as the sign to leave out the type together
// with its separator.
std::string FrameTypeName(char32_t frameType)
{
    if (frameType == FrameTypeDark) return "dark";
    if (frameType == FrameTypeLight) return "";
    return FrameTypeLetter(frameType);
}

std::string FrameTypeCaption(char32_t frameType)
{
    if (frameType == FrameTypeDark) return "Dark";
    if (frameType == FrameTypeLight) return "Light";
    return FrameTypeLetter(frameType);
}

bool HasToken(const std::string& text, std::string_view lower, std::string_view upper)
{
    return text.find(lower) != std::string::npos || text.find(upper) != std::string::npos;
}

void ReplaceAll(std::string_view token, std::string_view value, std::string& text)
{
    // An empty token matches at every position, so the loop below would not end.
    if (token.empty()) return;
    // The search goes on behind the inserted value, so a value that holds the token itself is not
    // expanded again.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

} // namespace

void TSeqScript::Reset()
{
    // ScriptOnly, its interval and TickStamp keep their values, also when TASequence::Reset calls
    // this.
    RunScript = 0;
    RunBefore = 0;
    ScriptPending = 0;
    FileName.clear();
}

void TASequence::Reset()
{
    // These values repeat the member initializers of the class; change both together.
    FirstFrame = 1;
    LastFrame = 5;
    CurrentFrame = 1;
    Steps.Clear();
    Active = false;
    Script.Reset();
    CameraExposure = -1.0;
    LastFocusPosition = -999;
    LastFilterLetter = "???";
    NextFramePending = false;
    StoppedFlag = false;
    Paused = false;
}

void TASequence::Start()
{
    // Reset drops the steps and the range, so SetRange and AddStep must come after Start. SetNames
    // may come before it, as its fields survive.
    Reset();
    Active = true;
}

void TASequence::AddStep(const TASequenceItem& step, int32_t count)
{
    Steps.Append(step, count, true);
}

void TASequence::RepeatSteps(int32_t times)
{
    // Counted before the loop because Append makes the list grow: 3 steps with Times 2 end as 9.
    const int32_t count = Steps.Count();
    for (int32_t t = 0; t < times; ++t)
        for (int32_t k = 0; k < count; ++k)
            Steps.Append(Steps.GetStep(k), 1, false);
}

double TASequence::CurrentExposure() const
{
    const double exposure = CurrentStep().Exposure;
    // An exposure of exactly 0 counts as set; just a value below 0 falls back to the camera's.
    return exposure < 0.0 ? CameraExposure : exposure;
}

bool TASequence::EveryNth(int32_t n) const
{
    // The raised N prevents a division by zero. With N = 3 this holds at frames 3, 6 and 9,
    // whatever FirstFrame is.
    return CurrentFrame % std::max(n, 1) == 0;
}

void TASequence::SetRange(int32_t first, int32_t last, bool resetCurrent)
{
    FirstFrame = first;
    LastFrame = last;
    // Without the reset the counter keeps its place, even outside the new range.
    if (resetCurrent) CurrentFrame = first;
}

void TASequence::SetNames(const std::string& folder, const std::string& nameTemplate,
                          const std::string& suffixCode)
{
    // FrameFileName joins folder and name directly, so the folder must end with its separator.
    Folder = AddBackslash(folder);
    Template = nameTemplate;
    SuffixCode = suffixCode;
}

char TASequence::NameSeparator() const
{
    // "-tc" gives "-", while "tc" starts with a letter and gives "_".
    return !SuffixCode.empty() && IsNameSeparator(SuffixCode[0]) ? SuffixCode[0] : '_';
}

// Joins the folder, the expanded template, the coded suffix and the extension. Template "M31" with
// code "_t" makes frame 3 of 20 lights at 30 s "M31_30s_003.fit": the letter t adds "_30s", and
// the counter follows because nothing else would tell the frames apart.
std::string TASequence::FrameFileName(double dateTime) const
{
    const TASequenceItem step = CurrentStep();
    const std::string separator(1, NameSeparator());
    // Padded to a fixed width, so that frame names sort as text in the order they were taken: 007,
    // or 0007 from 1000 frames on.
    const std::string counter = vcl::Format(LastFrame >= 1000 ? "%.4d" : "%.3d", {CurrentFrame});
    const std::string type = FrameTypeName(step.FrameType);
    const std::string exposure = ExposureText(step.Exposure, CameraExposure);
    const std::string date = DateStamp(dateTime);
    const std::string time = TimeStamp(dateTime);

    // These flags note what the name already shows, through the template or a suffix letter, and
    // decide below what is still appended.
    bool counterUsed = HasToken(Template, "%c", "%C");
    bool timeUsed = HasToken(Template, "%h", "%H");
    bool typeUsed = HasToken(Template, "%f", "%F");
    std::string suffix;
    for (const char letter : SuffixCode) {
        switch (letter) {
        case 't':
            suffix += separator + exposure;
            break;
        case 'd':
            suffix += separator + date;
            break;
        case 'h':
            suffix += separator + time;
            timeUsed = true;
            break;
        case 'c':
            suffix += separator + counter;
            counterUsed = true;
            break;
        case 'f':
            if (!type.empty()) suffix += separator + type;
            typeUsed = true;
            break;
        // The leading separator and unknown characters add nothing, as each part brings its own
        // separator.
        default:
            break;
        }
    }

    // Expanded in a copy, since Template needs its tokens again for the next frame.
    std::string name = Template;
    ReplaceNameToken("%t", "%T", exposure, name);
    ReplaceNameToken("%d", "%D", date, name);
    ReplaceNameToken("%h", "%H", time, name);
    ReplaceNameToken("%c", "%C", counter, name);
    ReplaceNameToken("%f", "%F", type, name);

    std::string file = Folder + name + suffix;
    // Either the counter or the time makes names differ within a run; a date alone does not count.
    if (!counterUsed && !timeUsed) file += separator + counter;
    if (!type.empty() && !typeUsed) file += separator + type;
    return file + ".fit";
}

// Looks for a name but creates no file, so two calls without a save in between return the same
// one.
std::string TASequence::UnusedFileName(const std::string& fileName) const
{
    if (!platform::FileExists(fileName)) return fileName;
    const size_t dot = fileName.rfind('.');
    const size_t slash = fileName.rfind('/');
    // A dot starts the extension when it stands behind the last slash. In "/data/m31.d/frame" it
    // belongs to the folder, and the whole name is the stem.
    const size_t cut =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : fileName.size();
    const std::string stem = fileName.substr(0, cut);
    const std::string extension = fileName.substr(cut);
    for (int32_t n = 2; n <= kMaxNameRepeats; ++n) {
        const std::string name = stem + NameSeparator() + std::to_string(n) + extension;
        if (!platform::FileExists(name)) return name;
    }
    return {};
}

void TASequence::NextFrame()
{
    ++CurrentFrame;
    // The counter ends at LastFrame + 1, and the texts that test Active are empty from then on.
    if (CurrentFrame > LastFrame) Active = false;
}

double TASequence::ProgressPercent() const
{
    if (LastFrame <= 0) return 0.0;
    // The frame being taken counts in full: frame 5 of 20 gives 25.
    return static_cast<double>(CurrentFrame) / LastFrame * 100.0;
}

std::string TASequence::CounterText(bool doneOnly) const
{
    if (!Active) return {};
    // During frame 3 of 20 this gives "2/20" with doneOnly and "3/20" without.
    return vcl::Format("%d/%d", {doneOnly ? CurrentFrame - 1 : CurrentFrame, LastFrame});
}

std::string TASequence::StatusText() const
{
    if (!Active) return {};
    std::string text = vcl::Format("%d/%d", {CurrentFrame, LastFrame});
    int32_t position = 0;
    int32_t length = 0;
    Steps.TypeRun(CurrentIndex(), position, length);
    // A run that covers all steps would only repeat the counter, so the bracket is left out then.
    if (length != StepCount()) text += vcl::Format("  [ %d/%d ]", {position, length});
    return text;
}

std::string TASequence::DescriptionText(const std::vector<std::string>& binningNames, bool longForm) const
{
    if (!Active) return {};
    std::string text = vcl::Format("%d / %d  ", {CurrentFrame, LastFrame});
    const TASequenceItem step = CurrentStep();
    // A step with neither exposure nor binning of its own has nothing more to describe.
    if (step.Exposure < 0.0f && step.Binning < 0) return text + "Simple sequence";

    std::string type = FrameTypeCaption(step.FrameType);
    if (longForm) type = "  " + type + " ";
    int32_t position = 0;
    int32_t length = 0;
    Steps.TypeRun(CurrentIndex(), position, length);
    if (length == StepCount())
        text += type;
    else
        text += vcl::Format("%s %d%s%d", {type, position, longForm ? " / " : "/", length});

    if (!binningNames.empty()) {
        // A binning outside the list takes the nearest name, so -1 reads the first one and the
        // index stays valid.
        const int32_t last = static_cast<int32_t>(binningNames.size()) - 1;
        std::string name =
            LowerCaseAscii(binningNames[static_cast<size_t>(std::clamp<int32_t>(step.Binning, 0, last))]);
        std::erase(name, ' ');
        if (longForm) {
            text += "  ";
            name = "  " + name + "  ";
        }
        text += vcl::Format("  %.6gs  %s", {static_cast<double>(step.Exposure), name});
    }
    // Only the first copy of a row carries the focus note, and a position below 0 has none.
    if (step.FocusPosition >= 0 && step.FirstOfRow != 0) {
        if (IsNoFocusMove(step.FocusPosition)) {
            text += "  Autofocus";
            if (step.AutofocusExposure >= 1.0f)
                text += vcl::Format(" %.6gs", {static_cast<double>(step.AutofocusExposure)});
        } else {
            text += vcl::Format("  F:%d", {step.FocusPosition});
        }
    }
    return text;
}

double TASequence::RemainingSeconds(int32_t fromIndex) const
{
    if (StepCount() == 0) {
        const double left = LastFrame - CurrentFrame;
        return (left + 1.0) * CameraExposure + kStepOverheadSeconds * left;
    }
    const int32_t start = std::max(fromIndex, 0);
    if (start >= StepCount()) return 0.0;
    // Starting from the first step itself means that this step adds no filter or focus time.
    TASequenceItem before = Steps.GetStep(start);
    double seconds = 0.0;
    for (int32_t k = start; k < StepCount(); ++k) {
        const TASequenceItem step = Steps.GetStep(k);
        seconds += step.Exposure + kStepOverheadSeconds;
        const bool filter = step.FrameType != FrameTypeDark && step.FrameType != FrameTypeLight;
        // A change to a filter costs time here, a change back to light or dark does not.
        if (step.FrameType != before.FrameType && filter) seconds += kFilterChangeSeconds;
        if (step.FocusPosition != before.FocusPosition) {
            // The two tests are independent: a new position above 0 that also stands for autofocus
            // adds 3 + 45 = 48 s.
            if (step.FocusPosition > 0) seconds += kFocusMoveSeconds;
            if (IsNoFocusMove(step.FocusPosition)) seconds += kAutofocusSeconds;
        }
        before = step;
    }
    return seconds;
}

std::string ExposureText(double exposure, double cameraExposure)
{
    const double seconds = exposure < 0.0 ? cameraExposure : exposure;
    // Rounded to milliseconds; the dot then becomes "_" so that the exposure puts no dot into the
    // file name: 0.25 gives "0_25s".
    std::string text = vcl::Format("%.6gs", {std::nearbyint(seconds * 1000.0) / 1000.0});
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

std::string DateStamp(double dateTime)
{
    return vcl::FormatDateTime("yyyymmdd", dateTime);
}

std::string TimeStamp(double dateTime)
{
    // In this format language nn is the minutes, as mm is the month: 21:05:09 gives "210509".
    return vcl::FormatDateTime("hhnnss", dateTime);
}

bool IsNameSeparator(char c)
{
    static constexpr std::string_view kSeparators = " #,-.;=@_~";
    return kSeparators.find(c) != std::string_view::npos;
}

void ReplaceNameToken(std::string_view lower, std::string_view upper, std::string_view value,
                      std::string& text)
{
    ReplaceAll(lower, value, text);
    ReplaceAll(upper, value, text);
}

int32_t ReadSequenceLineNumbers(std::string_view line, std::span<double> values)
{
    std::fill(values.begin(), values.end(), 0.0);
    size_t count = 0;
    for (size_t i = line.find_first_not_of(" \t"); i != std::string_view::npos;
         i = line.find_first_not_of(" \t", i)) {
        // Without a further blank the search returns npos, the largest value, which min turns into
        // the end of the line.
        const size_t end = std::min(line.find_first_of(" \t", i), line.size());
        const std::optional<double> value = StrictNumber(line.substr(i, end - i), true);
        // One odd part sends the whole line to the lenient reader, not just the rest of it.
        if (!value) return ParseNumbers(line, values, false, false);
        // Numbers beyond the span are checked but not stored, so the count here stays within its
        // size.
        if (count < values.size()) values[count++] = *value;
        i = end;
    }
    return static_cast<int32_t>(count);
}

void ReadSequenceNeeds(const std::string& fileName, bool& needsWheel, bool& needsFocuser)
{
    needsWheel = false;
    needsFocuser = false;
    const auto lines = platform::LoadStringListUTF8(fileName);
    if (!lines) return;
    for (const std::string& line : *lines) {
        if (line.size() < kMinRowChars || !IsDigitChar(static_cast<unsigned char>(line[0]))) continue;
        std::array<double, kRowNumbers> numbers{};
        if (ReadSequenceLineNumbers(line, numbers) < kRowNumbers) continue;
        // The numbers are doubles read from text, hence the rounding. One matching row is enough,
        // and no later row takes a flag back.
        if (std::nearbyint(numbers[kFrameTypeField]) > 1.0) needsWheel = true;
        if (std::nearbyint(numbers[kFocusField]) == 1.0) needsFocuser = true;
    }
}

} // namespace ov
