#pragma once

#include <string_view>

namespace ov {

// Tests on the entries of the program's file lists.

// A session separator entry: shorter than 11 characters and beginning
// "_._o_._" (the rest is the session's number).
bool IsListSeparator(std::string_view text);

} // namespace ov
