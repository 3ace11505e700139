#pragma once

#include "vcl/WindowFamily.h"

#include <functional>

namespace ov {

// The mask tools palette as the command layer reaches it: made once, then
// shown and closed (hidden) as the mask edit mode comes and goes. It stores
// itself with SetFormMask while it lives.
class IFormMask
{
public:
    virtual ~IFormMask() = default;

    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    // Enables its Smooth, Invert, Formula and Undo buttons.
    virtual void EnableButtons(bool enabled) = 0;
    // The main menu's mask items click the palette's buttons of their names.
    virtual void ClickSmooth() = 0;
    virtual void ClickFormula() = 0;
    virtual void ClickUndoRedo() = 0;
};

inline IFormMask* FormMask()
{
    return vcl::WindowSlot<IFormMask>();
}
inline void SetFormMask(IFormMask* window)
{
    vcl::WindowSlot<IFormMask>() = window;
}

// Makes the palette (the GUI installs it); null when it cannot be made.
using TMaskToolsFactory = std::function<IFormMask*()>;
void SetMaskToolsFactory(TMaskToolsFactory factory);

// Makes the palette when it does not exist; null when it cannot be made.
IFormMask* CreateMaskTools();
// When the palette exists: its Smooth, Invert, Formula and Undo buttons.
void EnableMaskToolsButtons(bool enabled);

} // namespace ov
