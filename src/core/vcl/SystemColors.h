#pragma once

#include <cstdint>

namespace ov::vcl {

// A colour packed as $00BBGGRR: red in bits 0-7, green in 8-15, blue in 16-23.
// A value with the top bit set names a system colour instead: $FF000000 plus
// the Windows system-colour number, of which only the low byte counts.
using TColor = uint32_t;

// The Windows system-colour numbers.
inline constexpr int32_t COLOR_SCROLLBAR = 0;
inline constexpr int32_t COLOR_BACKGROUND = 1;
inline constexpr int32_t COLOR_ACTIVECAPTION = 2;
inline constexpr int32_t COLOR_INACTIVECAPTION = 3;
inline constexpr int32_t COLOR_MENU = 4;
inline constexpr int32_t COLOR_WINDOW = 5;
inline constexpr int32_t COLOR_WINDOWFRAME = 6;
inline constexpr int32_t COLOR_MENUTEXT = 7;
inline constexpr int32_t COLOR_WINDOWTEXT = 8;
inline constexpr int32_t COLOR_CAPTIONTEXT = 9;
inline constexpr int32_t COLOR_ACTIVEBORDER = 10;
inline constexpr int32_t COLOR_INACTIVEBORDER = 11;
inline constexpr int32_t COLOR_APPWORKSPACE = 12;
inline constexpr int32_t COLOR_HIGHLIGHT = 13;
inline constexpr int32_t COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int32_t COLOR_BTNFACE = 15;
inline constexpr int32_t COLOR_BTNSHADOW = 16;
inline constexpr int32_t COLOR_GRAYTEXT = 17;
inline constexpr int32_t COLOR_BTNTEXT = 18;
inline constexpr int32_t COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int32_t COLOR_BTNHIGHLIGHT = 20;
inline constexpr int32_t COLOR_3DDKSHADOW = 21;
inline constexpr int32_t COLOR_3DLIGHT = 22;
inline constexpr int32_t COLOR_INFOTEXT = 23;
inline constexpr int32_t COLOR_INFOBK = 24;
inline constexpr int32_t COLOR_HOTLIGHT = 26;
inline constexpr int32_t COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int32_t COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int32_t COLOR_MENUHILIGHT = 29;
inline constexpr int32_t COLOR_MENUBAR = 30;

// Number of entries in the system-colour table (0..30; 25 is unused and black).
inline constexpr int32_t kSystemColorCount = 31;

inline constexpr TColor kSystemColorFlag = 0xFF000000u;

// The system-colour constants, to be resolved with SysColor.
inline constexpr TColor clScrollBar = kSystemColorFlag | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = kSystemColorFlag | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = kSystemColorFlag | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = kSystemColorFlag | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = kSystemColorFlag | COLOR_MENU;
inline constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = kSystemColorFlag | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = kSystemColorFlag | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = kSystemColorFlag | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = kSystemColorFlag | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = kSystemColorFlag | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = kSystemColorFlag | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = kSystemColorFlag | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = kSystemColorFlag | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = kSystemColorFlag | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = kSystemColorFlag | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = kSystemColorFlag | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = kSystemColorFlag | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = kSystemColorFlag | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = kSystemColorFlag | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = kSystemColorFlag | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = kSystemColorFlag | COLOR_INFOBK;
inline constexpr TColor clHotLight = kSystemColorFlag | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = kSystemColorFlag | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = kSystemColorFlag | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = kSystemColorFlag | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = kSystemColorFlag | COLOR_MENUBAR;

// The process-wide system colours. Until the look code sets them they hold the
// light Windows scheme:
//   0 scroll bar $C8C8C8        11 inactive border $FCF7F4   22 3-D light $E3E3E3
//   1 desktop $000000           12 MDI workspace $ABABAB     23 tool-tip text $000000
//   2 active caption $D1B499    13 highlight $D77800         24 tool-tip back $E1FFFF
//   3 inactive caption $DBCDBF  14 highlight text $FFFFFF    25 (unused) $000000
//   4 menu $F0F0F0              15 button face $F0F0F0       26 hot light $CC6600
//   5 window $FFFFFF            16 button shadow $A0A0A0     27 active caption gradient $EAD1B9
//   6 window frame $646464      17 grey text $6D6D6D         28 inactive caption gradient $F2E4D7
//   7 menu text $000000         18 button text $000000       29 menu highlight $FF9933
//   8 window text $000000       19 inactive caption text 0   30 menu bar $F0F0F0
//   9 caption text $000000      20 button highlight $FFFFFF
//  10 active border $B4B4B4     21 3-D dark shadow $696969
// (all in the $BBGGRR layout).

// The colour of a value: a system-colour constant gives the current system
// colour of its low byte (black for numbers without an entry); a plain colour
// comes back unchanged.
TColor SysColor(TColor value);

// Sets one system colour (the top byte of Color is dropped); indices outside
// 0..30 are ignored.
void SetSystemColor(int32_t index, TColor color);

// Puts the light scheme above back into every entry.
void ResetSystemColors();

} // namespace ov::vcl
