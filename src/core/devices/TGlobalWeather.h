#pragma once

#include "base/TickTimer.h"

#include <cstdint>
#include <memory>

namespace ov {

class TWeather;

// The weather station as its window, the scripts and connect-all reach it.
// Readings through the facade leave rate-limited lines in the night log, so
// a long night leaves a readable trace. Without a driver every reading gives
// the unknown values and false.
class TGlobalWeather
{
public:
    TGlobalWeather();
    ~TGlobalWeather();
    TGlobalWeather(const TGlobalWeather&) = delete;
    TGlobalWeather& operator=(const TGlobalWeather&) = delete;

    // Kind 0 simulator, 1 ASCOM; true at once when a driver exists. Every
    // connect makes the next reading of each kind log again.
    bool Connect(int32_t kind, bool direct, bool silent);
    void Disconnect();
    bool HasDriver() const { return driver_ != nullptr; }
    bool IsConnected() const { return driver_ != nullptr; }
    void SetupDialog();
    bool IsAscom() const;

    bool RainRate(double& value);
    bool CloudCover(double& value);
    bool Temperature(double& value);
    bool Humidity(double& value);
    bool Wind(double& speed, double& gust, double& direction);
    bool Pressure(double& value);
    bool DewPoint(double& value);
    bool Sky(double& temperature, double& quality, double& brightness);
    bool StarFWHM(double& value);

    TWeather* Driver() const { return driver_.get(); }

private:
    void InvalidateStamps();
    // Writes Line when its stamp has run out, and restarts the stamp.
    static void LogEvery(TTickTimer& stamp, int32_t intervalMs, const std::string& line);

    std::unique_ptr<TWeather> driver_;
    TTickTimer clouds_;
    TTickTimer rain_;
    TTickTimer temperature_;
    TTickTimer dewPoint_;
    TTickTimer humidity_;
    TTickTimer sky_;
    TTickTimer wind_;
};

} // namespace ov
