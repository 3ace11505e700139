#pragma once

#include <string_view>

namespace ov::platform {

// Whether the file name Name matches the Windows wildcard mask Mask, compared
// without regard to ASCII case. "*" stands for any run of characters and "?"
// for one character, with the old rules for dots that users expect from
// Windows: "*.*" matches every name, also one without a dot; "name.*" also
// matches "name"; "?" never matches a dot and matches nothing at a dot or at
// the end ("img?.*" matches "img1.fit" and "img.fit"); "*." matches names
// without a dot; a "*" before a dot does not run past the last dot of the name.
bool MatchesFileMask(std::string_view name, std::string_view mask);

} // namespace ov::platform
