/*
 * Translates BASIC source into stack-machine code in one recursive descent over the tokens, after
 * passes that collect labels and variables. The statement methods look at the next token, emit
 * code and leave the tokenizer on the first token they did not use. Expression methods call each
 * other from the loosest to the tightest binding operator and emit operands before operators.
 * Jumps whose target is not yet known go out as placeholders: block ends patch those of IF, loops
 * and subroutines, and the label pass at the end fills in GOTO and GOSUB. Errors are thrown as
 * EOrvetica and end the compilation.
 */
#include "script/TBasicCompiler.h"

#include "script/BuiltinRegistry.h"
#include "script/ScriptNames.h"
#include "script/TVariableHeap.h"
#include "vcl/EOrvetica.h"
#include "vcl/Utf8.h"

namespace ov {

namespace {

// Deeper nesting of parentheses, braces, signs and NOTs is refused before
// the compiler's own recursion could exhaust the call stack.
constexpr int32_t kMaxExpressionDepth = 200;

// Counts one level of nesting for as long as it lives, so the counter is also restored when an
// exception unwinds the recursion.
class TDepthGuard
{
public:
    explicit TDepthGuard(int32_t& depth) : depth_(depth)
    {
        if (++depth_ > kMaxExpressionDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back by
            // hand.
            --depth_;
            throw EOrvetica("Expression too complex");
        }
    }
    ~TDepthGuard() { --depth_; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int32_t& depth_;
};

// The opcode is written only when the result is true; callers must not read it otherwise.
bool IsComparison(TTokenKind kind, TOpcode& opcode)
{
    switch (kind) {
    case tkEquals:
        opcode = opEQ;
        return true;
    case tkNotEqual:
        opcode = opNE;
        return true;
    case tkGreater:
        opcode = opGT;
        return true;
    case tkGreaterEqual:
        opcode = opGE;
        return true;
    case tkLess:
        opcode = opLT;
        return true;
    case tkLessEqual:
        opcode = opLE;
        return true;
    default:
        return false;
    }
}

} // namespace

void TBlockStack::Push(TBlockKind kind, int32_t address)
{
    // Items has a fixed size, so the limit is checked before the write.
    if (Count >= kMaxBlocks) throw EOrvetica("Too many nested blocks");
    Items[static_cast<size_t>(Count++)] = {kind, address};
}

TBlock TBlockStack::Pop()
{
    // An empty stack yields a default block instead of an error. Callers test its kind, so a stray
    // ENDIF or NEXT gets its own message.
    return Count == 0 ? TBlock() : Items[static_cast<size_t>(--Count)];
}

TBlock TBlockStack::FindLoop() const
{
    // Searches from the innermost block outwards and skips IF blocks without removing them, so
    // BREAK inside an IF still finds the loop around it.
    for (int32_t i = Count - 1; i >= 0; --i)
        if (Items[static_cast<size_t>(i)].Kind == bkWhile || Items[static_cast<size_t>(i)].Kind == bkFor)
            return Items[static_cast<size_t>(i)];
    return TBlock();
}

void TBasicCompiler::Compile(TVMProgram& program, TVariableHeap& heap, std::string_view source)
{
    // The tokenizer is built on source_, so the converted text is stored in the member first.
    source_ = Utf16FromUtf8(source);
    tokenizer_ = std::make_unique<TBasicTokenizer>(source_);
    labels_ = TLabelMapper();
    blocks_ = TBlockStack();
    program_ = &program;
    heap_ = &heap;
    // A compilation that ended in an exception can leave this flag set, so it is cleared for the
    // new source.
    singleLineIf_ = false;
    depth_ = 0;
    program.Clear();
    heap.Reset();
    // Labels and variables are collected before any code is emitted, which lets a statement refer
    // to a label or subroutine further down.
    labels_.CollectLabels(Tokens());
    heap.CollectVariables(Tokens());
    // Built-in names must be resolved before the statements are compiled, because the parser looks
    // at a slot's tag to tell a call from a variable.
    heap.ResolveFunctions(ResolveBasicFunction);
    CompileStatements();
    program.ResolveLabels(labels_);
}

int32_t TBasicCompiler::CurrentLine() const
{
    // Gives 0 before the first compilation, when there is no tokenizer yet.
    return tokenizer_ ? tokenizer_->NextLine() : 0;
}

int32_t TBasicCompiler::FindVariable(std::u16string_view name, bool allowLocal) const
{
    const TBTState& state = Tokens().State;
    // Inside a subroutine the local name wins over a global one of the same spelling; without a
    // local the search goes on to the global.
    if (allowLocal && state.InSub)
        if (const int32_t local = heap_->IndexOf(LocalVariableName(name, state.SubName)); local != 0)
            return local;
    const int32_t index = heap_->IndexOf(name);
    // Index 0 means not found, so a returned slot is nonzero.
    if (index == 0) Error("COMP: unknown variable: " + Utf8FromUtf16(name));
    return index;
}

void TBasicCompiler::Emit(TOpcode opcode, int32_t operand)
{
    // The instruction is recorded with the line of the next unread token, so emitting before or
    // after Next can change the line it carries.
    program_->Emit(opcode, operand, Tokens().NextLine());
}

void TBasicCompiler::Error(const std::string& message) const
{
    throw EOrvetica(message);
}

void TBasicCompiler::Expected(const char* sign) const
{
    Error(std::string("\" ") + sign + " \" expected");
}

void TBasicCompiler::SyntaxError() const
{
    Error("Syntax error: " + Utf8FromUtf16(Tokens().NextToken.Text));
}

bool TBasicCompiler::AtStatementEnd() const
{
    const TTokenKind kind = Tokens().NextKind();
    // ELSE counts as an end so that PRINT or RETURN in the THEN branch of a one-line IF stops in
    // front of it.
    return kind == tkColon || kind == tkEndOfLine || kind == tkElse || kind == tkEndOfText;
}

// statements := { ":" | EOL | ELSE | END | ENDIF | label | statement } END
void TBasicCompiler::CompileStatements()
{
    TBasicTokenizer& t = Tokens();
    t.Reset();
    t.Next();
    for (;;) {
        // This test must come before the switch, which would treat the line end as a plain
        // separator and leave the IF open. CloseIf consumes the line end.
        if (singleLineIf_ && t.NextKind() == tkEndOfLine) {
            // The end of its line closes a single-line IF.
            singleLineIf_ = false;
            CloseIf();
            continue;
        }
        switch (t.NextKind()) {
        case tkEndOfText:
            // The closing END is emitted even after an explicit one, so a label at the very end of
            // the text has an instruction to point to.
            Emit(opEND);
            if (t.State.InSub) Error("Subroutine not closed");
            if (!blocks_.IsEmpty()) Error("Loop or If-Then not closed");
            return;
        case tkColon:
        case tkEndOfLine:
            t.Next();
            break;
        case tkElse: {
            const TBlock block = blocks_.Pop();
            if (block.Kind != bkIf) Error("ELSE without IF");
            // The false branch must land behind the jump that is about to be emitted. With 20
            // instructions so far, the ELSE jump takes address 20 and the IF jump goes to 21.
            program_->PatchIfJumps(block.Address, Count() + 1);
            // The IF block is replaced by one at the ELSE jump's own address, so the later ENDIF
            // patches that jump and the THEN branch skips the ELSE part.
            blocks_.Push(bkIf, Count());
            Emit(opELSEJUMP);
            t.Next();
            break;
        }
        case tkEnd:
            // END stops the running program, not the compilation: subroutines written after it are
            // still translated.
            Emit(opEND);
            t.Next();
            break;
        case tkEndIf:
            CloseIf();
            break;
        case tkLabel:
            // The label gets the address of the next instruction to be emitted; jumps to it stay
            // label numbers until the whole text is compiled.
            labels_.SetAddress(labels_.IndexOf(t.NextToken.Text), Count());
            t.Next();
            break;
        default:
            CompileStatement();
            break;
        }
    }
}

// ENDIF: the jumps of the innermost IF land here.
void TBasicCompiler::CloseIf()
{
    const TBlock block = blocks_.Pop();
    if (block.Kind != bkIf) Error("ENDIF without IF");
    program_->PatchIfJumps(block.Address, Count());
    // Consumes the ENDIF, or the line end when a single-line IF is being closed.
    Tokens().Next();
}

// statement := BREAK | CLS | CONTINUE | DIM ... | ENDWHILE | ENDSUB | FOR ... | GOSUB label
//            | GOTO label | name ... | IF ... | INPUT ... | NEXT [name] | PRINT ... | RETURN ...
//            | SUB ... | WHILE ...
void TBasicCompiler::CompileStatement()
{
    TBasicTokenizer& t = Tokens();
    // A statement begins a line, or follows ":", ELSE, a label or THEN.
    switch (t.CurrentKind()) {
    case tkEndOfText:
    case tkColon:
    case tkEndOfLine:
    case tkElse:
    case tkLabel:
    case tkThen:
        break;
    default:
        // Catches statements without a separator: in CLS CLS the second one follows a CLS token
        // and is refused.
        SyntaxError();
    }
    switch (t.NextKind()) {
    case tkBreak:
        if (blocks_.FindLoop().Kind == bkNone) Error("BREAK/EXIT without a loop");
        // The loop's end is not known yet, so the jump has no target until NEXT or ENDWHILE
        // patches it.
        Emit(opBREAKJUMP);
        t.Next();
        break;
    case tkCls:
        Emit(opCLS);
        t.Next();
        break;
    case tkContinue: {
        const TBlock loop = blocks_.FindLoop();
        if (loop.Kind == bkNone) Error("CONTINUE without a loop");
        // The target lies behind and is already known: the start of the condition for WHILE, the
        // step and test for FOR.
        Emit(opJUMP, loop.Address);
        t.Next();
        break;
    }
    case tkDim:
        CompileDim();
        break;
    case tkEndWhile: {
        const TBlock block = blocks_.Pop();
        if (block.Kind != bkWhile) Error("ENDWHILE without WHILE");
        // Exits must land behind the jump back emitted next. If ENDWHILE is reached at address 12,
        // that jump takes 12 and the exits go to 13.
        program_->PatchLoopJumps(block.Address, Count() + 1);
        Emit(opJUMP, block.Address);
        t.Next();
        break;
    }
    case tkEndSub:
        if (!t.State.InSub) Error("End of subroutine without subroutine");
        Emit(opRETURN);
        // Patched after the RETURN is emitted, so that code running past the subroutine continues
        // behind its last instruction.
        program_->PatchSubroutineSkip();
        t.Next();
        break;
    case tkFor: {
        // The block is pushed only after the header is compiled, because its address is that of
        // the step and test at the header's end, not of the initial assignments.
        const int32_t address = CompileFor();
        blocks_.Push(bkFor, address);
        break;
    }
    case tkGosub:
        CompileGoto(opGOSUBLABEL);
        break;
    case tkGoto:
        CompileGoto(opGOTOLABEL);
        break;
    case tkIdentifier:
        CompileAssignment();
        break;
    case tkIf:
        blocks_.Push(bkIf, Count());
        CompileIf();
        break;
    case tkInput:
        CompileInput();
        break;
    case tkNext: {
        const TBlock block = blocks_.Pop();
        if (block.Kind != bkFor) Error("NEXT without FOR");
        program_->PatchLoopJumps(block.Address, Count() + 1);
        Emit(opJUMP, block.Address);
        t.Next();
        // A name after NEXT is only read over; the block stack alone decides which FOR is closed.
        if (t.NextKind() == tkIdentifier) t.Next();
        break;
    }
    case tkPrint:
        CompilePrint();
        break;
    case tkReturn:
        CompileReturn();
        break;
    case tkSub:
        CompileSubroutineHeader();
        break;
    case tkWhile:
        // Pushed before the condition is compiled, so each jump back evaluates the condition
        // again.
        blocks_.Push(bkWhile, Count());
        CompileWhile();
        break;
    default:
        SyntaxError();
    }
}

// assignment := function [ "(" args ")" ] | subroutine [ "(" args ")" ]
//             | name [ "(" index ")" ] "=" expression | name "," name "=" expression
void TBasicCompiler::CompileAssignment()
{
    TBasicTokenizer& t = Tokens();
    const std::u16string_view name = t.NextToken.Text;
    const int32_t slot = FindVariable(name, true);
    const TVarTag tag = heap_->GetItem(slot).Tag;
    if (tag == vtFunction || tag == vtSubroutine) {
        // The function value or subroutine marker goes on the stack before the arguments, the
        // order both call methods rely on.
        Emit(opPUSHVAR, slot);
        t.Next();
        if (tag == vtFunction)
            CompileNativeCall(true);
        else
            CompileUserCall(name, true);
        return;
    }
    t.Next();
    // A dotted name is not taken for an array, so its "(" fails the "=" test below and is reported
    // as an unknown function.
    const bool element = t.NextKind() == tkLeftParen && name.find(u'.') == std::u16string::npos;
    if (element) CompileIndex();
    std::u16string_view reported = name;
    int32_t second = -1;
    // The lookahead confirms a name after the comma before anything is consumed. From here on
    // errors report the second name.
    if (t.NextKind() == tkComma && t.LookaheadKind() == tkIdentifier) {
        if (element) Error("Tuple does not support arrays");
        t.Next();
        reported = t.NextToken.Text;
        second = FindVariable(reported, true);
        t.Next();
    }
    if (t.NextKind() != tkEquals) Error("Unknown function: " + Utf8FromUtf16(reported));
    t.Next();
    CompileExpression();
    // For an element the index was compiled first, so it lies below the value when opASET runs.
    Emit(element ? opASET : opSTORE, slot);
    if (second >= 0) {
        // The second name takes the second result of the function called.
        Emit(opPUSHVAR, TVariableHeap::kResultSlot2);
        Emit(opSTORE, second);
    }
}

// dim := DIM name "(" expression ")" | DIM name "=" expression
void TBasicCompiler::CompileDim()
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    if (t.NextKind() != tkIdentifier) Error("Variable expected after DIM");
    // Only the lookahead is examined, so the name is still the next token, as CompileAssignment
    // expects.
    if (t.LookaheadKind() == tkEquals) {
        CompileAssignment();
        return;
    }
    if (t.LookaheadKind() != tkLeftParen) Expected("(");
    const int32_t slot = FindVariable(t.NextToken.Text, true);
    t.Next();
    // As a factor, the size is read together with both of its parentheses.
    CompileFactor();
    Emit(opDIM, slot);
}

// goto := (GOTO | GOSUB | CALL | THEN) (number | name)
void TBasicCompiler::CompileGoto(TOpcode placeholder)
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    if (t.NextKind() != tkNumber && t.NextKind() != tkIdentifier) Error("GOTO/GOSUB: Label expected");
    // Numbers and names are both looked up by their text, so a line number is just another label.
    const int32_t label = labels_.IndexOf(t.NextToken.Text);
    if (label < 0) Error("Unknown label: " + Utf8FromUtf16(t.NextToken.Text));
    // The operand is a label index, not an address. ResolveLabels handles it after all statements
    // are compiled, which makes forward jumps possible.
    Emit(placeholder, label);
    t.Next();
}

