#include "script/TVariableHeap.h"

#include "base/EOrvetica.h"
#include "base/Utf8.h"
#include "script/ScriptNames.h"
#include "script/TBasicTokenizer.h"
#include "script/TIBasicArray.h"
#include "vcl/Format.h"

namespace ov {

namespace {
constexpr size_t kInitialSlots = 100;
}

void TVariableHeap::Reset()
{
    Items.clear();
    Items.resize(kInitialSlots);
    names_.clear();
    byName_.clear();
    nextSameName_.clear();
    Count = 0;
    Append(kNullSlotName, vtNone);
    Append(FunctionResultName(1), vtUndefined);
    Append(FunctionResultName(2), vtUndefined);
}

TVariable& TVariableHeap::GetItem(int32_t index)
{
    return index >= 1 && index < Count ? Items[static_cast<size_t>(index)] : Items[0];
}

const std::u16string& TVariableHeap::Name(int32_t index) const
{
    return names_[static_cast<size_t>(index >= 1 && index < Count ? index : 0)];
}

std::u16string_view TVariableHeap::Lowered(std::u16string_view name) const
{
    lowered_.assign(name);
    for (char16_t& c : lowered_)
        c = AsciiLower(c);
    return lowered_;
}

int32_t TVariableHeap::IndexOf(std::u16string_view name) const
{
    const auto it = byName_.find(Lowered(name));
    if (it == byName_.end()) return 0;
    for (int32_t index = it->second.First; index >= 0; index = nextSameName_[static_cast<size_t>(index)])
        if (names_[static_cast<size_t>(index)] == name) return index;
    return it->second.Last;
}

bool TVariableHeap::Exists(std::u16string_view name) const
{
    const int32_t index = IndexOf(name);
    return index != 0 && names_[static_cast<size_t>(index)] == name;
}

bool TVariableHeap::ExistsText(std::u16string_view name) const
{
    return byName_.find(Lowered(name)) != byName_.end();
}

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
    Link(index);
    return slot;
}

void TVariableHeap::Link(int32_t index)
{
    const auto [it, first] = byName_.try_emplace(std::u16string(Lowered(names_[static_cast<size_t>(index)])),
                                                 TNameChain{index, index});
    if (first) return;
    TNameChain& chain = it->second;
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
    int32_t before = chain.First;
    while (nextSameName_[static_cast<size_t>(before)] < index)
        before = nextSameName_[static_cast<size_t>(before)];
    nextSameName_[static_cast<size_t>(index)] = nextSameName_[static_cast<size_t>(before)];
    nextSameName_[static_cast<size_t>(before)] = index;
}

void TVariableHeap::Unlink(int32_t index)
{
    const auto it = byName_.find(Lowered(names_[static_cast<size_t>(index)]));
    TNameChain& chain = it->second;
    const int32_t after = nextSameName_[static_cast<size_t>(index)];
    nextSameName_[static_cast<size_t>(index)] = -1;
    if (chain.First == index) {
        if (after < 0)
            byName_.erase(it);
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
    Unlink(index);
    names_[static_cast<size_t>(index)] = name;
    Link(index);
}

void TVariableHeap::AddNumber(std::u16string_view name, double value)
{
    Grow();
    if (!ExistsText(name)) Append(name, vtNumber).Value = value;
}

void TVariableHeap::AddBoolean(std::u16string_view name, bool flag)
{
    Grow();
    if (!ExistsText(name)) Append(name, vtBoolean).Value = flag ? 1.0 : 0.0;
}

void TVariableHeap::AddVariable(std::u16string_view name)
{
    Grow();
    if (!ExistsText(name)) Append(name, vtUndefined);
}

void TVariableHeap::AddString(std::u16string_view name, std::u16string_view text)
{
    Grow();
    if (!Exists(name)) Append(name, vtString).Str = TScriptText(text);
}

void TVariableHeap::AddSubroutine(std::u16string_view name, int32_t parameterCount)
{
    if (const int32_t earlier = IndexOf(name); earlier != 0) Rename(earlier, kDeletedName);
    Append(name, vtSubroutine).Value = parameterCount;
}

void TVariableHeap::CollectVariables(TBasicTokenizer& tokenizer)
{
    const TBTState& state = tokenizer.State;
    int32_t parameters = 0;
    tokenizer.Reset();
    for (tokenizer.Next(); tokenizer.NextKind() != tkEndOfText; tokenizer.Next()) {
        const TBasicToken& token = tokenizer.NextToken;
        switch (token.Kind) {
        case tkFalse:
        case tkTrue:
            AddBoolean(BooleanLiteralName(token.Kind == tkTrue), token.Kind == tkTrue);
            break;
        case tkFor:
            AddVariable(ForLimitName(state.ForCount));
            AddNumber(ForStepName(state.ForCount), 1);
            break;
        case tkNumber:
            AddNumber(NumberLiteralName(token.Text), TextToNumber(token.Text));
            break;
        case tkString:
            AddString(StringLiteralName(token.Text), token.Text);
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
        if (const TBuiltinFunction* routine = resolver(names_[static_cast<size_t>(i)])) {
            slot.Tag = vtFunction;
            slot.Routine = routine;
        }
    }
}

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
