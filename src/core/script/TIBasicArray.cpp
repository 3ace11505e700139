#include "script/TIBasicArray.h"

#include "vcl/EOrvetica.h"

#include <string>

namespace ov {

void ScriptAddRef(TIBasicArray* array)
{
    ++array->Refs;
}

void ScriptRelease(TIBasicArray* array)
{
    if (--array->Refs != 0) return;
    // Freeing an array releases the arrays in its elements, which may hold
    // arrays in turn: a chain a million deep would overflow the call stack if
    // each freed the next. The first release frees the whole chain in a loop;
    // releases reached from it only add to the list.
    thread_local std::vector<TIBasicArray*>* draining = nullptr;
    if (draining) {
        draining->push_back(array);
        return;
    }
    std::vector<TIBasicArray*> pending{array};
    draining = &pending;
    while (!pending.empty()) {
        TIBasicArray* next = pending.back();
        pending.pop_back();
        delete next;
    }
    draining = nullptr;
}

namespace {

struct TLiveArrays
{
    TIBasicArray* First = nullptr;
    size_t Count = 0;
    size_t AfterLastCollection = 0;
};

thread_local TLiveArrays gLive;

// Below this many arrays a run never stops to collect.
constexpr size_t kCollectionFloor = 1024;

} // namespace

TIBasicArray::TIBasicArray() : nextLive_(gLive.First)
{
    if (gLive.First) gLive.First->prevLive_ = this;
    gLive.First = this;
    ++gLive.Count;
}

TIBasicArray::~TIBasicArray()
{
    if (prevLive_)
        prevLive_->nextLive_ = nextLive_;
    else
        gLive.First = nextLive_;
    if (nextLive_) nextLive_->prevLive_ = prevLive_;
    --gLive.Count;
}

size_t LiveBasicArrays()
{
    return gLive.Count;
}

void CollectBasicArrayCycles()
{
    // Trial deletion: the references that arrays hold to arrays are taken off
    // each count (also the ones in elements of another kind, which still hold
    // their array); what keeps a count above zero is held from outside, and
    // so is everything it reaches. The rest can only be reached from itself.
    std::vector<TIBasicArray*> pending;
    for (TIBasicArray* a = gLive.First; a; a = a->nextLive_) {
        a->gcRefs_ = a->Refs;
        a->reachable_ = false;
    }
    for (TIBasicArray* a = gLive.First; a; a = a->nextLive_)
        for (const TVariable& element : a->Elements)
            if (element.Arr) --element.Arr->gcRefs_;
    for (TIBasicArray* a = gLive.First; a; a = a->nextLive_)
        if (a->gcRefs_ > 0 && !a->reachable_) {
            a->reachable_ = true;
            pending.push_back(a);
            while (!pending.empty()) {
                TIBasicArray* held = pending.back();
                pending.pop_back();
                for (const TVariable& element : held->Elements)
                    if (element.Arr && !element.Arr->reachable_) {
                        element.Arr->reachable_ = true;
                        pending.push_back(element.Arr.get());
                    }
            }
        }
    // The garbage is held while its elements go, then let go of.
    std::vector<IBasicArray> garbage;
    for (TIBasicArray* a = gLive.First; a; a = a->nextLive_)
        if (!a->reachable_) garbage.emplace_back(a);
    for (const IBasicArray& a : garbage)
        a->Elements.clear();
    garbage.clear();
    gLive.AfterLastCollection = gLive.Count;
}

void CollectBasicArrayCyclesIfGrown()
{
    if (gLive.Count > kCollectionFloor && gLive.Count > 2 * gLive.AfterLastCollection)
        CollectBasicArrayCycles();
}

IBasicArray NewBasicArray()
{
    return IBasicArray(new TIBasicArray);
}

void TIBasicArray::SetSize(int32_t count, int32_t owner)
{
    if (count < 0) throw EOrvetica("Negative array size");
    Owner = owner;
    const size_t length = count > kMaxArrayElements ? 0 : static_cast<size_t>(count);
    const size_t old = Elements.size();
    Elements.resize(length);
    for (size_t i = old; i < length; ++i)
        Elements[i].Tag = vtUndefined;
}

TVariable* TIBasicArray::Item(int32_t index)
{
    if (index < 0 || index >= Count())
        throw EOrvetica("Array index out of bounds: (" + std::to_string(int64_t{index} + 1) + ")");
    return &Elements[static_cast<size_t>(index)];
}

std::u16string TIBasicArray::AsText() const
{
    std::u16string text = u"{ ";
    for (const TVariable& element : Elements) {
        if (!AppendScalarText(text, element)) text += element.Tag == vtArray ? u"{}" : u"?";
        text += u' ';
        CheckScriptTextLength(text.size());
    }
    text += u'}';
    return text;
}

void TIBasicArray::Assign(const TIBasicArray& source)
{
    Elements = source.Elements;
}

} // namespace ov