// if := IF expression THEN ( EOL | number | statement... )
void TBasicCompiler::CompileIf()
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    CompileExpression();
    if (t.NextKind() != tkThen) Error("THEN expected after IF");
    Emit(opIFJUMP);
    // Anything after THEN on its line makes the IF end with the line.
    if (t.LookaheadKind() != tkEndOfLine) singleLineIf_ = true;
    // THEN is still the next token here, which lets CompileGoto step over it just as it does over
    // GOTO. Otherwise Next makes it the current token, which CompileStatement accepts in front of
    // a statement.
    if (t.LookaheadKind() == tkNumber)
        CompileGoto(opGOTOLABEL);
    else
        t.Next();
}

// input := INPUT name | INPUT (string | name) "," name
void TBasicCompiler::CompileInput()
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    const bool literal = t.NextKind() == tkString;
    if (!literal && t.NextKind() != tkIdentifier) Error("INPUT syntax");
    // Literals have heap slots of their own, found under a name built from their text, so a prompt
    // can be a literal or a variable.
    int32_t slot = literal ? heap_->IndexOf(StringLiteralName(t.NextToken.Text, nameBuffer_))
                           : FindVariable(t.NextToken.Text, true);
    // With a prompt, two instructions are emitted. A prompt in slot 7 gives the operand -8; being
    // negative, it cannot be confused with a target slot.
    if (t.LookaheadKind() == tkComma) {
        t.Next();
        t.Next();
        if (t.NextKind() != tkIdentifier) Error("INPUT syntax");
        // The complement marks the prompt; the target follows.
        Emit(opINPUT, ~slot);
        slot = FindVariable(t.NextToken.Text, true);
    } else if (literal) {
        Error("INPUT syntax");
    }
    Emit(opINPUT, slot);
    t.Next();
}

