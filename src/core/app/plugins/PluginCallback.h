#pragma once

#include <cstdint>
#include <functional>

namespace ov {

class IMainChild;
class TAImage;
class TAstroDocument;
struct TStarFieldSettings;

// The host side of the image plug-in interface: the one function through
// which a plug-in acts on the program while one of its exports runs, on the
// GUI thread. Its address goes to every plug-in's pi_initialize.
//
// Command: only the low 8 bits count (0..44); P1..P3 are signed integers or
// addresses, by command. The result starts as 1; a failing command shows the
// ordinary "ERROR" box and answers 0, so no exception ever unwinds into the
// plug-in's code.
//
//   int32_t width = 0, height = 0;
//   callback(1, window, int64_t(&width), int64_t(&height));   // image size
int64_t PluginCallback(int64_t command, int64_t p1, int64_t p2, int64_t p3);

// The type of PluginCallback as a plug-in receives it.
using TPluginCallback = int64_t (*)(int64_t command, int64_t p1, int64_t p2, int64_t p3);

// The version of the interface that command 17 answers.
constexpr int64_t PluginInterfaceVersion = 906;

// The value that stands for an image window in every export and command: the
// window's address, 0 for none.
int64_t PluginWindowValue(IMainChild* window);
// The live image window that Value stands for; null for 0, for a value that
// is no open image window and for a window that is closing (a plug-in may
// keep the value of a window that was closed since).
IMainChild* PluginWindowOfValue(int64_t value);
// The native handle handed to the exports beside a window; 0 for none.
int64_t PluginWindowHandle(IMainChild* window);

// The zoom index of the next window command 14 makes (-8..7, else 0).
int32_t NewWindowZoom();
void SetNewWindowZoom(int32_t zoom);

// The star-field search command 28 runs (FindStarField; tests record it).
using TPluginStarFieldSearch = std::function<bool(TAImage& image, TAstroDocument* document,
                                                  const TStarFieldSettings& settings, float& score)>;
TPluginStarFieldSearch& PluginStarFieldSearch();

// Clears the text slots and the zoom of the next new window, and puts the
// star-field search back (tests).
void ResetPluginCallback();

} // namespace ov
