#pragma once

#include <string>

namespace ov {

// A save dialog asks before replacing the file the user chose; a save that
// then writes another name (the chosen type's extension put in place of the
// typed one) asks again for that name, so that no file is replaced unasked.
// True when Written may be written: it is the name Chosen, no file of that
// name exists, or the user agrees to replace it (a Yes/No box, through the
// installed UiServices).
bool MayReplace(const std::string& chosen, const std::string& written);

} // namespace ov
