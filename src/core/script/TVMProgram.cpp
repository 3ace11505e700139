/*
 * Builds a compiled script as instruction words with the source line of each in a parallel array,
 * and can list it as text. Words are appended at Count; jumps whose targets are not known yet go
 * in as placeholder opcodes, which later passes overwrite in place with JUMP, JUMPFALSE or GOSUB.
 * Since patching neither adds nor removes a word, indexes and lines stay valid throughout. Entries
 * from Count on are spare room and carry no meaning.
 */
#include "script/TVMProgram.h"

#include "script/TLabelMapper.h"
#include "script/TVariableHeap.h"
#include "vcl/Utf8.h"

#include <string>

namespace ov {

namespace {
constexpr size_t kInitialWords = 200;
}

TVMProgram::TVMProgram()
{
    Words.resize(kInitialWords);
    Lines.resize(kInitialWords);
}

void TVMProgram::Emit(TOpcode opcode, int32_t operand, int32_t line)
{
    // Grows while one spare word is left: with 200 words, the Emit at Count 199 resizes to 400.
    // Both arrays must keep one size, as one index serves both.
    if (static_cast<size_t>(Count) + 1 >= Words.size()) {
        Words.resize(static_cast<size_t>(Count) * 2 + 2);
        Lines.resize(Words.size());
    }
    Words[static_cast<size_t>(Count)] = MakeInstruction(opcode, operand);
    Lines[static_cast<size_t>(Count)] = line;
    ++Count;
}

TVMInstruction TVMProgram::GetInstruction(int32_t index) const
{
    // Clear leaves the old words in place, so Count alone tells an empty program; without this
    // test Count - 1 would index at -1.
    if (Count == 0) return MakeInstruction(opEND, 0);
    return Words[static_cast<size_t>(index >= 0 && index < Count ? index : Count - 1)];
}

int32_t TVMProgram::GetLine(int32_t index) const
{
    if (Count == 0) return 0;
    return Lines[static_cast<size_t>(index >= 0 && index < Count ? index : Count - 1)];
}

void TVMProgram::Patch(int32_t index, TOpcode opcode, int32_t operand)
{
    Words[static_cast<size_t>(index)] = MakeInstruction(opcode, operand);
}

void TVMProgram::ResolveLabels(const TLabelMapper& labels)
{
    for (int32_t i = 0; i < Count; ++i) {
        const TVMInstruction word = Words[static_cast<size_t>(i)];
        if (OpcodeOf(word) == opGOTOLABEL)
            Patch(i, opJUMP, labels.GetAddress(OperandOf(word)));
        else if (OpcodeOf(word) == opGOSUBLABEL)
            Patch(i, opGOSUB, labels.GetAddress(OperandOf(word)));
    }
}

// A patched word no longer matches, so inner constructs must be patched before the ones around
// them: an inner loop patched from 10 is then passed over by the outer scan from 4.
void TVMProgram::PatchPlaceholders(int32_t from, TOpcode jump, TOpcode jumpFalse, int32_t target)
{
    for (int32_t i = from < 0 ? 0 : from; i < Count; ++i) {
        const TOpcode opcode = OpcodeOf(Words[static_cast<size_t>(i)]);
        if (opcode == jump)
            Patch(i, opJUMP, target);
        else if (opcode == jumpFalse)
            Patch(i, opJUMPFALSE, target);
    }
}

void TVMProgram::PatchIfJumps(int32_t from, int32_t target)
{
    PatchPlaceholders(from, opELSEJUMP, opIFJUMP, target);
}

void TVMProgram::PatchLoopJumps(int32_t from, int32_t target)
{
    PatchPlaceholders(from, opBREAKJUMP, opLOOPEXIT, target);
}

void TVMProgram::PatchSubroutineSkip()
{
    for (int32_t i = Count - 1; i >= 0; --i)
        if (OpcodeOf(Words[static_cast<size_t>(i)]) == opSUBSKIP) {
            // Count is the index the next Emit fills: a SUBSKIP at 5 with Count 12 becomes JUMP
            // 12.
            Patch(i, opJUMP, Count);
            return;
        }
}

std::string ProgramListing(const TVMProgram& program, const TVariableHeap& heap)
{
    std::string text;
    for (int32_t i = 0; i < program.Count; ++i) {
        const TVMInstruction word = program.Words[static_cast<size_t>(i)];
        const TOpcode opcode = OpcodeOf(word);
        const int32_t operand = OperandOf(word);
        text += std::to_string(i) + ' ';
        // The 8-bit field can hold values beyond the table, which must not be used as an index
        // into it.
        if (opcode >= kOpcodeCount) {
            text += "?" + std::to_string(opcode);
        } else {
            const TOpcodeInfo& info = kOpcodeInfo[opcode];
            text += info.Mnemonic;
            switch (info.Operand) {
            case okNone:
                break;
            case okSlot:
                text += ' ' + Utf8FromUtf16(heap.Name(operand));
                break;
            case okPrompted:
                // A negative operand is a complemented slot: -6 gives ~(-6) = 5, listed as ~ and
                // the name of slot 5.
                text += operand < 0 ? " ~" + Utf8FromUtf16(heap.Name(~operand))
                                    : ' ' + Utf8FromUtf16(heap.Name(operand));
                break;
            case okIndex:
            case okCount:
            case okKind:
            case okLabel:
                text += ' ' + std::to_string(operand);
                break;
            }
        }
        text += " [" + std::to_string(program.Lines[static_cast<size_t>(i)]) + "]\n";
    }
    return text;
}

} // namespace ov