// print := PRINT [ expression { [ "," | ";" ] expression } [ "," | ";" ] ]
void TBasicCompiler::CompilePrint()
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    int32_t items = 0;
    // Starting as if after a separator refuses a leading comma or semicolon as well as two in a
    // row.
    bool afterSeparator = true;
    while (!AtStatementEnd()) {
        const TTokenKind kind = t.NextKind();
        if (kind == tkComma || kind == tkSemicolon) {
            if (afterSeparator) Error("Print syntax");
            Emit(opPUSHSEP, kind);
            t.Next();
            afterSeparator = true;
        } else {
            CompileExpression();
            afterSeparator = false;
        }
        // Separators count as items because each pushes an entry of its own: PRINT a; b emits
        // opPRINT with 3.
        ++items;
    }
    Emit(opPRINT, items);
}

// return := RETURN [ expression [ "," expression ] ]
void TBasicCompiler::CompileReturn()
{
    TBasicTokenizer& t = Tokens();
    t.Next();
    if (!AtStatementEnd()) {
        CompileExpression();
        if (t.NextKind() == tkComma) {
            t.Next();
            CompileExpression();
            // The second value lies on top of the stack, so it has to be stored before the first.
            Emit(opSTORE, TVariableHeap::kResultSlot2);
        }
        Emit(opSTORE, TVariableHeap::kResultSlot1);
    }
    // A bare RETURN comes straight here and writes neither result slot.
    Emit(opRETURN);
}

