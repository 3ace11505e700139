#pragma once

namespace ov {

class TAstroDocument;

// The macro definer as the command layer reaches it (installed through
// vcl::TFormFactory<IFormDefMacro>; made for one use and released).
class IFormDefMacro
{
public:
    virtual ~IFormDefMacro() = default;

    // Edits the eight macro slots modally; Document (may be null) is the
    // image the operations' questions refer to. True when the edits were
    // stored (OK), false when they were discarded.
    virtual bool Execute(TAstroDocument* document) = 0;
};

} // namespace ov
