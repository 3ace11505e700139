#include "devices/TelescopeProtocols.h"

#include "devices/RelayBoxDrivers.h"
#include "devices/TCgeTE.h"
#include "devices/TGotoTE.h"
#include "devices/TSXAdOpTE.h"
#include "devices/TSimulatorTE.h"

namespace ov {

namespace {

template <class T> TTelescopeCreator Creator()
{
    return
        [](const TTelescopeDriverContext&) -> std::unique_ptr<TTelescope> { return std::make_unique<T>(); };
}

template <size_t N>
std::unique_ptr<TTelescope> CreateFrom(std::array<TTelescopeProtocol, N>& list, int32_t index,
                                       const TTelescopeDriverContext& context)
{
    if (index < 0 || static_cast<size_t>(index) >= N || !list[static_cast<size_t>(index)].Create)
        return nullptr;
    return list[static_cast<size_t>(index)].Create(context);
}

} // namespace

std::array<TTelescopeProtocol, 20>& MainProtocols()
{
    static std::array<TTelescopeProtocol, 20> list = {{
        {"Camera 1 relays", {}},
        {"Camera 2 relays", {}},
        {"SIMULATOR", Creator<TSimulatorTE>()},
        {"GOTO-LX200 compatible", Creator<TLx200TE>()},
        {"GOTO-LX200GPS", Creator<TLx200GpsTE>()},
        {"GOTO-ETX compatible", Creator<TEtxTE>()},
        {"ASCOM Driver", {}},
        {"Celestron CGE/Nexstar", Creator<TCgeTE>()},
        {"Starlight-Xpress Relay box, ST4 mode", Creator<TStarlightTE>()},
        {"Cookbook Relay box 300 baud", Creator<TCb300TE>()},
        {"Cookbook Relay box 9600 baud", Creator<TCb9600TE>()},
        {"VSSI direct cable", Creator<TVssiTE>()},
        {"LX200 Shared port with SkyMap PRO", {}},
        {"Interprocess communication", {}},
        {"MTS-3", Creator<TMtsTE>()},
        {"Custom relay box", {}},
        {"Verb relay box", Creator<TVerbTE>()},
        {"Starlight-Xpress Active Optics", Creator<TSXAdOpTE>()},
        {"Shoestring GP USB", {}},
        {"Shoestring GP parallel port", {}},
    }};
    return list;
}

std::array<TTelescopeProtocol, 16>& GuideProtocols()
{
    static std::array<TTelescopeProtocol, 16> list = {{
        {"Same connection of GOTO", {}},
        {"Camera 1 relays", {}},
        {"Camera 2 relays", {}},
        {"SIMULATOR ", Creator<TSimulatorTE>()},
        {"Starlight-Xpress relay box and Star2000", Creator<TStarlightTE>()},
        {"Cookbook Relay box 300 baud", Creator<TCb300TE>()},
        {"Cookbook Relay box 9600 baud", Creator<TCb9600TE>()},
        {"VSSI direct cable", Creator<TVssiTE>()},
        {"Interprocess communication", {}},
        {"MTS-3", Creator<TMtsTE>()},
        {"ASCOM external relay box", {}},
        {"VERB custom relay box", Creator<TVerbTE>()},
        {"Starlight-Xpress Active Optics", Creator<TSXAdOpTE>()},
        {"Shoestring GP USB", {}},
        {"Shoestring GP parallel port", {}},
        {"AO Simulator", {}},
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
