#include "script/TIBasicArray.h"

#include "base/EOrvetica.h"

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
