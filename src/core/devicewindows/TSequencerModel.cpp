/*
 * Holds the sequencer's table of rows with its repeat and script choices, and turns it into
 * totals, a text file and the steps of a TASequence. Totals, the device checks and BuildSequence
 * work on rows that are both shown and ticked, while the file keeps the hidden and unticked ones
 * too. Frame types and binnings are indices into name lists, so the rows are clamped again
 * whenever a list is replaced. Loading checks the whole text before it changes a row, and the
 * preview walks a temporary sequence to list its file names.
 */
#include "devicewindows/TSequencerModel.h"

#include "base/NumericHelpers.h"
#include "base/TextParsers.h"
#include "base/TickTimer.h"
#include "base/options/TSequencerOptions.h"
#include "devices/SequenceSteps.h"
#include "devices/TASequence.h"
#include "platform/TextFileUTF8.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <span>

namespace ov {

namespace {

constexpr int32_t kSeqMaxFrames = 10000;
constexpr int32_t kSeqMinFileLines = 2;
constexpr int32_t kSeqMaxFileLines = 40;
// Row number, tick, frame type, count, exposure, binning, focuser tick, focus position and
// autofocus exposure: FileLines writes them in this order and LoadFromLines reads them by index.
constexpr int32_t kSeqLineNumbers = 9;
// Older files kept an autofocus start p as 990000 + p.
constexpr int32_t kSeqOldAutofocusLow = 990999;
constexpr int32_t kSeqOldAutofocusHigh = 995000;
// Added to an old code it gives 99000000 + p: 991000 (p = 1000) becomes 99001000 and 995000 (p =
// 5000) becomes 99005000.
constexpr int32_t kSeqOldAutofocusShift = 98010000;
constexpr std::string_view kSeqScriptsToken = "<scripts>";

// The exposure as the row line writes it: the shortest decimal that reads
// back as the same number, never in exponent form, which the number reader
// would split in two ("3.2E-005" reads as 3.2 and -5).
std::string RowExposureText(double seconds)
{
    // Fixed notation of a double needs fewer than 350 characters even at the extremes of its
    // range, so 512 are enough.
    std::array<char, 512> text{};
    const std::to_chars_result r =
        std::to_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(text.data(), r.ptr);
}

bool IsAutofocusCode(int32_t position)
{
    return position == AutofocusCode || IsFocusOffsetCode(position);
}

// The numbers of each run of digits in the text.
std::vector<int64_t> DigitRuns(const std::string& text)
{
    // Signs, points and letters just separate runs: "3.5" gives 3 and 5, and a minus sign is lost.
    std::vector<int64_t> runs;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int64_t value = 0;
        // The cap at 2^40 is applied at each digit, so even a very long run cannot overflow the
        // next multiplication by ten.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
        runs.push_back(value);
    }
    return runs;
}

bool SeqStartsWithToken(std::string_view text, std::string& rest)
{
    // The text must go on after the token: "<scripts>/a.txt" gives "a.txt", while the bare token
    // is refused. On false, rest is left untouched.
    if (text.size() <= kSeqScriptsToken.size() || text.substr(0, kSeqScriptsToken.size()) != kSeqScriptsToken)
        return false;
    const char delimiter = text[kSeqScriptsToken.size()];
    if (delimiter != '/' && delimiter != '\\') return false;
    rest = std::string(text.substr(kSeqScriptsToken.size() + 1));
    return true;
}

std::string SeqJoin(const std::string& folder, const std::string& name)
{
    // An empty folder returns the name alone, not a path from the root. An empty name returns the
    // folder with its closing slash, which ScriptFileEditText relies on.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A line of another kind of file: control characters (a tab aside) that
// no text editor writes into a sequence.
bool HasControlCharacters(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass as below
        // 0x20; the cast keeps accented names acceptable.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// A line the sequencer reads or writes: a comment or title (";"), a repeat
// or script line, a row (eight numbers or more) or a repeat of two numbers.
bool IsSequenceLine(std::string_view line, int32_t numbers)
{
    return line.starts_with(';') || line.find("<script>") != std::string_view::npos ||
           line.find("<repeat>") != std::string_view::npos || numbers >= 8 || numbers == 2;
}

} // namespace

TSequencerModel::TSequencerModel()
{
    // Dark is index 0 and light is index 1; filters follow from 2, which is why tests for a filter
    // read FrameType > 1.
    FrameTypeNames = {"Dark frame", "Light image"};
}

// The numbers are clamped because they are later used as indices and intervals. ScriptIndex may
// equal CurrentScriptSource, which stands for the current script and has no entry in ScriptFiles.
void TSequencerModel::LoadSettings(const TSequencerOptions& options)
{
    ShowFocuser = options.ShowFocuser;
    ShowScript = options.ShowScript;
    OnlyEvery = options.OnlyEvery;
    OnlyEveryMinutes = std::clamp(options.OnlyEveryMinutes, 1, 600);
    ExecuteIndex = std::clamp(options.ExecuteIndex, 0, 2);
    ScriptIndex = std::clamp(options.ScriptIndex, 0, CurrentScriptSource);
    ScriptFiles = {options.FileName1, options.FileName2, options.FileName3};
}

void TSequencerModel::StoreSettings(TSequencerOptions& options) const
{
    options.ShowFocuser = ShowFocuser;
    options.ShowScript = ShowScript;
    options.OnlyEvery = OnlyEvery;
    options.OnlyEveryMinutes = OnlyEveryMinutes;
    options.ExecuteIndex = ExecuteIndex;
    options.ScriptIndex = ScriptIndex;
    options.FileName1 = ScriptFiles[0];
    options.FileName2 = ScriptFiles[1];
    options.FileName3 = ScriptFiles[2];
}

// A ticked row that is not shown does not count, though it keeps its tick and is still saved.
bool TSequencerModel::Counts(int32_t row) const
{
    return row >= 0 && row < ShownRows() && Rows[static_cast<size_t>(row)].Ticked;
}

// An estimate: 2 s are added to each frame, and once per row 3 s for a filter, 3 s for a focuser
// move and 45 s more for an autofocus. Ten frames of 60 s through a filter with autofocus give 620
// + 3 + 3 + 45 = 671 s.
void TSequencerModel::Totals(int32_t& frames, int32_t& seconds) const
{
    int64_t n = 0;
    int64_t s = 0;
    for (int32_t r = 0; r < ShownRows(); ++r) {
        if (!Counts(r)) continue;
        const TSequencerRow& row = Rows[static_cast<size_t>(r)];
        n += row.Count;
        s += int64_t{row.Count} * (RoundClamped(row.Exposure) + 2);
        if (row.FrameType > 1) s += 3;
        if (ShowFocuser && row.FocusTicked) {
            s += 3;
            if (IsAutofocusCode(FocusPositionOf(row.FocusText))) s += 45;
        }
    }
    if (RepeatTicked) {
        n *= RepeatCount;
        s *= RepeatCount;
    }
    if (n > kSeqMaxFrames) {
        // Cuts the time in proportion to the frames: 20000 frames in 100000 s become 10000 frames
        // in 50000 s. It must come before n is overwritten.
        s = RoundClamped(static_cast<double>(s) / static_cast<double>(n) * kSeqMaxFrames);
        n = kSeqMaxFrames;
    }
    frames = static_cast<int32_t>(n);
    seconds = static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX));
}