// while := WHILE expression EOL
void TBasicCompiler::CompileWhile()
{
    Tokens().Next();
    CompileExpression();
    // Leaves the loop when the condition fails; ENDWHILE fills in the target.
    Emit(opLOOPEXIT);
    Tokens().Next();
}

// for := FOR name "=" expression TO expression [ STEP expression ]
// The limit and the step are evaluated once; the variable starts one step
// early, and the loop address adds the step and tests before every pass.
int32_t TBasicCompiler::CompileFor()
{
    TBasicTokenizer& t = Tokens();
    // The loop's number in the source names its hidden limit and step variables, so nested loops
    // do not share them. It is read before the tokenizer moves on.
    const int32_t ordinal = t.State.ForCount;
    t.Next();
    if (t.NextKind() != tkIdentifier) Error("Variable expected after FOR");
    const int32_t variable = FindVariable(t.NextToken.Text, true);
    t.Next();
    if (t.NextKind() != tkEquals) Expected("=");
    t.Next();
    CompileExpression();
    Emit(opSTORE, variable);
    if (t.NextKind() != tkTo) Error("TO expected after FOR");
    t.Next();
    CompileExpression();
    const int32_t limit = heap_->IndexOf(ForLimitName(ordinal, nameBuffer_));
    if (limit == 0) Error("COMP: unknown TO variable: " + Utf8FromUtf16(nameBuffer_));
    Emit(opSTORE, limit);
    const int32_t step = heap_->IndexOf(ForStepName(ordinal, nameBuffer_));
    if (step == 0) Error("COMP: unknown STEP variable: " + Utf8FromUtf16(nameBuffer_));
    if (t.NextKind() == tkStep) {
        t.Next();
        CompileExpression();
    } else {
        // Without STEP a literal 1 is pushed, so the code after this point is the same for both
        // forms.
        Emit(opPUSHCONST, 1);
    }
    Emit(opSTORE, step);
    // In FOR i = 1 TO 3 the variable is set to 1 and then lowered to 0; the first step brings it
    // back to 1, and the step to 4 ends the loop.
    Emit(opPUSHVAR, variable);
    Emit(opPUSHVAR, step);
    Emit(opSUBTRACT);
    Emit(opSTORE, variable);
    // Taken after the subtraction, so NEXT and CONTINUE return to the step and test without
    // lowering the variable again.
    const int32_t address = Count();
    Emit(opPUSHVAR, limit);
    Emit(opPUSHVAR, step);
    Emit(opFORSTEP, variable);
    Emit(opLOOPEXIT);
    return address;
}

