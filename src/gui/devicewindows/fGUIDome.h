#pragma once

#include "devices/DevicePoll.h"
#include "devices/TDome.h"
#include "devices/TGlobalDome.h"
#include "devicewindows/fGUIDevice.h"
#include "ui/TNumEdit.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <cstdint>
#include <memory>

namespace ov {

// "Dome": the shutter, azimuth, slaving, park and home states, read every
// few seconds while shown; opens and closes the shutter, and parks, homes
// and slaves the dome. The two ASCOM hubs are models of their own, whose
// driver names never stay stored as the user's own driver.
class TFormGUIDome : public TFormGUIDevice
{
public:
    explicit TFormGUIDome(QWidget* parent = nullptr);
    ~TFormGUIDome() override;

    // --- Monitor page ---
    vcl::TLabel LabShutterCaption{&TSDevice};
    vcl::TLabel LabShutter{&TSDevice};
    vcl::TLabel LabAzimuthCaption{&TSDevice};
    vcl::TLabel LabAzimuth{&TSDevice};
    vcl::TLabel LabSlavedCaption{&TSDevice};
    vcl::TLabel LabSlaved{&TSDevice};
    vcl::TLabel LabParkedCaption{&TSDevice};
    vcl::TLabel LabParked{&TSDevice};
    vcl::TLabel LabHomedCaption{&TSDevice};
    vcl::TLabel LabHomed{&TSDevice};
    vcl::TLabel LabMoving{&TSDevice};
    // The last command: under way, then how it ended.
    vcl::TLabel LabCommand{&TSDevice};
    vcl::TButton ButShutterOpen{&TSDevice};
    vcl::TButton ButShutterClose{&TSDevice};
    vcl::TButton ButAscomControl{&TSDevice};
    vcl::TButton ButOrveticaControl{&TSDevice};
    vcl::TPanel PanelOVControl{&TSDevice};
    vcl::TButton ButSlavedON{&PanelOVControl};
    vcl::TButton ButSlavedOFF{&PanelOVControl};
    vcl::TButton ButHome{&PanelOVControl};
    vcl::TButton ButPark{&PanelOVControl};
    vcl::TButton ButOVClose{&PanelOVControl};
    // --- Setup options ---
    vcl::TLabel LabPoll{&GBHardware};
    TNumEdit EdPoll{&GBHardware};
    vcl::TLabel LabPollUnit{&GBHardware};
    vcl::TTimer TimerDome{this};

    // --- Handlers ---
    void ButConnectClick() override;
    void CBModelChange() override;
    void ButShutterOpenClick();
    void ButShutterCloseClick();
    void ButSlavedClick(bool on);
    void ButHomeClick();
    void ButParkClick();
    void TimerDomeTimer();

    // --- Operations ---
    void UpdateControls() override;
    void ReadAll();

protected:
    TGlobalDevice* Device() override;
    bool DeviceConnected() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override { return {&ButOrveticaControl}; }
    vcl::TTimer& PollTimer() override { return TimerDome; }

    void FormCreate() override;
    void FormShow() override;

private:
    TGlobalDome* Dome();
    // After a command: the dome's answer read back at once.
    void ReadAfterCommand();
    // A command of an ASCOM dome runs on a worker, on a driver object of
    // its own, and ends when the dome answered; one at a time (a click
    // meanwhile sends nothing). Others run here.
    void RunCommand(TDomeCommand command);
    void RunCommandHere(TGlobalDome& dome, TDomeCommand command);
    void ShowCommandEnd(TDomeCommand command, bool ok);

    // Shows what the dome told (nothing when it is not connected).
    void ShowStatus(const TDomeStatus& status);
    // The reader follows Driver (the facade's driver now).
    void FollowDriver(TDome* driver);

    uint32_t lastRead_ = 0;
    // The reads of an ASCOM dome run off the GUI thread through the reader
    // of the driver ReaderDome (null: read here).
    TDevicePoll poll_;
    TDome* readerDome_ = nullptr;
    std::shared_ptr<TDomeStatusReader> reader_;
    // What the reader's last reading said of the connection.
    bool readerConnected_ = true;
    TDevicePoll command_;
    // The command command_ runs.
    TDomeCommand commandUnderWay_ = TDomeCommand::OpenShutter;
};

// The window while it exists, else null.
TFormGUIDome* FormGUIDome();

} // namespace ov
