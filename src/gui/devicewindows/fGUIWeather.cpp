/*
 * Shows the readings of a weather station and refreshes them while the window is visible. A
 * one-second timer counts up to the interval set by the user and then calls ReadAll, which also
 * runs on showing and on connecting. Stations with an ASCOM reader are read on a worker through
 * poll_, others directly on the calling thread; both paths end in ShowTexts. The station belongs
 * to a global object that may be absent, so it is fetched anew and tested for null before use.
 */
#include "devicewindows/fGUIWeather.h"

#include "app/HelpTopics.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/WeatherTexts.h"
#include "vcl/ControlColors.h"

namespace ov {

namespace {

constexpr int32_t kWeatherWidth = 330;
constexpr int32_t kWeatherHeight = 300;
constexpr int32_t kWeatherHelpContext = 1305;

// Set by the constructor and cleared by the destructor; it does not own the window.
TFormGUIWeather* weatherWindow = nullptr;

} // namespace

TFormGUIWeather* FormGUIWeather()
{
    return weatherWindow;
}

TFormGUIWeather::TFormGUIWeather(QWidget* parent) : TFormGUIDevice(parent)
{
    vcl::TForm::SetCaption("Weather station");
    weatherWindow = this;
}

TFormGUIWeather::~TFormGUIWeather()
{
    // The test matters if a second window was created meanwhile: destroying the older one must not
    // clear the pointer to the newer.
    if (weatherWindow == this) weatherWindow = nullptr;
}

// The value labels without their captions, so UpdateControls dims the readings and leaves the
// names as they are.
std::array<vcl::TLabel*, 8> TFormGUIWeather::ValueLabels()
{
    return {&LabTemp, &LabDew, &LabHumid, &LabRain, &LabClouds, &LabPressure, &LabWind, &LabSky};
}

void TFormGUIWeather::FormCreate()
{
    BuildSetupPage("Monitor", {"SIMULATOR", "ASCOM"}, kWeatherWidth, kWeatherHeight);
    const std::tuple<vcl::TLabel*, vcl::TLabel*, const char*, const char*> fields[] = {
        {&LabTempCaption, &LabTemp, "Temp", "+0.0\u00b0"},
        {&LabDewCaption, &LabDew, "Dew", "+0.0\u00b0"},
        {&LabHumidCaption, &LabHumid, "Humid", "0%"},
        {&LabRainCaption, &LabRain, "Rain", "0%"},
        {&LabCloudsCaption, &LabClouds, "Clouds", "0%"},
        {&LabPressureCaption, &LabPressure, "Pressure", "0000"},
        {&LabWindCaption, &LabWind, "Wind", ""},
        {&LabSkyCaption, &LabSky, "Sky", ""}};
    int32_t row = 0;
    for (const auto& [caption, value, name, start] : fields) {
        caption->SetText(name);
        // Rows are 26 pixels apart from 10 down, so Pressure, at row 5, sits at y 140.
        caption->setGeometry(10, 10 + row * 26, 70, 20);
        value->SetText(QString::fromUtf8(start));
        value->setGeometry(84, 10 + row * 26, kWeatherWidth - 100, 20);
        ++row;
    }
    TimerWea.SetInterval(1000);
    TimerWea.SetEnabled(false);

    WirePatternControls();
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kWeatherHelpContext); };
    TimerWea.OnTimer = [this](vcl::TComponent*) { TimerWeaTimer(); };
    const TWeatherOptions& options = GlobalOptions.Weather;
    SetupPollRow(&LabPoll, EdPoll, LabPollUnit, 92, 1, 1, options.ReadEvery);
    LoadModel(false);
    // Run by hand after the stored model is loaded, so that the controls depending on the model
    // match it from the start.
    CBModelChange();
    if (GlobalOptions.Camera.RememberWindowsDevices) PlaceAt(options.WindowX, options.WindowY);
    PrepareLook();
}

// Reads at once, so the user does not wait a whole interval for the first values. UpdateControls
// goes first because it restarts the tick count.
void TFormGUIWeather::FormShow()
{
    UpdateControls();
    ReadAll();
}

TGlobalWeather* TFormGUIWeather::Weather()
{
    return GlobalWeather();
}

TGlobalDevice* TFormGUIWeather::Device()
{
    return Weather();
}

