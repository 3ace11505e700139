#include "app/mainwindow/MenuAccelerators.h"

#include <array>

namespace ov {

namespace {

// Bytes of a multi-byte character never take the mark: "&" inside a
// character would break the text.
bool AcceleratorByteUsable(unsigned char c, const std::array<bool, 256>& used)
{
    return c >= 33 && c < 0x80 && !used[c];
}

unsigned char AcceleratorLowerAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

void AssignOne(std::string& caption, std::array<bool, 256>& used)
{
    if (caption.find('&') != std::string::npos || caption.size() <= 1) return;
    size_t pick = caption.size();
    for (size_t i = 0; i < caption.size() && pick == caption.size(); ++i)
        if (AcceleratorByteUsable(AcceleratorLowerAscii(static_cast<unsigned char>(caption[i])), used))
            pick = i;
    // All taken: the last character, which then serves two items.
    for (size_t i = caption.size(); i > 0 && pick == caption.size(); --i)
        if (AcceleratorByteUsable(static_cast<unsigned char>(caption[i - 1]), {})) pick = i - 1;
    if (pick == caption.size()) return;
    used[AcceleratorLowerAscii(static_cast<unsigned char>(caption[pick]))] = true;
    caption.insert(pick, 1, '&');
}

} // namespace

void AssignMenuAccelerators(std::vector<TAcceleratorNode>& level)
{
    std::array<bool, 256> used{};
    for (size_t c = 0; c < 33; ++c)
        used[c] = true;
    for (TAcceleratorNode& node : level) {
        AssignOne(node.Caption, used);
        if (!node.SkipItems) AssignMenuAccelerators(node.Items);
    }
}

} // namespace ov
