#pragma once

#include <cstdint>
#include <functional>

namespace ov {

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
