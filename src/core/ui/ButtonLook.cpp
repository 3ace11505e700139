#include "ui/ButtonLook.h"

#include "base/Colors.h"
#include "platform/SystemVersion.h"

#include <algorithm>

namespace ov {

namespace {

int32_t lookBuild = 0;
bool buttonsModernStyle = false;

constexpr int32_t kWin10Build = 10240;
constexpr int32_t kWin11Build = 22000;
// What an undetected or older system is drawn as.
constexpr int32_t kFallbackBuild = 24000;

} // namespace

void SetLookBuild(int32_t build)
{
    lookBuild = build;
}

int32_t GetLookBuild()
{
    if (lookBuild == 0) {
        const int32_t detected = platform::WindowsBuildNumber();
        lookBuild = detected < kWin10Build ? kFallbackBuild : detected;
    }
    return lookBuild;
}

bool IsWin7Look()
{
    return GetLookBuild() < kWin10Build;
}

bool IsWin10Look()
{
    const int32_t build = GetLookBuild();
    return build >= kWin10Build && build < kWin11Build;
}

void SetButtonsModernStyle(bool on)
{
    buttonsModernStyle = on;
}

bool ButtonsModernStyle()
{
    return buttonsModernStyle;
}

double RampValue(int32_t p1, int32_t p2, int32_t p, double a, double b)
{
    const int32_t lo = std::min(p1, p2);
    const int32_t hi = std::max(p1, p2);
    if (p < lo) return a;
    if (p >= hi) return b;
    return a + (b - a) * (p - lo) / (hi - lo);
}

TFaceLook CurrentFaceLook()
{
    if (IsDarkColorOrSys(vcl::clBtnFace)) return TFaceLook::Dark;
    if (IsWin7Look()) return TFaceLook::Win7;
    if (IsWin10Look()) return TFaceLook::Win10;
    return TFaceLook::Win11;
}

} // namespace ov
