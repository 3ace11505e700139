/*
 * Keeps the installed factory for the mask tools palette, calls it only while no palette is
 * registered, and drops button state changes when there is no palette to take them.
 */
#include "tools/IFormMask.h"

#include <utility>

namespace ov {

namespace {

TMaskToolsFactory& MaskToolsFactory()
{
    static TMaskToolsFactory factory;
    return factory;
}

} // namespace

void SetMaskToolsFactory(TMaskToolsFactory factory)
{
    MaskToolsFactory() = std::move(factory);
}

IFormMask* CreateMaskTools()
{
    if (IFormMask* palette = FormMask()) return palette;
    return MaskToolsFactory() ? MaskToolsFactory()() : nullptr;
}

void EnableMaskToolsButtons(bool enabled)
{
    if (IFormMask* palette = FormMask()) palette->EnableButtons(enabled);
}

} // namespace ov
