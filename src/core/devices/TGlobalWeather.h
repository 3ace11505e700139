#pragma once

#include "base/TickTimer.h"
#include "devices/TGlobalDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TWeather;
struct TWeatherReadings;

// The weather station (ObservatoryFacades.h) as its window, the scripts and connect-all reach it.
// Readings through the facade leave rate-limited lines in the night log, so
// a long night leaves a readable trace. Without a driver every reading gives
// the unknown values and false.
class TGlobalWeather final : public TGlobalDevice
{
public:
    static const TDeviceFamily kFamily;

    TGlobalWeather();

    // The common connect (TGlobalDevice), kind 0 simulator, 1 ASCOM, caption
    // "Weather". Every connect, even of a connected facade, makes the next
    // reading of each kind log again.
    bool Connect(int32_t kind, bool direct, bool silent);
    void SetupDialog();

    bool RainRate(double& value);
    bool CloudCover(double& value);
    bool Temperature(double& value);
    bool Humidity(double& value);
    bool Wind(double& speed, double& gust, double& direction);
    bool Pressure(double& value);
    bool DewPoint(double& value);
    bool Sky(double& temperature, double& quality, double& brightness);
    bool StarFWHM(double& value);
    // Readings made elsewhere (the window reads off the GUI thread), logged
    // as the reads above log their own.
    void TakeReadings(const TWeatherReadings& readings);
    // The driver; null without one.
    TWeather* Weather() const;

protected:
    std::unique_ptr<TDeviceDriver> MakeDriver(int32_t kind) override;

private:
    void InvalidateStamps();
    // The log lines of the readings, each when due.
    void NoteRainRate(double value);
    void NoteCloudCover(double value);
    void NoteTemperature(double value);
    void NoteHumidity(double value);
    void NoteWind(double speed, double gust, double direction);
    void NoteDewPoint(double value);
    void NoteSky(double temperature, double quality, double brightness);
    // True, and the stamp restarted, when its interval has run out: a line
    // is due. The line is only made then, as the windows poll often.
    static bool Due(TTickTimer& stamp, int32_t intervalMs);

    TTickTimer clouds_;
    TTickTimer rain_;
    TTickTimer temperature_;
    TTickTimer dewPoint_;
    TTickTimer humidity_;
    TTickTimer sky_;
    TTickTimer wind_;
};

} // namespace ov