std::string TSequencerModel::TotalTimeText() const
{
    int32_t frames = 0;
    int32_t seconds = 0;
    Totals(frames, seconds);
    // Rounded to the nearest minute, but a sequence that takes time at all shows at least one: 20
    // s gives 1', 90 s gives 2' and 5400 s gives 1h 30'.
    const int32_t minutes = seconds == 0 ? 0 : std::clamp((seconds + 30) / 60, 1, 99998);
    std::string text =
        minutes >= 60 ? vcl::Format("%dh %d'", {minutes / 60, minutes % 60}) : std::to_string(minutes) + "'";
    if (ShowScript && ExecuteIndex != ExecuteNever) text += " + Scr.";
    return text;
}

bool TSequencerModel::IsEmpty() const
{
    int32_t frames = 0;
    int32_t seconds = 0;
    Totals(frames, seconds);
    return frames < 1;
}

// Checks rows that count, so a filter in a hidden or unticked row does not call for the wheel.
bool TSequencerModel::UsesFilterWheel() const
{
    for (int32_t r = 0; r < ShownRows(); ++r)
        if (Counts(r) && Rows[static_cast<size_t>(r)].FrameType > 1) return true;
    return false;
}

bool TSequencerModel::UsesFocuser() const
{
    if (!ShowFocuser) return false;
    for (int32_t r = 0; r < ShownRows(); ++r)
        if (Counts(r) && Rows[static_cast<size_t>(r)].FocusTicked) return true;
    return false;
}

