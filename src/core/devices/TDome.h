#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// Shutter states as ASCOM defines them.
constexpr int32_t ShutterOpen = 0;
constexpr int32_t ShutterClosed = 1;
constexpr int32_t ShutterOpening = 2;
constexpr int32_t ShutterClosing = 3;
constexpr int32_t ShutterError = 4;

// A dome driver: shutter, azimuth, home and park, and slaving to the mount.
class TDome
{
public:
    TDome();
    virtual ~TDome();

    virtual bool Connect(const std::string& progId, bool direct) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() = 0;
    virtual void SetupDialog() = 0;
    virtual bool OpenShutter() = 0;
    virtual bool CloseShutter() = 0;
    virtual int32_t ShutterStatus() = 0;
    virtual void SlewToAzimuth(double azimuth) = 0;
    virtual bool FindHome() = 0;
    virtual bool AtHome() = 0;
    virtual bool Park() = 0;
    virtual bool AtPark() = 0;
    virtual bool Slewing() = 0;
    virtual double Azimuth() = 0;
    virtual bool SetSlaved(bool on) = 0;
    virtual bool Slaved() = 0;
    virtual void SyncToAzimuth(double azimuth) = 0;
    virtual std::string Name() = 0;

    // The ASCOM driver object; empty for the simulator.
    std::unique_ptr<TAscomDriver> Driver;
    std::string ErrorText;
    std::string ProgId;
};

// The driver of a kind index: 0 simulator, 1 ASCOM; null for any other.
std::unique_ptr<TDome> MakeDome(int32_t kind);

} // namespace ov
