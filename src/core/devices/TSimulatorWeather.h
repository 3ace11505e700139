#pragma once

#include "devices/TWeather.h"

namespace ov {

// A weather station in memory: a clear, calm, cool night with small random
// changes from reading to reading.
class TSimulatorWeather final : public TWeather
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    bool RainRate(double& value) override;
    bool CloudCover(double& value) override;
    bool Temperature(double& value) override;
    bool Humidity(double& value) override;
    bool Wind(double& speed, double& gust, double& direction) override;
    bool Pressure(double& value) override;
    bool DewPoint(double& value) override;
    bool Sky(double& temperature, double& quality, double& brightness) override;
    bool StarFWHM(double& value) override;
};

} // namespace ov