int32_t TSequencerModel::FocusPositionOf(const std::string& focusText)
{
    return ParseFocusPosition(focusText);
}

// The exposure is the second number of exactly two. One number or three give -1, meaning none; a
// second number of 45 is held at 30 and 0 is raised to 1.
int32_t TSequencerModel::FocusExposureOf(const std::string& focusText)
{
    const std::vector<int64_t> runs = DigitRuns(focusText);
    if (runs.size() != 2) return -1;
    return static_cast<int32_t>(std::clamp<int64_t>(runs[1], 1, 30));
}

int32_t TSequencerModel::FocusMenuStart(const std::string& focusText)
{
    // An autofocus code is a marker and not a place on the focuser's scale, so the menu starts
    // from 1000 instead.
    const int32_t p = FirstIntInText(focusText, 0);
    return IsAutofocusCode(p) ? 1000 : p;
}

// Darkens the window colour, then lifts one channel by how many numbers the text holds: blue below
// two, green for two, red for more. Red is the low byte. White darkens to 175, 207, 175, and a
// text with one number then lifts blue to 255.
uint32_t TSequencerModel::AutofocusTint(uint32_t windowColor, const std::string& focusText)
{
    int32_t red = std::max(static_cast<int32_t>(windowColor & 0xFFu) - 0x50, 0);
    int32_t green = std::max(static_cast<int32_t>((windowColor >> 8) & 0xFFu) - 0x30, 0);
    int32_t blue = std::max(static_cast<int32_t>((windowColor >> 16) & 0xFFu) - 0x50, 0);
    const size_t numbers = DigitRuns(focusText).size();
    if (numbers < 2)
        blue = std::min(blue + 0x84, 255);
    else if (numbers == 2)
        green = std::min(green + 0x58, 255);
    else
        red = std::min(red + 0xFF, 255);
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

std::vector<std::string> TSequencerModel::FileLines() const
{
    // The "9" between the words matters: LoadFromLines takes "Orvetica sequence" as the mark of
    // the older layout and would then shift some focus positions.
    std::vector<std::string> lines = {"; Orvetica 9 sequence"};
    // Writes hidden and unticked rows as well, so a load can bring back the whole table.
    for (int32_t r = 0; r < RowCount; ++r) {
        const TSequencerRow& row = Rows[static_cast<size_t>(r)];
        lines.push_back(vcl::Format("%d %d %d %d %s %d %d %d %d",
                                    {r, row.Ticked ? 1 : 0, row.FrameType, row.Count,
                                     RowExposureText(row.Exposure), row.Binning, row.FocusTicked ? 1 : 0,
                                     FocusPositionOf(row.FocusText), FocusExposureOf(row.FocusText)}));
    }
    lines.push_back(vcl::Format("<repeat> %d %d", {RepeatTicked ? 1 : 0, RepeatCount}));
    if (!ShowScript) {
        // Without numbers the line fails the loader's script test, and ShowScript is off after
        // loading.
        lines.push_back("<script> none");
    } else {
        // The current script has no file, so an empty path is written; the loader skips paths that
        // short.
        const std::string file = ScriptIndex >= 0 && ScriptIndex < CurrentScriptSource
                                     ? ScriptFiles[static_cast<size_t>(ScriptIndex)]
                                     : "";
        lines.push_back(vcl::Format("<script> %d %d %d %d",
                                    {ExecuteIndex, OnlyEvery ? 1 : 0, OnlyEveryMinutes, ScriptIndex}) +
                        " \"" + file + "\"");
    }
    return lines;
}

void TSequencerModel::SaveToFile(const std::string& fileName) const
{
    if (!platform::SaveStringListUTF8(fileName, FileLines(), false))
        throw EOrvetica("Cannot write file " + fileName);
}

TSequenceLoad TSequencerModel::LoadFromFile(const std::string& fileName)
{
    std::error_code error;
    // The error argument keeps a bad path from throwing: a file that is not there is reported as
    // Missing, while one that exists but cannot be read throws.
    if (!std::filesystem::is_regular_file(fileName, error)) return TSequenceLoad::Missing;
    const auto lines = platform::LoadStringListUTF8(fileName);
    if (!lines) throw EOrvetica("Cannot read file " + fileName);
    return LoadFromLines(*lines);
}

// The first pass only judges the text, and a refusal leaves the model as it was. The second pass
// stores values line by line; rows the file does not name keep their old contents, and a damaged
// number is clamped instead of ending the load.
TSequenceLoad TSequencerModel::LoadFromLines(const std::vector<std::string>& lines)
{
    const auto lineCount = static_cast<int32_t>(lines.size());
    if (lineCount < kSeqMinFileLines || lineCount > kSeqMaxFileLines) return TSequenceLoad::BadLength;
    // Any other file of a few lines would read as a sequence of whatever
    // numbers it holds: it is refused before a row changes.
    bool anySequenceLine = false;
    for (const std::string& line : lines) {
        if (HasControlCharacters(line)) return TSequenceLoad::NotASequence;
        std::array<double, kSeqLineNumbers> x{};
        anySequenceLine =
            anySequenceLine || IsSequenceLine(line, ReadSequenceLineNumbers(line, std::span<double>(x)));
    }
    if (!anySequenceLine) return TSequenceLoad::NotASequence;
    bool olderLayout = false;
    bool scriptRead = false;
    bool wantsExtended = false;
    bool wantsFocuser = false;
    for (const std::string& line : lines) {
        std::array<double, kSeqLineNumbers> x{};
        const int32_t n = ReadSequenceLineNumbers(line, std::span<double>(x));
        // Tested ahead of the row layout, so digits in the script's path cannot make this line
        // pass for a row.
        if (line.find("<script>") != std::string::npos && n >= 4) {
            ExecuteIndex = std::clamp(RoundClamped(x[0]), 0, 2);
            OnlyEvery = x[1] > 0.5;
            OnlyEveryMinutes = std::clamp(RoundClamped(x[2]), 1, 600);
            ScriptIndex = std::clamp(RoundClamped(x[3]), 0, CurrentScriptSource);
            const size_t quote = line.find('"');
            if (quote != std::string::npos && line.size() >= quote + 2) {
                // Takes what lies between the first quote and the last character of the line,
                // which is assumed to be the closing quote.
                const std::string path = line.substr(quote + 1, line.size() - quote - 2);
                if (path.size() > 2 && ScriptIndex < CurrentScriptSource)
                    ScriptFiles[static_cast<size_t>(ScriptIndex)] = path;
            }
            scriptRead = true;
        } else if (n >= 8) {
            const int32_t r = TruncSafe(x[0]);
            // Skips only this line; the remaining rows are still read.
            if (r < 0 || r >= RowCount) continue;
            TSequencerRow& row = Rows[static_cast<size_t>(r)];
            row.Ticked = TruncSafe(x[1]) != 0;
            // Remembered until the end, when the extended view is turned on so that this ticked
            // row is shown and counts.
            if (row.Ticked && r >= CompactRows) wantsExtended = true;
            row.FrameType = ClampFrameType(TruncSafe(x[2]));
            row.Count = std::clamp(RoundClamped(x[3]), 1, 9999);
            row.Exposure = ClampReal(x[4], 0.0, 99999.0);
            row.Binning = ClampBinning(TruncSafe(x[5]));
            row.FocusTicked = TruncSafe(x[6]) != 0;
            if (row.FocusTicked) wantsFocuser = true;
            int32_t position = TruncSafe(x[7]);
            // Works only if the old title came before the rows, since olderLayout is set in this
            // same pass.
            if (olderLayout && position > kSeqOldAutofocusLow && position <= kSeqOldAutofocusHigh)
                position += kSeqOldAutofocusShift;
            // No focuser action (a negative position) reads back as an empty
            // text, which saves as -1 again.
            row.FocusText = position < 0 ? std::string() : FocusPositionText(position);
            // The exposure goes behind a space as a separate number, the form FocusExposureOf
            // looks for. The -1 that FileLines writes for none is left out.
            if (n > 8 && RoundClamped(x[8]) > 0) row.FocusText += " " + std::to_string(RoundClamped(x[8]));
        } else {
            // The repeat is recognised by its two numbers and not by its tag: "1 3" ticks it with
            // a count of 3.
            if (n == 2) {
                RepeatTicked = TruncSafe(x[0]) != 0;
                RepeatCount = std::clamp(TruncSafe(x[1]), 2, 999);
            }
            const size_t mark = line.find("Orvetica sequence");
            // Something must stand before the mark, such as the semicolon of a comment line.
            if (mark != std::string::npos && mark >= 1) olderLayout = true;
        }
    }
    // Loading can turn these two views on but not off, whereas ShowScript follows the file in both
    // directions.
    if (wantsExtended) Extended = true;
    if (wantsFocuser) ShowFocuser = true;
    ShowScript = scriptRead;
    return TSequenceLoad::Loaded;
}

char32_t TSequencerModel::FrameTypeCode(int32_t frameType) const
{
    if (frameType == 0) return FrameTypeDark;
    if (frameType == 1) return FrameTypeLight;
    const std::string name = FrameTypeName(frameType);
    // An index without a name, or one with an empty name, still gets a usable code.
    return name.empty() ? U'x' : FilterInitial(name);
}

std::string TSequencerModel::FrameTypeName(int32_t frameType) const
{
    if (frameType < 0 || frameType >= static_cast<int32_t>(FrameTypeNames.size())) return {};
    return FrameTypeNames[static_cast<size_t>(frameType)];
}

// Appends to the given sequence without clearing it. Rows go in from top to bottom, each as one
// step repeated Count times, then the whole list is repeated and the script settings are filled
// in.
void TSequencerModel::BuildSequence(TASequence& sequence, const std::string& scriptDir) const
{
    for (int32_t r = 0; r < ShownRows(); ++r) {
        if (!Counts(r)) continue;
        const TSequencerRow& row = Rows[static_cast<size_t>(r)];
        TASequenceItem step;
        ResetSequenceItem(step);
        step.Row = static_cast<uint8_t>(r);
        step.Exposure = static_cast<float>(row.Exposure);
        step.Binning = static_cast<int16_t>(row.Binning);
        // With the focuser hidden or the row's box unticked, the step keeps the focus values that
        // ResetSequenceItem gave it.
        if (ShowFocuser && row.FocusTicked) {
            step.FocusPosition = FocusPositionOf(row.FocusText);
            step.AutofocusExposure = static_cast<float>(FocusExposureOf(row.FocusText));
        }
        step.FrameType = FrameTypeCode(row.FrameType);
        sequence.AddStep(step, row.Count);
    }
    // The steps are already in once, so a repeat count of 3 adds two copies.
    if (RepeatTicked) sequence.RepeatSteps(RepeatCount - 1);
    TSeqScript& script = sequence.Script;
    // Cleared before the early return, so a sequence that ran a script before does not run it
    // again when the script part is hidden.
    script.RunScript = 0;
    if (!ShowScript) return;
    script.RunScript = ExecuteIndex != ExecuteNever ? 1 : 0;
    script.FileName = ScriptFileName(scriptDir);
    // Index 1 runs the script before a frame; the other running choice leaves this 0, and
    // FrameHandedOver then runs it after the frame.
    script.RunBefore = ExecuteIndex == 1 ? 1 : 0;
    script.ScriptPending = 0;
    script.ScriptOnly = OnlyEvery ? 1 : 0;
    // Minutes to seconds: 10 becomes 600.
    script.ScriptOnlyInterval = RoundClamped(OnlyEveryMinutes * 60.0);
    // The first test of the interval finds it expired.
    TTickTimer interval;
    interval.Invalidate();
    script.TickStamp = interval.StartTick;
}

// Fills the first unticked row and overwrites what it held. Returns false, with nothing changed,
// if no row is free or no frame type matches.
bool TSequencerModel::AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                             const std::string& focusText)
{
    const auto free =
        std::find_if(Rows.begin(), Rows.end(), [](const TSequencerRow& row) { return !row.Ticked; });
    // Every kind begins with an empty text: it takes the first.
    if (free == Rows.end()) return false;
    const std::string wanted = LowerCaseAscii(filterText);
    int32_t type = -1;
    // Matches the beginning of a name without regard to ASCII case, and the first hit wins: "l"
    // selects "Light image" even if a filter "Luminance" follows.
    for (size_t i = 0; i < FrameTypeNames.size() && type < 0; ++i)
        if (LowerCaseAscii(FrameTypeNames[i]).starts_with(wanted)) type = static_cast<int32_t>(i);
    if (type < 0) return false;
    free->Ticked = true;
    free->FrameType = type;
    free->Count = std::clamp(count, 1, 9999);
    free->Exposure = ClampReal(exposure, 0.0, 99999.0);
    // The caller counts binning from 1, the row from 0.
    free->Binning = ClampBinning(binning - 1);
    free->FocusTicked = !focusText.empty();
    free->FocusText = focusText.empty() ? "0" : focusText;
    if (!focusText.empty()) ShowFocuser = true;
    return true;
}

