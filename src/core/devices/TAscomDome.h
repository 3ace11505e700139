#pragma once

#include "devices/TDome.h"

namespace ov {

// A dome reached through its ASCOM driver (type "dome"). Connected, Slaved
// and SetupDialog raise when the device fails; the other members give their
// default, some with an error line.
class TAscomDome final : public TDome
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    bool Connected() override;
    void SetupDialog() override;
    bool OpenShutter() override;
    bool CloseShutter() override;
    // 4 (error) when it cannot be read.
    int32_t ShutterStatus() override;
    void SlewToAzimuth(double azimuth) override;
    // Both un-slave the dome first.
    bool FindHome() override;
    bool Park() override;
    bool AtHome() override;
    bool AtPark() override;
    bool Slewing() override;
    double Azimuth() override;
    bool SetSlaved(bool on) override;
    bool Slaved() override;
    void SyncToAzimuth(double azimuth) override;
    std::string Name() override { return ProgId; }

private:
    TAscomDriver& Device();
    // Member called without parameters; false when it failed.
    bool Call(const char* member);
    bool ReadBool(const char* member);
    // Slaved := false when the dome can be slaved and is; a failure writes
    // FailureLine and goes on.
    void Unslave(const char* failureLine);
};

} // namespace ov