// header := (SUB | FUNCTION) name [ "(" [ name { "," name } [","] ] ")" ]
void TBasicCompiler::CompileSubroutineHeader()
{
    TBasicTokenizer& t = Tokens();
    if (t.State.InSub) Error("Subroutine inside subroutine");
    if (!blocks_.IsEmpty()) Error("Subroutine inside block");
    // Code that runs into the subroutine from above jumps over its body; ENDSUB fills in the
    // target.
    Emit(opSUBSKIP);
    t.Next();
    if (t.NextKind() != tkIdentifier) Error("Invalid name for subroutine");
    const std::u16string name(t.NextToken.Text);
    // The address is taken after the skip instruction, so calls enter at opENTERSUB. The "@"
    // prefix keeps subroutine names apart from ordinary labels.
    labels_.SetAddress(labels_.IndexOf(u"@" + name), Count());
    const int32_t slot = heap_->IndexOf(name);
    if (t.LookaheadKind() == tkLeftParen) {
        t.Next();
        t.Next();
        // Parameter names are only checked for their form here and produce no code of their own.
        while (t.NextKind() == tkIdentifier) {
            t.Next();
            if (t.NextKind() != tkComma) break;
            t.Next();
        }
        if (t.NextKind() != tkRightParen) Error("Subroutine parameters syntax error");
    }
    Emit(opENTERSUB, slot);
    t.Next();
}

