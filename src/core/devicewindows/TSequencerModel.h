#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TASequence;
class TSequencerOptions;

// One row of the sequencer: a number of frames of one kind (dark, light or a
// filter) with their exposure, binning and an optional focuser move or
// autofocus run before them.
struct TSequencerRow
{
    bool Ticked = false;
    // 0 dark, 1 light, 2 onward the filters.
    int32_t FrameType = 0;
    int32_t Count = 1;
    double Exposure = 10.0;
    int32_t Binning = 0;
    bool FocusTicked = false;
    // A position, "AF", "AF p" or "AF p e" (autofocus from p with e seconds).
    std::string FocusText = "0";
};

// What loading a sequence file came to.
enum class TSequenceLoad : uint8_t
{
    Missing,   // no such file: nothing changed
    BadLength, // fewer than 2 or more than 40 lines: nothing changed (the caller beeps)
    // Control characters in a line, or no line the sequencer reads or
    // writes (comment, row, repeat, script): another kind of file, nothing
    // changed.
    NotASequence,
    Loaded
};

// The simple sequencer's state without its window: nine rows, the repeat,
// the script hook and the view switches, with the computations the window,
// the camera window and the scripts use. Rows 5 to 8 take part only in the
// extended view.
class TSequencerModel
{
public:
    static constexpr int32_t RowCount = 9;
    static constexpr int32_t CompactRows = 5;
    // Script sources: three file edits and the current script.
    static constexpr int32_t CurrentScriptSource = 3;
    static constexpr int32_t ExecuteNever = 2;

    TSequencerModel();

    std::array<TSequencerRow, RowCount> Rows;
    // "Dark frame", "Light image", then the filter names.
    std::vector<std::string> FrameTypeNames;
    std::vector<std::string> BinningNames{"1 X 1"};
    bool RepeatTicked = false;
    int32_t RepeatCount = 2;
    bool Extended = false;
    bool ShowFocuser = true;
    bool ShowScript = true;
    // 0 after each exposure, 1 before, 2 never.
    int32_t ExecuteIndex = ExecuteNever;
    bool OnlyEvery = false;
    int32_t OnlyEveryMinutes = 15;
    int32_t ScriptIndex = 0;
    std::array<std::string, 3> ScriptFiles;

    // The script and column settings from and to the options.
    void LoadSettings(const TSequencerOptions& options);
    void StoreSettings(TSequencerOptions& options) const;

    // Rows 0..4, or 0..8 in the extended view.
    int32_t ShownRows() const { return Extended ? RowCount : CompactRows; }
    // Ticked and shown.
    bool Counts(int32_t row) const;

    // Frames and estimated seconds of the counted rows, repeat included;
    // above 10,000 frames the time is scaled to 10,000 frames.
    void Totals(int32_t& frames, int32_t& seconds) const;
    // The estimated time: "%dh %d'" from an hour, else minutes and "'", with
    // " + Scr." when a script runs with the frames.
    std::string TotalTimeText() const;
    bool IsEmpty() const;
    bool UsesFilterWheel() const;
    bool UsesFocuser() const;
    bool ScriptEnabled() const { return ShowScript; }

    // ParseFocusPosition of the text: -1 without a number and without "AF".
    static int32_t FocusPositionOf(const std::string& focusText);
    // The second of exactly two runs of digits, rounded into 1..30; else -1.
    static int32_t FocusExposureOf(const std::string& focusText);
    // Where the focus menu starts: the first number of the text (0 without),
    // 1000 for a number that is itself an autofocus code.
    static int32_t FocusMenuStart(const std::string& focusText);
    // The window colour of an active focus text holding an autofocus code,
    // tinted by how many numbers it holds. Colours as $00BBGGRR.
    static uint32_t AutofocusTint(uint32_t windowColor, const std::string& focusText);

    // The twelve lines of the sequence file.
    std::vector<std::string> FileLines() const;
    // Writes them (UTF-8 without BOM, CR LF, through a temporary file);
    // raises an error when the file cannot be written.
    void SaveToFile(const std::string& fileName) const;
    // Reads a sequence file into the rows it mentions; raises an error when
    // the file exists but cannot be read.
    TSequenceLoad LoadFromFile(const std::string& fileName);
    // The same from the file's lines.
    TSequenceLoad LoadFromLines(const std::vector<std::string>& lines);

    // Appends the counted rows as steps (then the repeats) and sets the
    // script hook. ScriptDir is the scripts folder.
    void BuildSequence(TASequence& sequence, const std::string& scriptDir) const;
    // Fills the first unticked row with the first frame type that begins
    // with FilterText (ignoring case: an empty one takes the first); false
    // when no row is free or no frame type begins with it.
    bool AddRow(const std::string& filterText, int32_t count, double exposure, int32_t binning,
                const std::string& focusText);
    // Unticks every row and the repeat.
    void ClearRows();
    // Repeat ticked from 2 on, the count kept within 2..999.
    void SetRepeat(int32_t n);
    // Every row's choice kept, clamped to the new list.
    void SetBinningNames(const std::vector<std::string>& names);
    // "Dark frame", "Light image" and the first FilterCount filter names.
    void SetFilterNames(const std::vector<std::string>& filterNames, int32_t filterCount);

    // The script of the hook: "<CURRENT>" for the current script, else the
    // chosen file with "<scripts>/" (or "\") and bare names in ScriptDir.
    std::string ScriptFileName(const std::string& scriptDir) const;
    // How a chosen script file is kept in its edit: "<scripts>/" and the rest
    // of the path when it lies in ScriptDir, else the full path.
    static std::string ScriptFileEditText(const std::string& path, const std::string& scriptDir);

    // The step's frame type: 'd', 'l', or the filter's letter (FilterInitial;
    // 'x' for an empty name).
    char32_t FrameTypeCode(int32_t frameType) const;
    // The name of a frame-type choice, empty outside the list.
    std::string FrameTypeName(int32_t frameType) const;

private:
    int32_t ClampFrameType(int32_t index) const;
    int32_t ClampBinning(int32_t index) const;
};

// The file-name preview: a header, an empty line and the name of every
// frame, the clock starting at Now (local TDateTime) and advancing by each
// exposure. An empty sequencer shows ten light frames of the camera
// window's exposure and binning.
std::vector<std::string> SequencePreviewLines(const TSequencerModel& model, const std::string& nameTemplate,
                                              const std::string& separator, double cameraExposure,
                                              int32_t cameraBinning, bool compressedFits, double now);

} // namespace ov
