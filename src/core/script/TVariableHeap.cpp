/*
 * Stores the named values of a script in index-addressed slots and finds them by name through a
 * hash table. Slots, names and same-name links are parallel arrays under one index, and a slot
 * keeps its index for as long as the heap is not reset. Names that differ only in letter case
 * share one chain in slot order, on which both exact and case-blind lookup rest. The pre-pass over
 * the tokens fills the heap; names still undefined afterwards can then be resolved to built-in
 * functions.
 */
#include "script/TVariableHeap.h"

#include "script/ScriptNames.h"
#include "script/TBasicTokenizer.h"
#include "script/TIBasicArray.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

namespace ov {

namespace {
constexpr size_t kInitialSlots = 100;
// FindChain, EraseChain and GrowChains use size - 1 as a bit mask, which covers the table only for
// a power of two; doubling keeps it one.
constexpr size_t kInitialChains = 4096; // a power of two
} // namespace

// The table must have its entries before the first Append, which probes it. The order of the three
// appends gives the null slot index 0 and the result slots 1 and 2, as the constants in the header
// expect.
void TVariableHeap::Reset()
{
    Items.clear();
    Items.resize(kInitialSlots);
    names_.clear();
    chains_.assign(kInitialChains, TNameChain());
    chainCount_ = 0;
    nextSameName_.clear();
    Count = 0;
    Append(kNullSlotName, vtNone);
    Append(FunctionResultName(1), vtUndefined);
    Append(FunctionResultName(2), vtUndefined);
}

// The reference points into Items and is lost when a later append makes the vector grow, so hold
// the index across appends.
TVariable& TVariableHeap::GetItem(int32_t index)
{
    return index >= 1 && index < Count ? Items[static_cast<size_t>(index)] : Items[0];
}

const std::u16string& TVariableHeap::Name(int32_t index) const
{
    return names_[static_cast<size_t>(index >= 1 && index < Count ? index : 0)];
}

// Names equal under SameTextAscii must hash alike, or FindChain would miss their common chain;
// hence the folding to lower case before each step.
uint32_t TVariableHeap::HashName(std::u16string_view name)
{
    // FNV-1a over the lower-case units, its bits mixed for the table's mask.
    uint32_t hash = 2166136261u;
    for (const char16_t c : name) {
        hash ^= AsciiLower(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    return hash;
}

// The search ends because the table is at most half full, so each probe run meets an empty entry.
// Comparing the full hash first spares most text comparisons.
size_t TVariableHeap::FindChain(std::u16string_view name, uint32_t hash) const
{
    const size_t mask = chains_.size() - 1;
    for (size_t entry = hash & mask;; entry = (entry + 1) & mask) {
        const TNameChain& chain = chains_[entry];
        if (chain.First < 0) return entry;
        if (chain.Hash != hash) continue;
        // The first slot mostly has the name as written.
        const std::u16string& first = names_[static_cast<size_t>(chain.First)];
        if (first == name || SameTextAscii(first, name)) return entry;
    }
}

void TVariableHeap::EraseChain(size_t entry)
{
    // Later entries of the same probe run move back into the hole, so that
    // no search stops short of them.
    const size_t mask = chains_.size() - 1;
    size_t hole = entry;
    for (size_t next = (entry + 1) & mask; chains_[next].First >= 0; next = (next + 1) & mask) {
        const size_t home = chains_[next].Hash & mask;
        // An entry may fill the hole only if its home is not after the hole. With the hole at 5
        // and next at 6, home 5 gives 1 >= 1 and moves, while home 6 gives 0 >= 1 and stays. The
        // mask keeps the distances right across the table's end.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            chains_[hole] = chains_[next];
            hole = next;
        }
    }
    chains_[hole] = TNameChain();
    --chainCount_;
}

// Chains are placed by their stored hash without comparing names, since they are already distinct.
// They hold slot indexes, so the links between slots stay as they are, but references into chains_
// are lost.
void TVariableHeap::GrowChains()
{
    std::vector<TNameChain> old(chains_.size() * 2);
    old.swap(chains_);
    const size_t mask = chains_.size() - 1;
    for (const TNameChain& chain : old) {
        if (chain.First < 0) continue;
        size_t entry = chain.Hash & mask;
        while (chains_[entry].First >= 0)
            entry = (entry + 1) & mask;
        chains_[entry] = chain;
    }
}

// With slot 5 "Count" and slot 9 "COUNT", looking up "COUNT" gives 9 and "count", matching neither
// exactly, gives the last, 9. A match on slot 0 reads as not found.
int32_t TVariableHeap::IndexOf(std::u16string_view name) const
{
    const TNameChain& chain = chains_[FindChain(name, HashName(name))];
    if (chain.First < 0) return 0;
    for (int32_t index = chain.First; index >= 0; index = nextSameName_[static_cast<size_t>(index)])
        if (names_[static_cast<size_t>(index)] == name) return index;
    return chain.Last;
}

bool TVariableHeap::Exists(std::u16string_view name) const
{
    const int32_t index = IndexOf(name);
    // The second comparison is needed because IndexOf falls back to a name in another letter case.
    return index != 0 && names_[static_cast<size_t>(index)] == name;
}

bool TVariableHeap::ExistsText(std::u16string_view name) const
{
    return chains_[FindChain(name, HashName(name))].First >= 0;
}

// Room is made before the limit is tested, and a throw leaves Count and the names unchanged. At
// Count 99 with 100 slots, Items grows to 202.
void TVariableHeap::Grow()
{
    if (static_cast<size_t>(Count) + 1 >= Items.size()) Items.resize(static_cast<size_t>(Count) * 2 + 4);
    if (Count >= kMaxSlots) throw EOrvetica("Too many variables");
}

TVariable& TVariableHeap::Append(std::u16string_view name, TVarTag tag)
{
    Grow();
    const int32_t index = Count++;
    TVariable& slot = Items[static_cast<size_t>(index)];
    ClearVariable(slot);
    slot.Tag = tag;
    names_.emplace_back(name);
    nextSameName_.push_back(-1);
    // Link reads the slot's name and may write its link, so both entries must have been pushed
    // before.
    Link(index);
    return slot;
}

// Keeps the chain in ascending slot order, which IndexOf needs for its first exact and last
// case-blind match. The slot's own link must be -1 on entry, as Append and Unlink leave it.
void TVariableHeap::Link(int32_t index)
{
    const std::u16string_view name = names_[static_cast<size_t>(index)];
    const uint32_t hash = HashName(name);
    TNameChain& chain = chains_[FindChain(name, hash)];
    if (chain.First < 0) {
        chain = {hash, index, index};
        // Growing invalidates the chain reference, so nothing may use it after this. The first
        // table of 4096 entries doubles at the 2049th chain.
        if (++chainCount_ * 2 > chains_.size()) GrowChains();
        return;
    }
    // Slots are mostly linked in order, at the end; a renamed one finds its place.
    if (index > chain.Last) {
        nextSameName_[static_cast<size_t>(chain.Last)] = index;
        chain.Last = index;
        return;
    }
    if (index < chain.First) {
        nextSameName_[static_cast<size_t>(index)] = chain.First;
        chain.First = index;
        return;
    }
    // Here the index lies strictly between First and Last, so the walk stops at a larger index
    // before it could reach the -1 at the end.
    int32_t before = chain.First;
    while (nextSameName_[static_cast<size_t>(before)] < index)
        before = nextSameName_[static_cast<size_t>(before)];
    nextSameName_[static_cast<size_t>(index)] = nextSameName_[static_cast<size_t>(before)];
    nextSameName_[static_cast<size_t>(before)] = index;
}

// The slot must be linked under the name it has now, since that name leads to the chain; the walk
// to its predecessor has no other stop.
void TVariableHeap::Unlink(int32_t index)
{
    const std::u16string_view name = names_[static_cast<size_t>(index)];
    const size_t entry = FindChain(name, HashName(name));
    TNameChain& chain = chains_[entry];
    const int32_t after = nextSameName_[static_cast<size_t>(index)];
    nextSameName_[static_cast<size_t>(index)] = -1;
    if (chain.First == index) {
        if (after < 0)
            EraseChain(entry);
        else
            chain.First = after;
        return;
    }
    int32_t before = chain.First;
    while (nextSameName_[static_cast<size_t>(before)] != index)
        before = nextSameName_[static_cast<size_t>(before)];
    nextSameName_[static_cast<size_t>(before)] = after;
    if (chain.Last == index) chain.Last = before;
}

void TVariableHeap::Rename(int32_t index, std::u16string_view name)
{
    // The old name must still be in place for Unlink, and the new one for Link. The slot keeps its
    // index and value.
    Unlink(index);
    names_[static_cast<size_t>(index)] = name;
    Link(index);
}

// Probes once and uses the entry for both the test and the insertion, which holds because nothing
// in between changes chains_. Grow comes first, so a full heap throws even when the name is
// already there.
TVariable* TVariableHeap::AppendNewName(std::u16string_view name, TVarTag tag)
{
    Grow();
    const uint32_t hash = HashName(name);
    const size_t entry = FindChain(name, hash);
    if (chains_[entry].First >= 0) return nullptr;
    const int32_t index = Count++;
    TVariable& slot = Items[static_cast<size_t>(index)];
    ClearVariable(slot);
    slot.Tag = tag;
    names_.emplace_back(name);
    nextSameName_.push_back(-1);
    chains_[entry] = {hash, index, index};
    if (++chainCount_ * 2 > chains_.size()) GrowChains();
    return &slot;
}

void TVariableHeap::AddNumber(std::u16string_view name, double value)
{
    if (TVariable* slot = AppendNewName(name, vtNumber)) slot->Value = value;
}

void TVariableHeap::AddBoolean(std::u16string_view name, bool flag)
{
    if (TVariable* slot = AppendNewName(name, vtBoolean)) slot->Value = flag ? 1.0 : 0.0;
}

void TVariableHeap::AddVariable(std::u16string_view name)
{
    AppendNewName(name, vtUndefined);
}

void TVariableHeap::AddString(std::u16string_view name, std::u16string_view text)
{
    Grow();
    // Append rather than AppendNewName, so "Yes" and "YES" get separate slots on one chain.
    if (!Exists(name)) Append(name, vtString).Str = TScriptText(text);
}

void TVariableHeap::AddSubroutine(std::u16string_view name, int32_t parameterCount)
{
    // A call ahead of the definition may already have made a variable slot of this name. IndexOf
    // also finds it in another letter case; renaming instead of removing it keeps all later
    // indexes in place.
    if (const int32_t earlier = IndexOf(name); earlier != 0) Rename(earlier, kDeletedName);
    Append(name, vtSubroutine).Value = parameterCount;
}

// Looks at NextToken with the token before it (CurrentKind) and, for SUB, the one after it. The
// state is held by reference and so follows each Next. In a header with parameters x and y, their
// slots come first and the closing parenthesis then appends the subroutine with Value 2.
void TVariableHeap::CollectVariables(TBasicTokenizer& tokenizer)
{
    const TBTState& state = tokenizer.State;
    int32_t parameters = 0;
    std::u16string buffer;
    tokenizer.Reset();
    for (tokenizer.Next(); tokenizer.NextKind() != tkEndOfText; tokenizer.Next()) {
        const TBasicToken& token = tokenizer.NextToken;
        switch (token.Kind) {
        case tkFalse:
        case tkTrue:
            AddBoolean(BooleanLiteralName(token.Kind == tkTrue), token.Kind == tkTrue);
            break;
        case tkFor:
            AddVariable(ForLimitName(state.ForCount, buffer));
            // The step starts at 1; a slot that already has this name is left unchanged.
            AddNumber(ForStepName(state.ForCount, buffer), 1);
            break;
        case tkNumber:
            AddNumber(NumberLiteralName(token.Text, buffer), TextToNumber(token.Text));
            break;
        case tkString:
            AddString(StringLiteralName(token.Text, buffer), token.Text);
            break;
        case tkRightParen:
            if (state.InHeader) AddSubroutine(state.SubName, parameters);
            break;
        case tkIdentifier:
            if (tokenizer.CurrentKind() == tkSub) {
                // The subroutine's own name; its slot follows its parameters.
                parameters = 0;
                if (tokenizer.LookaheadKind() != tkLeftParen) AddSubroutine(token.Text, 0);
            } else if (!state.InSub) {
                AddVariable(token.Text);
            } else {
                // Parameters, FOR and DIM variables are local to the whole
                // subroutine; every other name is the global one.
                const std::u16string local = LocalVariableName(token.Text, state.SubName);
                // A local already known needs no second slot, and a repeated parameter name is not
                // counted twice.
                if (ExistsText(local)) break;
                if (state.InHeader || tokenizer.CurrentKind() == tkFor || tokenizer.CurrentKind() == tkDim) {
                    AddVariable(local);
                    if (state.InHeader) ++parameters;
                } else {
                    AddVariable(token.Text);
                }
            }
            break;
        default:
            break;
        }
    }
}

void TVariableHeap::ResolveFunctions(TFunctionResolver resolver)
{
    for (int32_t i = 0; i < Count; ++i) {
        TVariable& slot = Items[static_cast<size_t>(i)];
        if (slot.Tag != vtUndefined) continue;
        // Hidden names (the FOR limits) are never a built-in's.
        const std::u16string& name = names_[static_cast<size_t>(i)];
        // The empty test comes first because front() on an empty string is undefined.
        if (!name.empty() && name.front() == u'.') continue;
        if (const TBuiltinFunction* routine = resolver(name)) {
            slot.Tag = vtFunction;
            slot.Routine = routine;
        }
    }
}

// The lookup falls back to another letter case, as IndexOf does. An undefined variable or a
// function gives an empty text with found still true, so the flag and not the text tells a missing
// name.
std::string VariableValueText(const TVariableHeap& heap, std::string_view name, bool& found)
{
    const int32_t index = heap.IndexOf(Utf16FromUtf8(name));
    found = index != 0;
    if (!found) return {};
    const TVariable& slot = heap.Items[static_cast<size_t>(index)];
    switch (slot.Tag) {
    case vtNumber:
        return vcl::Format("%.6f", {slot.Value});
    case vtBoolean:
        return slot.IsTrue() ? "True" : "False";
    case vtString:
        return slot.Str.Utf8();
    case vtArray:
        return Utf8FromUtf16(slot.Arr->AsText());
    default:
        return {};
    }
}

} // namespace ov