// expression := and { OR and }
void TBasicCompiler::CompileExpression()
{
    // Both operands of OR and AND are always evaluated; no jump skips the right-hand side, so a
    // function called there runs in either case.
    CompileAndLevel();
    while (Tokens().NextKind() == tkOr) {
        Tokens().Next();
        CompileAndLevel();
        Emit(opOR);
    }
}

// and := relation { AND relation }
void TBasicCompiler::CompileAndLevel()
{
    CompileRelation();
    while (Tokens().NextKind() == tkAnd) {
        Tokens().Next();
        CompileRelation();
        Emit(opAND);
    }
}

// relation := NOT relation | sum [ ("=" | "<>" | ">" | ">=" | "<" | "<=") sum ]
void TBasicCompiler::CompileRelation()
{
    TBasicTokenizer& t = Tokens();
    if (t.NextKind() == tkNot) {
        // NOT calls itself without passing through CompileFactor, so it needs its own guard.
        const TDepthGuard guard(depth_);
        t.Next();
        // The operand is a whole relation, so NOT a = b negates the comparison rather than a.
        CompileRelation();
        Emit(opNOT);
        return;
    }
    CompileSum();
    TOpcode comparison;
    // At most one comparison is read; a second one is left to the caller, so a < b < c does not
    // chain.
    if (IsComparison(t.NextKind(), comparison)) {
        t.Next();
        CompileSum();
        Emit(comparison);
    }
}

