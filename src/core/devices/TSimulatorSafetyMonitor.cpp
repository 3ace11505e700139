/*
 * Works out the safety state from the keys held at the moment of each query.
 */
#include "devices/TSimulatorSafetyMonitor.h"

#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

namespace ov {

bool TSimulatorSafetyMonitor::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    return true;
}

int32_t TSimulatorSafetyMonitor::IsSafe()
{
    vcl::IUiServices& ui = vcl::UiServices();
    // Either key missing gives safe, so Alt counts only on top of both.
    if (!ui.IsKeyDown(vcl::VK_CONTROL) || !ui.IsKeyDown(vcl::VK_SHIFT)) return SafetySafe;
    return ui.IsKeyDown(vcl::VK_MENU) ? SafetyUnknown : SafetyNotSafe;
}

} // namespace ov
