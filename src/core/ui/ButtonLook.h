#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

// The look of the program's drawn buttons: the Windows version they imitate
// and the colour tests that choose between the light and the dark faces.
// Process-wide, GUI thread only.

// The look build: 0 detects the running system at the next GetLookBuild;
// the main window's style menu sets 5000 (Windows 7 look), 15000 (Windows
// 10 look), 25000 (Windows 11 look) or 0.
void SetLookBuild(int32_t build);
// The look build, detecting it once when it is 0: the system's build number,
// or 24000 when that is below 10240 (a system that cannot tell, or Windows 7
// and 8, gets the Windows 11 look unless 5000 is set).
int32_t GetLookBuild();
// Look build below 10240.
bool IsWin7Look();
// Look build 10240 .. 21999.
bool IsWin10Look();

// The modern style changes one border of the Windows 7 look; off at start,
// switched on by the main window while it is created.
void SetButtonsModernStyle(bool on);
bool ButtonsModernStyle();

// Linear from A at the smaller of the positions P1 and P2 to B at the larger,
// A before and B after them; with P1 = P2, B from that position on and A
// before it.
double RampValue(int32_t p1, int32_t p2, int32_t p, double a, double b);

// The face painters of the drawn push buttons.
enum class TFaceLook : uint8_t
{
    Win7,  // square, strong gradient, highlight lines
    Win10, // square, flat, inner lines
    Win11, // rounded, light
    Dark   // rounded, for dark button faces
};

// The painter of the current look: Dark when the system button face is dark
// (IsDarkColorOrSys), else the one of the look build.
TFaceLook CurrentFaceLook();

} // namespace ov
