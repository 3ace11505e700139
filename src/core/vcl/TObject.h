#pragma once

namespace ov::vcl {

// What a list entry may carry besides its text (a file's record, a glyph, a
// marker): any object of a class derived from this one, told apart with
// dynamic_cast. The entry only points at it; whoever made it frees it.
class TObject
{
public:
    virtual ~TObject() = default;
};

} // namespace ov::vcl
