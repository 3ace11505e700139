#pragma once

#include <cstdint>

namespace ov {

// The commands on one image document: open, save, undo, clipboard, geometry,
// formats, profiles and reports. A null document argument means the active
// document.
class TOVMasterImage
{
public:
    // The clipboard owner recorded at the program's last copy; a paste
    // compares it with the clipboard's owner to tell its own copy from a
    // foreign picture. -1: none.
    intptr_t ClipboardOwner = -1;
};

} // namespace ov