// Only the ticks go; counts, exposures and focus texts stay and show again when a row is ticked.
void TSequencerModel::ClearRows()
{
    for (TSequencerRow& row : Rows)
        row.Ticked = false;
    RepeatTicked = false;
}

// A value of 1 or less does not tick the repeat. The count is held at 2 or more, so BuildSequence
// has at least one copy to add once it is ticked.
void TSequencerModel::SetRepeat(int32_t n)
{
    if (n > 1) RepeatTicked = true;
    RepeatCount = std::clamp(n, 2, 999);
}

void TSequencerModel::SetBinningNames(const std::vector<std::string>& names)
{
    // An empty list is replaced by one name, so that index 0 exists for the rows clamped below.
    BinningNames = names.empty() ? std::vector<std::string>{"1 X 1"} : names;
    for (TSequencerRow& row : Rows)
        row.Binning = ClampBinning(row.Binning);
}

void TSequencerModel::SetFilterNames(const std::vector<std::string>& filterNames, int32_t filterCount)
{
    FrameTypeNames = {"Dark frame", "Light image"};
    // The count is limited to the names given: 8 names and a count of 5 make 7 frame types with
    // dark and light. A row that held index 9 then falls back to 6.
    const auto n = static_cast<size_t>(std::clamp(filterCount, 0, static_cast<int32_t>(filterNames.size())));
    FrameTypeNames.insert(FrameTypeNames.end(), filterNames.begin(),
                          filterNames.begin() + static_cast<ptrdiff_t>(n));
    for (TSequencerRow& row : Rows)
        row.FrameType = ClampFrameType(row.FrameType);
}

