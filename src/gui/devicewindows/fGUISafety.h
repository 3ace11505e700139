#pragma once

#include "devices/DevicePoll.h"
#include "devices/TSafetyMonitor.h"
#include "devicewindows/fGUIDevice.h"
#include "ui/TNumEdit.h"
#include "vcl/TTimer.h"

#include <cstdint>
#include <memory>

namespace ov {

class TGlobalSafetyMonitor;

// "Safety monitor": "Safe", "NOT SAFE" or "Unknown", read every few seconds;
// it can beep at every unsafe reading and, hidden, pop up after one.
class TFormGUISafety : public TFormGUIDevice
{
public:
    explicit TFormGUISafety(QWidget* parent = nullptr);
    ~TFormGUISafety() override;

    // --- Monitor page ---
    vcl::TLabel LabSafe{&TSDevice};
    // --- Setup options ---
    vcl::TLabel LabPoll{&GBHardware};
    TNumEdit EdPoll{&GBHardware};
    vcl::TLabel LabPollUnit{&GBHardware};
    vcl::TCheckBox CBPopup{&GBHardware};
    vcl::TCheckBox CBBeep{&GBHardware};
    vcl::TTimer TimerSaf{this};

    // --- Handlers ---
    void ButConnectClick() override;
    void TimerSafTimer();

    // --- Operations ---
    void UpdateControls() override;
    void ReadState();
    // The last reading said not safe.
    bool NotSafe() const { return notSafe_; }

protected:
    TGlobalDevice* Device() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override { return {}; }
    vcl::TTimer& PollTimer() override { return TimerSaf; }

    void FormCreate() override;
    void FormShow() override;

private:
    TGlobalSafetyMonitor* Monitor();
    void ShowUnknown();
    // Shows a state (1 safe, 0 not safe, else unknown).
    void ShowState(int32_t state);

    int32_t ticks_ = 0;
    bool notSafe_ = false;
    // The readings of an ASCOM monitor run off the GUI thread through a
    // reader of the driver ReaderOf (null: read here).
    TDevicePoll poll_;
    TSafetyMonitor* readerOf_ = nullptr;
    std::shared_ptr<TAscomSafetyMonitor> reader_;
};

// The window while it exists, else null.
TFormGUISafety* FormGUISafety();

} // namespace ov
