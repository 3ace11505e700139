#pragma once

#include "devices/DevicePoll.h"
#include "devices/TCover.h"
#include "devicewindows/fGUIDevice.h"
#include "ui/TNumEdit.h"
#include "vcl/TTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

class TGlobalCover;

// "Flat panel": the cover calibrator's light at one of two preset
// brightnesses or off, and its cover opened, closed or stopped; a moving
// cover is followed each second until it stops.
class TFormGUICover : public TFormGUIDevice
{
public:
    explicit TFormGUICover(QWidget* parent = nullptr);
    ~TFormGUICover() override;

    // --- Control page ---
    vcl::TGroupBox GBIllumination{&TSDevice};
    vcl::TLabel LabSet{&GBIllumination};
    TNumEdit EdSet1{&GBIllumination};
    vcl::TButton ButSet1{&GBIllumination};
    TNumEdit EdSet2{&GBIllumination};
    vcl::TButton ButSet2{&GBIllumination};
    vcl::TButton ButSetOff{&GBIllumination};
    vcl::TGroupBox GBCover{&TSDevice};
    vcl::TLabel LabCover{&GBCover};
    vcl::TButton ButCoverOpen{&GBCover};
    vcl::TButton ButCoverClose{&GBCover};
    vcl::TButton ButCoverStop{&GBCover};
    // --- Setup options ---
    vcl::TCheckBox CBPoll{&GBHardware};
    TNumEdit EdPoll{&GBHardware};
    vcl::TLabel LabPollUnit{&GBHardware};
    vcl::TTimer TimerCover{this};

    // --- Handlers ---
    void ButConnectClick() override;
    // Preset 1 or 2.
    void ButSetClick(int32_t preset);
    void ButSetOffClick();
    void ButCoverOpenClick();
    void ButCoverCloseClick();
    void ButCoverStopClick();
    // FromClick: a click on the box, ignored unless the box has the focus
    // (loading the options ticks it from code).
    void CBPollClick(bool fromClick);
    void TimerCoverTimer();

    // --- Operations (the scripts call them after their own commands) ---
    void UpdateControls() override;
    void ShowBrightness();
    void ShowMoving(bool ok);

protected:
    TGlobalDevice* Device() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override { return {}; }
    vcl::TTimer& PollTimer() override { return TimerCover; }

    void FormCreate() override;
    void FormShow() override;

private:
    TGlobalCover* Cover();
    void SetPollInterval();
    // The reading of an ASCOM panel made on a worker through the reader,
    // and shown when it answered (for the same Driver).
    void ReadOffThread(TCover* driver);
    // Which controls the panel's states leave working.
    void EnableControls(bool calibrator, bool hasCover);
    // A command of an ASCOM panel runs on a worker, on a driver object of
    // its own: Label shows UnderWay meanwhile, Done the end when the panel
    // answered (not for another driver). One at a time: a click meanwhile
    // sends nothing. Others run here.
    void RunCommand(vcl::TLabel& label, const char* underWay, std::function<bool(TCover&)> command,
                    std::function<void(bool ok)> done);

    // The readings of an ASCOM panel run off the GUI thread through a
    // reader of the driver ReaderOf (null: read here).
    TDevicePoll poll_;
    TCover* readerOf_ = nullptr;
    std::shared_ptr<TAscomCover> reader_;
    // The states read of an ASCOM panel, off the GUI thread; the
    // brightness is shown after it when a connect asked for it.
    TDevicePoll states_;
    bool showAfterStates_ = false;
    TDevicePoll command_;
};

// The window while it exists, else null.
TFormGUICover* FormGUICover();

} // namespace ov
