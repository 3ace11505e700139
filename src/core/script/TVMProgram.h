#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace ov {

class TLabelMapper;
class TVariableHeap;

/*
 * Instruction format. One instruction is one 64-bit word:
 *
 *    63               32 31           8 7         0
 *   +-------------------+--------------+-----------+
 *   |  Operand (signed) |     zero     |  Opcode   |
 *   +-------------------+--------------+-----------+
 *
 * The operand is a heap slot, an instruction index, a count, a label index
 * or a token kind, as the opcode says (kOpcodeInfo). The source line of each
 * word is kept beside it in TVMProgram::Lines, 32 bits wide, so the dispatch
 * loop reads the words alone and no script is too long for its lines.
 */
inline constexpr int kSizeOpcode = 8;
inline constexpr int kPosOpcode = 0;
inline constexpr int kSizeOperand = 32;
inline constexpr int kPosOperand = 32;

inline constexpr uint64_t kMaskOpcode = ((uint64_t{1} << kSizeOpcode) - 1) << kPosOpcode;
inline constexpr uint64_t kMaskOperand = ((uint64_t{1} << kSizeOperand) - 1) << kPosOperand;
static_assert((kMaskOpcode & kMaskOperand) == 0, "instruction fields overlap");
static_assert(kPosOperand + kSizeOperand <= 64, "the operand lies outside the word");

using TVMInstruction = uint64_t;

// The opcodes; the comment gives the operand and the effect (TVMExecuter
// holds the details). Opcodes from GOTOLABEL on are placeholders the compiler
// writes and patches; the machine refuses any that survives.
enum TOpcode : uint8_t
{
    opEND,        // -            State := 0
    opNOP,        // -            nothing (never emitted)
    opPOP,        // -            removes the top
    opSTORE,      // slot         pops into the slot
    opPUSHSEP,    // token kind   pushes a PRINT separator
    opPUSHCONST,  // integer      pushes the operand as a number
    opPUSHVAR,    // slot         pushes a copy of the slot
    opRETURN,     // -            PC := the return address on the top, popped
    opJUMP,       // index        PC := operand
    opJUMPFALSE,  // index        pops a boolean; PC := operand when false
    opGOSUB,      // index        pushes the return address, PC := operand
    opCALLNATIVE, // -            calls the built-in function under the arguments
    opENTERSUB,   // slot         binds the arguments of a subroutine call
    opCLS,        // -            clears the output
    opPRINT,      // count        writes the count items on the top as one line
    opINPUT,      // slot         asks for a value; ~slot: the prompt slot, then INPUT slot
    opDIM,        // slot         makes the slot an array of the size on the top
    opTUPLE,      // count        pops count values into a new array
    opADD,        // -            left + right (numbers; strings joined)
    opSUBTRACT,   // -            left - right (numbers; a string loses its last n units)
    opMUL,        // -            left * right
    opDIV,        // -            left / right (numbers; strings joined with CR LF)
    opMOD,        // -            left MOD right, the sign of left
    opPOW,        // -            left ^ right
    opNEG,        // -            - top
    opLINE,       // -            line right of the text left
    opCHAR,       // -            character right of the text left (wrapping)
    opAGET,       // -            element right of the array left
    opASET,       // array slot   pops value and index; element := value
    opFORSTEP,    // loop slot    pops step and limit; slot += step; pushes "not past the limit"
    opEQ,         // -            left = right
    opNE,         // -            left <> right
    opGT,         // -            left > right
    opGE,         // -            left >= right
    opLT,         // -            left < right
    opLE,         // -            left <= right
    opNOT,        // -            NOT top
    opAND,        // -            left AND right (both sides evaluated)
    opOR,         // -            left OR right (both sides evaluated)
    opGOTOLABEL,  // label index  becomes JUMP
    opGOSUBLABEL, // label index  becomes GOSUB
    opELSEJUMP,   // 0            becomes JUMP past the ELSE branch
    opBREAKJUMP,  // 0            becomes JUMP past the loop
    opSUBSKIP,    // 0            becomes JUMP past the subroutine
    opIFJUMP,     // 0            becomes JUMPFALSE to the ELSE branch or the end
    opLOOPEXIT,   // 0            becomes JUMPFALSE past the loop
};
inline constexpr int kOpcodeCount = opLOOPEXIT + 1;

// What an operand means, for listings.
enum TOperandKind : uint8_t
{
    okNone,     // no operand (0)
    okSlot,     // a heap slot
    okIndex,    // an instruction index
    okCount,    // a count or an integer constant
    okKind,     // a token kind
    okLabel,    // a label index
    okPrompted, // a slot, or the complement of a prompt slot
};

