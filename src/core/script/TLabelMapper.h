#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TBasicTokenizer;

struct TLabelItem
{
    std::u16string Name;
    int32_t Address = -1; // instruction index; -1 until defined
};

// The labels of a script: line labels under their text, subroutines under
// "@" + their name. Names match ignoring letter case.
class TLabelMapper
{
public:
    static constexpr int32_t kMaxLabels = 1000;

    std::vector<TLabelItem> Items;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Appends Name with address -1 and returns its index. "Too many labels"
    // when kMaxLabels are held; "Duplicated subroutine: " + Name for a
    // known name beginning with "@", else "Duplicated label: " + Name.
    int32_t AddLabel(std::u16string_view name);
    // The first entry equal to Name ignoring letter case; -1 when none.
    int32_t IndexOf(std::u16string_view name) const;
    // "LabelMapper SetAddress" for an index outside the table, "Address is
    // defined yet" when the label has its address already.
    void SetAddress(int32_t index, int32_t address);
    // "LabelMapper GetAddress" for an index outside the table.
    int32_t GetAddress(int32_t index) const;

    // The label pre-pass over the whole text: the table is emptied, then every
    // label token and every name after SUB/FUNCTION ("@" + name) is added.
    void CollectLabels(TBasicTokenizer& tokenizer);
};

} // namespace ov