// A token path and a bare name both resolve into scriptDir: "<scripts>/a.txt" and "a.txt" with
// "/s" give "/s/a.txt". Text that has a slash of its own is returned as it is, and so is an empty
// one.
std::string TSequencerModel::ScriptFileName(const std::string& scriptDir) const
{
    if (ScriptIndex == CurrentScriptSource) return "<CURRENT>";
    const std::string text(TrimText(ScriptFiles[static_cast<size_t>(std::clamp(ScriptIndex, 0, 2))]));
    std::string rest;
    if (SeqStartsWithToken(text, rest)) return SeqJoin(scriptDir, rest);
    if (!text.empty() && text.find('/') == std::string::npos && text.find('\\') == std::string::npos)
        return SeqJoin(scriptDir, text);
    return text;
}

std::string TSequencerModel::ScriptFileEditText(const std::string& path, const std::string& scriptDir)
{
    // The closing slash keeps a neighbour folder from matching: with "/s", "/s/a.txt" becomes
    // "<scripts>/a.txt" but "/s2/a.txt" stays whole.
    const std::string folder = SeqJoin(scriptDir, "");
    if (!scriptDir.empty() && path.size() > folder.size() && path.starts_with(folder))
        return std::string(kSeqScriptsToken) + "/" + path.substr(folder.size());
    return path;
}