bool TFormGUIWeather::ConnectDevice(int32_t model, bool direct)
{
    TGlobalWeather* weather = Weather();
    return weather != nullptr && weather->Connect(model, direct, false);
}

void TFormGUIWeather::DeviceSetupDialog()
{
    if (TGlobalWeather* weather = Weather()) weather->SetupDialog();
}

TFormGUIWeather::TModelOptions TFormGUIWeather::ModelOptions() const
{
    auto& options = GlobalOptions.Weather;
    return {options.AscomName, options.Protocol, options.AscomChooser};
}

void TFormGUIWeather::SaveOptions()
{
    GlobalOptions.Weather.ReadEvery = EdPoll.GetIntValue();
}

void TFormGUIWeather::ButConnectClick()
{
    TFormGUIDevice::ButConnectClick();
    ReadAll();
    // The base class has already tried to connect. Only success turns to the readings; after a
    // failure the user stays on the current page.
    if (DeviceConnected()) PCDevice.setCurrentWidget(&TSDevice);
}

void TFormGUIWeather::UpdateControls()
{
    TFormGUIDevice::UpdateControls();
    // Restarting the count puts the next timed reading a full interval after a change of
    // connection.
    ticks_ = 0;
    const vcl::TColor colour = EnabledTextColor(DeviceConnected());
    for (vcl::TLabel* label : ValueLabels())
        vcl::SetControlFontColor(*label, colour);
}

void TFormGUIWeather::TimerWeaTimer()
{
    // Ticks of a hidden window are not counted, so the count resumes where it stood unless
    // UpdateControls resets it.
    if (!isVisible()) return;
    // With an interval of 5, ticks 1 to 4 return here and the fifth reads, one reading in five
    // seconds. An interval of 1 reads on each tick.
    if (++ticks_ < EdPoll.GetIntValue()) return;
    ticks_ = 0;
    ReadAll();
}

// Reads the station and shows the result, or does nothing without a connection. On the worker path
// it returns before the new values are there, so callers must not expect updated labels.
void TFormGUIWeather::ReadAll()
{
    TGlobalWeather* weather = Weather();
    if (weather == nullptr || !DeviceConnected()) return;
    TWeather* driver = weather->Weather();
    // A different driver means the running poll and the kept reader belong to the old one. The
    // poll is dropped first, then the reader is replaced; it stays null for a driver that is not
    // an ASCOM station.
    if (driver != readerOf_) {
        poll_.Drop();
        readerOf_ = driver;
        reader_ = AscomReaderOf<TAscomWeather>(driver);
    }
    if (!reader_) {
        ShowTexts(ReadWeatherTexts(*weather));
        return;
    }
    // A station that does not answer would hold the window for a time-out
    // per field: it is asked on a worker and shown when it answers.
    auto readings = std::make_shared<TWeatherReadings>();
    // The worker holds its own shares of the reader and the readings and does not touch the
    // window, so both stay alive even if reader_ is replaced during the reading.
    poll_.Start(
        [reader = reader_, readings](const std::atomic<bool>& stop) {
            // Ties the stop flag to the reader for the length of this reading, so a dropped poll
            // can be told to end early.
            const TAscomStopScope stopScope(*reader, stop);
            *readings = ReadWeather(*reader);
        },
        [this, readings, driver] {
            TGlobalWeather* now = Weather();
            // The station may have been disconnected or exchanged while the worker waited.
            // Readings of another driver are discarded instead of being shown as current.
            if (now == nullptr || now->Weather() != driver) return;
            // The global station gets the readings too, so they are not confined to this window's
            // labels.
            now->TakeReadings(*readings);
            ShowTexts(WeatherTexts(*readings));
        });
}

// Pairs each label with its text. The table only points into texts, so it must not outlive this
// call.
void TFormGUIWeather::ShowTexts(const TWeatherTexts& texts)
{
    const std::pair<vcl::TLabel*, const std::string*> fields[] = {
        {&LabTemp, &texts.Temperature},  {&LabDew, &texts.DewPoint},
        {&LabHumid, &texts.Humidity},    {&LabRain, &texts.RainRate},
        {&LabClouds, &texts.CloudCover}, {&LabPressure, &texts.Pressure},
        {&LabWind, &texts.Wind},         {&LabSky, &texts.Sky}};
    for (const auto& [label, text] : fields)
        label->SetText(QString::fromStdString(*text));
}

} // namespace ov
