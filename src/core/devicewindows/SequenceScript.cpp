/*
 * Writes the sequencer's rows out as script text: the settings, one Sequence call per counted row,
 * then the fixed subroutines. While the rows are written, two flags note whether a filter or a
 * focus position occurs; they decide at the end which wheel and focuser lines are cut. The
 * generated Index counts frames over the whole script, not per row.
 */
#include "devicewindows/SequenceScript.h"

#include "devices/SequenceSteps.h"
#include "devices/TASequence.h"
#include "devicewindows/ScriptLiteral.h"
#include "devicewindows/TSequencerModel.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <string_view>

namespace ov {

namespace {

// Every frame type but dark and light is a filter letter, which can take two
// UTF-16 units: the script's Len would miss such a filter.
constexpr std::string_view kWheelMoveLine =
    "  If command <> \"dark\" And command <> \"light\" Then MoveWheel(command)";

// The subroutines every generated script ends with.
constexpr std::array<std::string_view, 42> kSequenceSubroutines = {
    "End",
    "",
    "Sub Sequence(command,images,exposure,binning,focuspos)",
    "  Camera.Binning(binning)",
    kWheelMoveLine,
    "  If focuspos >= 0 Then MoveFocuser(focuspos)",
    "  For i = 1 To images",
    "     Index = Index + 1",
    "     If Index < IndexStart Then Continue",
    "     If Index > IndexEnd Then Break",
    "     fileName = BuildFileName(command,Index)",
    "     Camera.Start(exposure, command <> \"dark\")",
    "     Camera.Wait",
    "     Image.Save(SeqDir + fileName)",
    "     If ClosePreviousImage Then Image.ClosePrevious",
    "     ClosePreviousImage = true",
    "  Next i",
    "End Sub",
    "",
    "Sub Setup()",
    "  Index = 0",
    "  ClosePreviousImage = false",
    "End Sub",
    "",
    "Function BuildFileName(cmd,idx)",
    "  fileName = SeqName + SeqSep + Format(idx,\"000\")",
    "  If cmd <> \"light\" Then fileName = fileName + SeqSep + cmd",
    "  Print idx ; \"/\" ; IndexEnd ; \" \" + fileName",
    "  Return fileName + \".fit\"",
    "End Function",
    "",
    "Sub MoveWheel(filter)",
    "  Print \"Moving wheel to\" ; filter ; \"filter\"  ",
    "  Wheel.Goto(filter)",
    "  Wheel.Wait",
    "End Sub",
    "",
    "Sub MoveFocuser(focuspos)",
    "  Print \"Moving focuser to:\" ; FocusString(focuspos)",
    "  Focuser.GotoAbsolute(focuspos)",
    "  Focuser.Wait",
    "End Sub",
};

std::string SeqScriptCommand(const TSequencerModel& model, int32_t frameType)
{
    // The generated Sequence compares its command with these exact words, so both places must
    // change together. Any other command goes to MoveWheel as a filter.
    if (frameType == 0) return "dark";
    if (frameType == 1) return "light";
    return FrameTypeLetter(model.FrameTypeCode(frameType));
}

} // namespace

std::vector<std::string> BuildSequenceScript(const TSequencerModel& model, const TSequenceScriptNames& names)
{
    std::vector<std::string> lines;
    std::string separator;
    // Only the first character is used; an empty separator stays empty.
    if (!names.Separator.empty())
        separator = IsNameSeparator(names.Separator[0]) ? names.Separator.substr(0, 1) : "_";
    std::string folder = names.Folder;
    // The script joins folder and file name with a plain +, so the slash must already be there.
    if (!folder.empty() && folder.back() != '/') folder += '/';

    lines.push_back("SeqName = " + ScriptStringExpression(names.Template));
    lines.push_back("SeqDir = " + ScriptStringExpression(folder));
    lines.push_back("SeqSep = " + ScriptStringExpression(separator));
    // The range applies to the running Index: with 3 to 5 and rows of 2 and 4 frames, the first
    // row exposes nothing and the second takes its first three.
    lines.push_back(vcl::Format("IndexStart = %d", {names.First}));
    lines.push_back(vcl::Format("IndexEnd = %d", {names.Last}));
    // Stands before the repeat loop because it sets Index to 0; inside it, each pass would use the
    // same file names again.
    lines.push_back("Setup()");
    lines.push_back("");
    if (model.RepeatTicked) lines.push_back(vcl::Format("For rep = 1 to %d", {model.RepeatCount}));
    const std::string indent = model.RepeatTicked ? " " : "";
    bool anyFilter = false;
    bool anyFocus = false;
    for (int32_t r = 0; r < model.ShownRows(); ++r) {
        if (!model.Counts(r)) continue;
        const TSequencerRow& row = model.Rows[static_cast<size_t>(r)];
        // -1 fails the script's test focuspos >= 0, so the focuser stays where it is.
        const int32_t focus =
            model.ShowFocuser && row.FocusTicked ? TSequencerModel::FocusPositionOf(row.FocusText) : -1;
        if (row.FrameType > 1) anyFilter = true;
        if (focus != -1) anyFocus = true;
        // Binning is held from 0, hence the + 1: ten light frames of 2.5 with Binning 0 and no
        // focus give Sequence("light", 10, 2.5, 1, -1).
        lines.push_back(
            indent + "Sequence(" + ScriptStringExpression(SeqScriptCommand(model, row.FrameType)) +
            vcl::Format(", %d, %.6g, %d, %d)", {row.Count, row.Exposure, row.Binning + 1, focus}));
    }
    if (model.RepeatTicked) lines.push_back("Next rep");
    lines.push_back("");
    lines.insert(lines.end(), kSequenceSubroutines.begin(), kSequenceSubroutines.end());
    // Call and subroutine go together. The 6 covers MoveWheel's five lines and the blank after it,
    // the 5 below covers MoveFocuser, which ends the table; a changed subroutine needs a changed
    // count.
    if (!anyFilter) DeleteMarkedLines(lines, kWheelMoveLine, 1, "Sub MoveWheel(filter)", 6);
    if (!anyFocus)
        DeleteMarkedLines(lines, "If focuspos >= 0 Then MoveFocuser(focuspos)", 1,
                          "Sub MoveFocuser(focuspos)", 5);
    return lines;
}

} // namespace ov
