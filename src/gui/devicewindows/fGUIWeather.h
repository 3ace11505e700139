#pragma once

#include "devices/DevicePoll.h"
#include "devices/TWeather.h"
#include "devicewindows/WeatherTexts.h"
#include "devicewindows/fGUIDevice.h"
#include "ui/TNumEdit.h"
#include "vcl/TTimer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

class TGlobalWeather;

// "Weather station": the station's readings, read every few seconds while
// the window shows.
class TFormGUIWeather : public TFormGUIDevice
{
public:
    explicit TFormGUIWeather(QWidget* parent = nullptr);
    ~TFormGUIWeather() override;

    // --- Monitor page: a caption and a value label a field ---
    vcl::TLabel LabTempCaption{&TSDevice};
    vcl::TLabel LabTemp{&TSDevice};
    vcl::TLabel LabDewCaption{&TSDevice};
    vcl::TLabel LabDew{&TSDevice};
    vcl::TLabel LabHumidCaption{&TSDevice};
    vcl::TLabel LabHumid{&TSDevice};
    vcl::TLabel LabRainCaption{&TSDevice};
    vcl::TLabel LabRain{&TSDevice};
    vcl::TLabel LabCloudsCaption{&TSDevice};
    vcl::TLabel LabClouds{&TSDevice};
    vcl::TLabel LabPressureCaption{&TSDevice};
    vcl::TLabel LabPressure{&TSDevice};
    vcl::TLabel LabWindCaption{&TSDevice};
    vcl::TLabel LabWind{&TSDevice};
    vcl::TLabel LabSkyCaption{&TSDevice};
    vcl::TLabel LabSky{&TSDevice};
    // --- Setup options ---
    vcl::TLabel LabPoll{&GBHardware};
    TNumEdit EdPoll{&GBHardware};
    vcl::TLabel LabPollUnit{&GBHardware};
    vcl::TTimer TimerWea{this};

    // --- Handlers ---
    void ButConnectClick() override;
    // Every EdPoll-th tick of a visible window reads the station.
    void TimerWeaTimer();

    // --- Operations ---
    void UpdateControls() override;
    void ReadAll();

protected:
    TGlobalDevice* Device() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override { return {}; }
    vcl::TTimer& PollTimer() override { return TimerWea; }

    void FormCreate() override;
    void FormShow() override;

private:
    TGlobalWeather* Weather();
    std::array<vcl::TLabel*, 8> ValueLabels();
    void ShowTexts(const TWeatherTexts& texts);

    int32_t ticks_ = 0;
    // The readings of an ASCOM station run off the GUI thread through a
    // reader of the driver ReaderOf (null: read here).
    TDevicePoll poll_;
    TWeather* readerOf_ = nullptr;
    std::shared_ptr<TAscomWeather> reader_;
};

// The window while it exists, else null.
TFormGUIWeather* FormGUIWeather();

} // namespace ov