int32_t TSequencerModel::ClampFrameType(int32_t index) const
{
    // The inner maximum keeps the upper bound at 0 for an empty list, because std::clamp needs a
    // lower bound that does not exceed the upper.
    return std::clamp(index, 0, std::max(static_cast<int32_t>(FrameTypeNames.size()) - 1, 0));
}

int32_t TSequencerModel::ClampBinning(int32_t index) const
{
    return std::clamp(index, 0, std::max(static_cast<int32_t>(BinningNames.size()) - 1, 0));
}

// Builds a temporary sequence and steps through it as a run would, so the names come from the same
// FrameFileName code. An empty model is replaced by ten light frames with the camera's own
// exposure and binning.
std::vector<std::string> SequencePreviewLines(const TSequencerModel& model, const std::string& nameTemplate,
                                              const std::string& separator, double cameraExposure,
                                              int32_t cameraBinning, bool compressedFits, double now)
{
    TASequence sequence;
    sequence.SetNames("", nameTemplate, separator);
    sequence.CameraExposure = cameraExposure;
    std::string header;
    if (model.IsEmpty()) {
        TASequenceItem step;
        ResetSequenceItem(step);
        step.FrameType = FrameTypeLight;
        step.Exposure = static_cast<float>(cameraExposure);
        step.Binning = static_cast<int16_t>(cameraBinning);
        sequence.AddStep(step, 10);
        header = "Example, for the simple sequencer";
    } else {
        model.BuildSequence(sequence, "");
        header = std::to_string(sequence.StepCount()) + " files";
        if (compressedFits) header += " (compressed FITS)";
    }
    std::vector<std::string> lines = {header, ""};
    // Must follow the adding of steps, since the range is taken from their number.
    sequence.SetRange(1, sequence.StepCount(), true);
    double time = now;
    for (int32_t i = 0; i < sequence.StepCount(); ++i) {
        lines.push_back(sequence.FrameFileName(time));
        // Time is counted in days, so a 300 s frame moves the next name on by 300 / 86400, about
        // 0.0035. A negative exposure adds nothing. The exposure is read before NextFrame, while
        // the sequence still stands at the frame just named.
        time += std::max(sequence.CurrentExposure(), 0.0) / 86400.0;
        sequence.NextFrame();
    }
    return lines;
}

} // namespace ov