// sum := product { ("+" | "-") product }
void TBasicCompiler::CompileSum()
{
    CompileProduct();
    for (;;) {
        const TTokenKind kind = Tokens().NextKind();
        if (kind != tkPlus && kind != tkMinus) return;
        Tokens().Next();
        CompileProduct();
        // Emitting the operator right after its right operand groups from the left: 10 - 3 - 2
        // gives 5.
        Emit(kind == tkPlus ? opADD : opSUBTRACT);
    }
}

// product := power { ("*" | "/" | MOD) power }
void TBasicCompiler::CompileProduct()
{
    CompilePower();
    for (;;) {
        const TTokenKind kind = Tokens().NextKind();
        if (kind != tkTimes && kind != tkDivide && kind != tkMod) return;
        Tokens().Next();
        CompilePower();
        // These three share one level and group from the left as well, so 12 / 3 * 2 gives 8.
        Emit(kind == tkTimes ? opMUL : kind == tkDivide ? opDIV : opMOD);
    }
}

// power := factor [ "^" factor ]
void TBasicCompiler::CompilePower()
{
    CompileFactor();
    // The sign belongs to the factor and so binds tighter than the power: -2 ^ 2 gives 4, and 2 ^
    // -1 is accepted. Only one "^" is read, so a longer chain needs parentheses.
    if (Tokens().NextKind() == tkPower) {
        Tokens().Next();
        CompileFactor();
        Emit(opPOW);
    }
}

// factor := "-" factor | "(" expression ")" | "{" args "}"
//         | (literal | name) [ call ] [ "{" expression "}" ] [ "[" expression "]" ] [ "(" expression ")" ]
void TBasicCompiler::CompileFactor()
{
    TBasicTokenizer& t = Tokens();
    // Parentheses, braces, signs and nested arguments all recurse through this method, so one
    // guard here bounds them together.
    const TDepthGuard guard(depth_);
    int32_t slot = 0;
    switch (t.NextKind()) {
    case tkMinus:
        t.Next();
        CompileFactor();
        Emit(opNEG);
        return;
    case tkLeftParen:
        t.Next();
        CompileExpression();
        if (t.NextKind() != tkRightParen) Expected(")");
        t.Next();
        return;
    case tkLeftBrace: {
        t.Next();
        const int32_t count = CompileArgumentList();
        if (t.NextKind() != tkRightBrace) Expected("}");
        t.Next();
        // The count tells opTUPLE how many values to take: {1, 2, 3} pushes three and emits 3.
        Emit(opTUPLE, count);
        return;
    }
    case tkFalse:
    case tkTrue:
        // Literals are not created here; the lookup uses the same name builders as the other
        // literals and finds slots collected before compilation.
        slot = heap_->IndexOf(BooleanLiteralName(t.NextKind() == tkTrue));
        break;
    case tkNumber:
        slot = heap_->IndexOf(NumberLiteralName(t.NextToken.Text, nameBuffer_));
        break;
    case tkString:
        slot = heap_->IndexOf(StringLiteralName(t.NextToken.Text, nameBuffer_));
        break;
    case tkIdentifier:
        slot = FindVariable(t.NextToken.Text, true);
        break;
    case tkUnclosedString:
        // Error throws, so control does not run on into the default case.
        Error("String not closed");
    default:
        Error("Value expected: ");
    }
    // Taken before Next moves on, because the call and the error message below still need it.
    const std::u16string_view name = t.NextToken.Text;
    Emit(opPUSHVAR, slot);
    t.Next();
    const TVarTag tag = heap_->GetItem(slot).Tag;
    if (tag == vtFunction) {
        // Returns at once, so a call's result cannot be followed directly by a line, character or
        // index suffix.
        CompileNativeCall(false);
        return;
    }
    if (tag == vtSubroutine) {
        CompileUserCall(name, false);
        return;
    }
    // The suffixes are tried once each in a fixed order, so text{2}[3] is the third character
    // expression applied to the selected line, while the reverse order is not accepted.
    if (t.NextKind() == tkLeftBrace) {
        // Line n of a text.
        t.Next();
        CompileExpression();
        if (t.NextKind() != tkRightBrace) Expected("}");
        Emit(opLINE);
        t.Next();
    }
    if (t.NextKind() == tkLeftBracket) {
        // Character n of a text.
        t.Next();
        CompileExpression();
        if (t.NextKind() != tkRightBracket) Expected("]");
        Emit(opCHAR);
        t.Next();
    }
    if (t.NextKind() == tkLeftParen) {
        // A dotted name that is no built-in is an unknown function.
        if (name.find(u'.') != std::u16string::npos) Error("Unknown function " + Utf8FromUtf16(name));
        // The variable was pushed earlier, so the index ends up above it for opAGET.
        CompileIndex();
        Emit(opAGET);
    }
}

