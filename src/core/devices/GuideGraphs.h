#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

class TImg32;
struct TGuideHistory;

// Where the guide graphs write their labels: the window's canvas over the
// surface, in screen coordinates (y downward, the text's top-left corner),
// colours as pixel values $00RRGGBB. Without one the graphs have no labels.
class IGuideGraphText
{
public:
    virtual ~IGuideGraphText() = default;
    virtual void TextOut(int32_t x, int32_t y, std::string_view text, uint32_t color) = 0;
};

// The graphs are laid out in screen coordinates (y downward, as the window
// shows them) and drawn into the surface, whose row 0 is the bottom row.

// The scatter graph of the guide errors: RA across, Dec down, tolerance
// bands and rectangle, unit squares, every sample as a 3 x 3 marker with the
// newest highlighted (orange within both tolerances, blue outside).
void DrawGuideErrors(const TGuideHistory& history, TImg32& surface, double raTolerance, double decTolerance,
                     IGuideGraphText* text);
// The scale of one time graph (RA or Dec), then its bars.
void DrawGuideScale(const TGuideHistory& history, TImg32& surface, double tolerance, bool ra,
                    int32_t graphZoom, IGuideGraphText* text);
// The bars of one time graph, newest on the left; errors beyond 1 pixel are
// drawn at half size past it.
void DrawGuideTimeGraph(const TGuideHistory& history, TImg32& surface, bool ra, int32_t graphZoom);

// The pixel offset from the graph's centre of an error of V pixels: a
// multiple of 4.
int32_t GuideScatterOffset(double v, int32_t width, int32_t height, double scale);

} // namespace ov
