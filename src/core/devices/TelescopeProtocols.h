#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace ov {

class TACamera;
class TTelescopeClientLink;
class TTelescope;

// What a mount driver may need when it is made: the camera objects whose
// relays the camera-relay drivers drive, and the remote-control link through
// which the interprocess driver finds its client.
struct TTelescopeDriverContext
{
    TACamera* Camera = nullptr;
    TACamera* Guider = nullptr;
    TTelescopeClientLink* Link = nullptr;
};

using TTelescopeCreator = std::function<std::unique_ptr<TTelescope>(const TTelescopeDriverContext&)>;

// One item of a protocol list: its text and how its driver is made (empty:
// no driver for that item here).
struct TTelescopeProtocol
{
    std::string_view Text;
    TTelescopeCreator Create;
};

// The telescope window's "GOTO" list (20 items) and "autoguide" list (16),
// by item index. The rows of drivers built elsewhere get their creators
// from the units that build them.
std::array<TTelescopeProtocol, 20>& MainProtocols();
std::array<TTelescopeProtocol, 16>& GuideProtocols();

// The driver of item Index, null for an item without one or out of range.
std::unique_ptr<TTelescope> CreateMainDriver(int32_t index, const TTelescopeDriverContext& context);
std::unique_ptr<TTelescope> CreateGuideDriver(int32_t index, const TTelescopeDriverContext& context);

// The main item of "Custom relay box", which has no driver; the guide item
// that shares the main driver, and the guide simulator item that shares the
// main simulator.
inline constexpr int32_t MainProtocolCustomRelay = 15;
inline constexpr int32_t MainProtocolSimulator = 2;
inline constexpr int32_t GuideProtocolSameAsMain = 0;
inline constexpr int32_t GuideProtocolSimulator = 3;

} // namespace ov