// index := "(" expression ")"
void TBasicCompiler::CompileIndex()
{
    Tokens().Next();
    CompileExpression();
    if (Tokens().NextKind() != tkRightParen) Error("Function or Array syntax error");
    Tokens().Next();
}

// args := [ expression { "," expression } ]   (none when ")" follows at once)
int32_t TBasicCompiler::CompileArgumentList()
{
    // Only ")" ends an empty list, so empty braces go on to the expression and fail there.
    if (Tokens().NextKind() == tkRightParen) return 0;
    int32_t count = 0;
    for (;;) {
        CompileExpression();
        ++count;
        if (Tokens().NextKind() != tkComma) return count;
        Tokens().Next();
    }
}

// callargs := [ "(" args ")" ]
void TBasicCompiler::CompileCallArguments()
{
    TBasicTokenizer& t = Tokens();
    if (t.NextKind() != tkLeftParen) return;
    t.Next();
    // The count is dropped: neither call instruction carries one.
    CompileArgumentList();
    if (t.NextKind() != tkRightParen) Expected(")");
    t.Next();
}

// call := callargs   after the function value
void TBasicCompiler::CompileNativeCall(bool statement)
{
    CompileCallArguments();
    Emit(opCALLNATIVE);
    // A statement has no use for the result, so it is popped to keep the stack balanced.
    if (statement) Emit(opPOP);
}

// usercall := callargs   after the subroutine marker
void TBasicCompiler::CompileUserCall(std::u16string_view name, bool statement)
{
    const TBTState& state = Tokens().State;
    // A subroutine's locals are heap slots found by variable and subroutine name, not fresh ones
    // for each call, so a call to itself is refused.
    if (state.InSub && SameTextAscii(name, state.SubName))
        Error("Recursive subroutine: " + Utf8FromUtf16(name));
    CompileCallArguments();
    // The operand is a label index here too, so a subroutine can be called above its definition.
    Emit(opGOSUBLABEL, labels_.IndexOf(u"@" + std::u16string(name)));
    // The marker under the arguments goes; an expression takes the result.
    Emit(opPOP);
    // The result does not come back on the stack: RETURN stores it in a fixed slot, from which it
    // is pushed here.
    if (!statement) Emit(opPUSHVAR, TVariableHeap::kResultSlot1);
}

} // namespace ov
