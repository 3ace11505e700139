#pragma once

#include "devices/TWeather.h"

namespace ov {

// A weather station reached through its ASCOM driver (type
// "observingconditions"). A failed reading gives the unknown value and
// false, and is not logged.
class TAscomWeather final : public TWeather
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    bool RainRate(double& value) override;
    bool CloudCover(double& value) override;
    bool Temperature(double& value) override;
    bool Humidity(double& value) override;
    // True when at least one of the three members answered.
    bool Wind(double& speed, double& gust, double& direction) override;
    bool Pressure(double& value) override;
    bool DewPoint(double& value) override;
    // True when at least one of the three members answered.
    bool Sky(double& temperature, double& quality, double& brightness) override;
    bool StarFWHM(double& value) override;

private:
    // Member's value into Value, or Unknown and false.
    bool Read(const char* member, double unknown, double& value);
};

} // namespace ov
