#include "ui/ListHelpers.h"

#include "base/Utf8.h"

namespace ov {

namespace {
constexpr std::string_view kSeparatorMark = "_._o_._";
constexpr size_t kSeparatorMaxLength = 10;
} // namespace

bool IsListSeparator(std::string_view text)
{
    return text.starts_with(kSeparatorMark) && Utf8Length(text) <= kSeparatorMaxLength;
}

} // namespace ov