struct TOpcodeInfo
{
    const char* Mnemonic;
    TOperandKind Operand;
};

// One entry per opcode, in opcode order.
inline constexpr TOpcodeInfo kOpcodeInfo[] = {
    {"END", okNone},         {"NOP", okNone},        {"POP", okNone},       {"STORE", okSlot},
    {"PUSHSEP", okKind},     {"PUSHCONST", okCount}, {"PUSHVAR", okSlot},   {"RETURN", okNone},
    {"JUMP", okIndex},       {"JUMPFALSE", okIndex}, {"GOSUB", okIndex},    {"CALLNATIVE", okNone},
    {"ENTERSUB", okSlot},    {"CLS", okNone},        {"PRINT", okCount},    {"INPUT", okPrompted},
    {"DIM", okSlot},         {"TUPLE", okCount},     {"ADD", okNone},       {"SUBTRACT", okNone},
    {"MUL", okNone},         {"DIV", okNone},        {"MOD", okNone},       {"POW", okNone},
    {"NEG", okNone},         {"LINE", okNone},       {"CHAR", okNone},      {"AGET", okNone},
    {"ASET", okSlot},        {"FORSTEP", okSlot},    {"EQ", okNone},        {"NE", okNone},
    {"GT", okNone},          {"GE", okNone},         {"LT", okNone},        {"LE", okNone},
    {"NOT", okNone},         {"AND", okNone},        {"OR", okNone},        {"GOTOLABEL", okLabel},
    {"GOSUBLABEL", okLabel}, {"ELSEJUMP", okNone},   {"BREAKJUMP", okNone}, {"SUBSKIP", okNone},
    {"IFJUMP", okNone},      {"LOOPEXIT", okNone},
};
static_assert(std::size(kOpcodeInfo) == kOpcodeCount, "one entry of kOpcodeInfo per opcode");
static_assert(kOpcodeCount <= (1 << kSizeOpcode), "the opcodes do not fit their field");

inline constexpr TVMInstruction MakeInstruction(TOpcode opcode, int32_t operand)
{
    return (uint64_t{opcode} << kPosOpcode) | (uint64_t{static_cast<uint32_t>(operand)} << kPosOperand);
}
inline constexpr TOpcode OpcodeOf(TVMInstruction word)
{
    return static_cast<TOpcode>((word & kMaskOpcode) >> kPosOpcode);
}
inline constexpr int32_t OperandOf(TVMInstruction word)
{
    return static_cast<int32_t>(static_cast<uint32_t>((word & kMaskOperand) >> kPosOperand));
}

// A compiled script: its instructions and the source line of each.
class TVMProgram
{
public:
    TVMProgram();

    int32_t Count = 0;
    std::vector<TVMInstruction> Words;
    std::vector<int32_t> Lines;

    void Clear() { Count = 0; }
    int32_t GetCount() const { return Count; }
    // Appends an instruction.
    void Emit(TOpcode opcode, int32_t operand, int32_t line);
    // The word at Index; the last word for an index outside the program, and
    // END for an empty program.
    TVMInstruction GetInstruction(int32_t index) const;
    // The source line of the word GetInstruction(Index) gives; 0 for an empty
    // program.
    int32_t GetLine(int32_t index) const;

    // Every GOTOLABEL becomes JUMP and every GOSUBLABEL becomes GOSUB to the
    // address of the label it names.
    void ResolveLabels(const TLabelMapper& labels);
    // From index From on: ELSEJUMP becomes JUMP Target, IFJUMP JUMPFALSE Target.
    void PatchIfJumps(int32_t from, int32_t target);
    // From index From on: BREAKJUMP becomes JUMP Target, LOOPEXIT JUMPFALSE Target.
    void PatchLoopJumps(int32_t from, int32_t target);
    // The last SUBSKIP becomes JUMP to the current end.
    void PatchSubroutineSkip();

private:
    void Patch(int32_t index, TOpcode opcode, int32_t operand);
    // From index From on: Jump becomes JUMP Target, JumpFalse JUMPFALSE Target.
    void PatchPlaceholders(int32_t from, TOpcode jump, TOpcode jumpFalse, int32_t target);
};

// The program as text, one instruction a line: its index, mnemonic and
// operand, slots by their name ("12 PUSHVAR i@count", "13 JUMP 4"), and
// the source line in brackets. For tests and debugging.
std::string ProgramListing(const TVMProgram& program, const TVariableHeap& heap);

} // namespace ov
