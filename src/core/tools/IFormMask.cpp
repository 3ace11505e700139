#include "tools/IFormMask.h"

#include <utility>

namespace ov {

namespace {

TMaskToolsFactory& Factory()
{
    static TMaskToolsFactory factory;
    return factory;
}

} // namespace

void SetMaskToolsFactory(TMaskToolsFactory factory)
{
    Factory() = std::move(factory);
}

IFormMask* CreateMaskTools()
{
    if (IFormMask* palette = FormMask()) return palette;
    return Factory() ? Factory()() : nullptr;
}

void EnableMaskToolsButtons(bool enabled)
{
    if (IFormMask* palette = FormMask()) palette->EnableButtons(enabled);
}

} // namespace ov
