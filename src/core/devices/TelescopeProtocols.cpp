/*
 * Maps an item index of the "GOTO" or "autoguide" list to a newly made telescope driver. Both
 * lists are static arrays whose rows pair a text with a creator, and the two public create
 * functions pass their list to CreateFrom, which checks the row and calls its creator with the
 * caller's context. The arrays are handed out by mutable reference, so a creator assigned to a row
 * decides what later calls for that index make. The caller owns the driver it gets.
 */
#include "devices/TelescopeProtocols.h"

#include "devices/RelayBoxDrivers.h"
#include "devices/TAscomTE.h"
#include "devices/TCgeTE.h"
#include "devices/TDriverCCDTE.h"
#include "devices/TGotoTE.h"
#include "devices/TMessageTE.h"
#include "devices/TSXAdOpTE.h"
#include "devices/TSharedTE.h"
#include "devices/TShoestringTE.h"
#include "devices/TSimuAdOpTE.h"
#include "devices/TSimulatorTE.h"

namespace ov {

namespace {

// For drivers that need nothing from the context: T must be default-constructible and convertible
// to TTelescope through its pointer.
template <class T> TTelescopeCreator Creator()
{
    return
        [](const TTelescopeDriverContext&) -> std::unique_ptr<TTelescope> { return std::make_unique<T>(); };
}

template <size_t N>
std::unique_ptr<TTelescope> CreateFrom(std::array<TTelescopeProtocol, N>& list, int32_t index,
                                       const TTelescopeDriverContext& context)
{
    // The range tests come first so that the row is read only for a valid index. An empty creator
    // must be caught too, because calling an empty std::function throws: main item 15 is in range
    // but yields null as long as its row stays empty.
    if (index < 0 || static_cast<size_t>(index) >= N || !list[static_cast<size_t>(index)].Create)
        return nullptr;
    return list[static_cast<size_t>(index)].Create(context);
}

TTelescopeCreator CameraRelayCreator()
{
    // The camera is read from the context at each call, not captured, so one row serves whatever
    // camera the caller passes, including a null one.
    return [](const TTelescopeDriverContext& c) -> std::unique_ptr<TTelescope> {
        return std::make_unique<TDriverCCDTE>(c.Camera);
    };
}

TTelescopeCreator GuiderRelayCreator()
{
    return [](const TTelescopeDriverContext& c) -> std::unique_ptr<TTelescope> {
        return std::make_unique<TDriverGUDTE>(c.Guider);
    };
}

TTelescopeCreator InterprocessCreator()
{
    return [](const TTelescopeDriverContext& c) -> std::unique_ptr<TTelescope> {
        return std::make_unique<TMessageTE>(c.Link);
    };
}

} // namespace

std::array<TTelescopeProtocol, 20>& MainProtocols()
{
    // Row order is the item index, counted from 0: MainProtocolSimulator (2) and
    // MainProtocolCustomRelay (15) point into it, so a row inserted above them shifts both.
    static std::array<TTelescopeProtocol, 20> list = {{
        {"Camera 1 relays", CameraRelayCreator()},
        {"Camera 2 relays", GuiderRelayCreator()},
        {"SIMULATOR", Creator<TSimulatorTE>()},
        {"GOTO-LX200 compatible", Creator<TLx200TE>()},
        {"GOTO-LX200GPS", Creator<TLx200GpsTE>()},
        {"GOTO-ETX compatible", Creator<TEtxTE>()},
        {"ASCOM Driver", Creator<TAscomTE>()},
        {"Celestron CGE/Nexstar", Creator<TCgeTE>()},
        {"Starlight-Xpress Relay box, ST4 mode", Creator<TStarlightTE>()},
        {"Cookbook Relay box 300 baud", Creator<TCb300TE>()},
        {"Cookbook Relay box 9600 baud", Creator<TCb9600TE>()},
        {"VSSI direct cable", Creator<TVssiTE>()},
        {"LX200 Shared port with SkyMap PRO", Creator<TSharedTE>()},
        {"Interprocess communication", InterprocessCreator()},
        {"MTS-3", Creator<TMtsTE>()},
        {"Custom relay box", {}},
        {"Verb relay box", Creator<TVerbTE>()},
        {"Starlight-Xpress Active Optics", Creator<TSXAdOpTE>()},
        {"Shoestring GP USB", Creator<TShoestringUsbTE>()},
        {"Shoestring GP parallel port", Creator<TShoestringParTE>()},
    }};
    return list;
}

std::array<TTelescopeProtocol, 16>& GuideProtocols()
{
    // Indexes differ from the main list: "Camera 1 relays" is 0 there and 1 here. Row 0 has no
    // creator, so the caller gets null for GuideProtocolSameAsMain and must use the main driver
    // itself.
    static std::array<TTelescopeProtocol, 16> list = {{
        {"Same connection of GOTO", {}},
        {"Camera 1 relays", CameraRelayCreator()},
        {"Camera 2 relays", GuiderRelayCreator()},
        {"SIMULATOR ", Creator<TSimulatorTE>()},
        {"Starlight-Xpress relay box and Star2000", Creator<TStarlightTE>()},
        {"Cookbook Relay box 300 baud", Creator<TCb300TE>()},
        {"Cookbook Relay box 9600 baud", Creator<TCb9600TE>()},
        {"VSSI direct cable", Creator<TVssiTE>()},
        {"Interprocess communication", InterprocessCreator()},
        {"MTS-3", Creator<TMtsTE>()},
        {"ASCOM external relay box", Creator<TAscomRelayTE>()},
        {"VERB custom relay box", Creator<TVerbTE>()},
        {"Starlight-Xpress Active Optics", Creator<TSXAdOpTE>()},
        {"Shoestring GP USB", Creator<TShoestringUsbTE>()},
        {"Shoestring GP parallel port", Creator<TShoestringParTE>()},
        {"AO Simulator", Creator<TSimuAdOpTE>()},
    }};
    return list;
}

std::unique_ptr<TTelescope> CreateMainDriver(int32_t index, const TTelescopeDriverContext& context)
{
    return CreateFrom(MainProtocols(), index, context);
}

std::unique_ptr<TTelescope> CreateGuideDriver(int32_t index, const TTelescopeDriverContext& context)
{
    return CreateFrom(GuideProtocols(), index, context);
}

} // namespace ov
