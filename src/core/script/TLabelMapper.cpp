/*
 * Keeps the table that ties label and subroutine names to instruction addresses: CollectLabels
 * enters the names, and SetAddress then fills in each address once, by index.
 */
#include "script/TLabelMapper.h"

#include "script/ScriptNames.h"
#include "script/TBasicTokenizer.h"
#include "vcl/EOrvetica.h"
#include "vcl/Utf8.h"

namespace ov {

int32_t TLabelMapper::AddLabel(std::u16string_view name)
{
    // The limit is tested first, so with 1000 entries held even a duplicate reports "Too many
    // labels".
    if (Count() >= kMaxLabels) throw EOrvetica("Too many labels");
    if (IndexOf(name) >= 0) {
        const bool subroutine = !name.empty() && name.front() == u'@';
        throw EOrvetica((subroutine ? "Duplicated subroutine: " : "Duplicated label: ") +
                        Utf8FromUtf16(name));
    }
    Items.push_back({std::u16string(name), -1});
    return Count() - 1;
}

int32_t TLabelMapper::IndexOf(std::u16string_view name) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (SameTextAscii(Items[static_cast<size_t>(i)].Name, name)) return i;
    return -1;
}

void TLabelMapper::SetAddress(int32_t index, int32_t address)
{
    if (index < 0 || index >= Count()) throw EOrvetica("LabelMapper SetAddress");
    int32_t& target = Items[static_cast<size_t>(index)].Address;
    // Since -1 marks an open entry, storing -1 would leave the label undefined and still settable.
    if (target != -1) throw EOrvetica("Address is defined yet");
    target = address;
}

int32_t TLabelMapper::GetAddress(int32_t index) const
{
    if (index < 0 || index >= Count()) throw EOrvetica("LabelMapper GetAddress");
    return Items[static_cast<size_t>(index)].Address;
}

void TLabelMapper::CollectLabels(TBasicTokenizer& tokenizer)
{
    Items.clear();
    tokenizer.Reset();
    // The loop looks one token ahead: while SUB is current, its name is next. A SUB that ends the
    // text adds nothing, and the tokenizer is left at the end.
    for (tokenizer.Next(); tokenizer.NextKind() != tkEndOfText; tokenizer.Next()) {
        if (tokenizer.NextKind() == tkLabel)
            AddLabel(tokenizer.NextToken.Text);
        else if (tokenizer.CurrentKind() == tkSub)
            AddLabel(u"@" + std::u16string(tokenizer.NextToken.Text));
    }
}

} // namespace ov
