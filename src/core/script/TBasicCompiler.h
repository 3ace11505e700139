#pragma once

#include "script/TBasicTokenizer.h"
#include "script/TLabelMapper.h"
#include "script/TVMProgram.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

class TVariableHeap;

enum TBlockKind : uint8_t
{
    bkNone = 0,
    bkIf = 1,
    bkWhile = 2,
    bkFor = 3,
};

// An open IF, WHILE or FOR. Address: the first instruction of the condition
// of an IF (after an ELSE: the ELSE jump) or a WHILE; of a FOR the
// instruction that reloads the limit, where NEXT and CONTINUE jump.
struct TBlock
{
    TBlockKind Kind = bkNone;
    int32_t Address = 0;
};

class TBlockStack
{
public:
    static constexpr int32_t kMaxBlocks = 20;

    int32_t Count = 0;
    std::array<TBlock, kMaxBlocks> Items;

    // "Too many nested blocks" when kMaxBlocks are open.
    void Push(TBlockKind kind, int32_t address);
    // The innermost block, removed; kind bkNone when none is open.
    TBlock Pop();
    // The innermost WHILE or FOR, left open; kind bkNone when none.
    TBlock FindLoop() const;
    bool IsEmpty() const { return Count == 0; }
};

// Translates a script into the instructions of a TVMProgram and the slots of
// a TVariableHeap in one pass, after a label pre-pass and a variable
// pre-pass. There is no syntax tree: statements emit as they are read;
// forward jumps are placeholders patched when their target is known, label
// jumps after the last statement. The first error ends the compilation with
// an EOrvetica holding the message alone; CurrentLine then names its line.
//
//   TBasicCompiler compiler;
//   try { compiler.Compile(program, heap, text); }
//   catch (const EOrvetica& e) { ... e.what() ... compiler.CurrentLine() ... }
class TBasicCompiler
{
public:
    // Source is UTF-8. Program and heap are reset first; after an error they
    // hold a partial result that must not run.
    void Compile(TVMProgram& program, TVariableHeap& heap, std::string_view source);
    // The line of the token being examined.
    int32_t CurrentLine() const;
    // Name + "@" + the current subroutine when inside one, AllowLocal is set
    // and that local exists; else Name's slot; "COMP: unknown variable: " +
    // Name when there is none.
    int32_t FindVariable(std::u16string_view name, bool allowLocal) const;

private:
    TBasicTokenizer& Tokens() const { return *tokenizer_; }
    void Emit(TOpcode opcode, int32_t operand = 0);
    [[noreturn]] void Error(const std::string& message) const;
    [[noreturn]] void Expected(const char* sign) const;
    [[noreturn]] void SyntaxError() const;

    void CompileStatements();
    void CompileStatement();
    void CloseIf();
    void CompileAssignment();
    void CompileDim();
    void CompileGoto(TOpcode placeholder);
    void CompileIf();
    void CompileInput();
    void CompilePrint();
    void CompileReturn();
    void CompileWhile();
    int32_t CompileFor();
    void CompileSubroutineHeader();

    void CompileExpression();
    void CompileAndLevel();
    void CompileRelation();
    void CompileSum();
    void CompileProduct();
    void CompilePower();
    void CompileFactor();
    void CompileIndex();
    int32_t CompileArgumentList();
    void CompileCallArguments();
    void CompileNativeCall(bool statement);
    void CompileUserCall(std::u16string_view name, bool statement);
    bool AtStatementEnd() const;
    int32_t Count() const { return program_->Count; }

    std::u16string source_;
    std::unique_ptr<TBasicTokenizer> tokenizer_;
    TLabelMapper labels_;
    TBlockStack blocks_;
    TVMProgram* program_ = nullptr;
    TVariableHeap* heap_ = nullptr;
    // Room for the hidden names of literals, kept from one to the next.
    std::u16string nameBuffer_;
    bool singleLineIf_ = false;
    int32_t depth_ = 0;
};

} // namespace ov
