#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

// The facade of a focuser as the script window's timer asks it. The
// observatory devices register the first focuser with SetFirstGlobalFocuser
// while it exists; until then there is none and no focuser wait ends by
// polling.
class TGlobalFocuser
{
public:
    virtual ~TGlobalFocuser() = default;
    // The focuser still moves (false when it is not connected).
    virtual bool IsMoving() const = 0;
};

inline TGlobalFocuser* FirstGlobalFocuser()
{
    return vcl::WindowSlot<TGlobalFocuser>();
}
inline void SetFirstGlobalFocuser(TGlobalFocuser* focuser)
{
    vcl::WindowSlot<TGlobalFocuser>() = focuser;
}

} // namespace ov
