#pragma once

#include "devices/DevicePoll.h"
#include "devices/TSwitch.h"
#include "devicewindows/SwitchRows.h"
#include "devicewindows/fGUIDevice.h"
#include "ui/TNumEdit.h"
#include "vcl/TTimer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

class TGlobalSwitch;
class TSwitchOptions;

// "Switches" and "Switches (2)": up to sixteen switches of switch box 1 or 2,
// each on and off, or in multi-state mode a value between the driver's
// limits shown green above the user's low threshold and red at or below it.
// Names and thresholds are the user's and live in the box's options.
class TFormGUISwitch : public TFormGUIDevice
{
public:
    TFormGUISwitch(int32_t box, QWidget* parent);
    ~TFormGUISwitch() override;

    // --- Setup options ---
    TNumEdit EdCount{&GBHardware};
    vcl::TCheckBox CBPoll{&GBHardware};
    TNumEdit EdPoll{&GBHardware};
    vcl::TCheckBox CBMultiState{&GBHardware};
    vcl::TTimer TimerSwitch{this};
    // --- Rows: Lab0..Lab15, LabV0..LabV15 on Shape0..Shape15, ButOn0..,
    // ButOff0.. ---
    std::array<std::unique_ptr<vcl::TLabel>, kSwitchRows> Labs;
    std::array<std::unique_ptr<QWidget>, kSwitchRows> Shapes;
    std::array<std::unique_ptr<vcl::TLabel>, kSwitchRows> LabVs;
    std::array<std::unique_ptr<vcl::TButton>, kSwitchRows> ButOns;
    std::array<std::unique_ptr<vcl::TButton>, kSwitchRows> ButOffs;
    std::array<TSwitchRow, kSwitchRows> Rows;

    // --- Handlers ---
    void ButConnectClick() override;
    void ButDisconnectClick() override;
    void ButAscomPropsClick() override;
    void CBMultiStateClick();
    void CBPollClick();
    void TimerSwitchTimer();
    void EdCountChange();
    void ButOnClick(int32_t row, bool on);
    // A name label: the name asked, then kept in the options.
    void LabClick(int32_t row);
    // A value label, left button: a new value for a writable analog row.
    void LabVClick(int32_t row);
    // A value label, right button: the analog row's low threshold.
    void LabVRightClick(int32_t row);

    // --- Operations (scripts paint the rows they set) ---
    void UpdateControls() override;
    void PaintSwitch(int32_t row, bool on, bool ok);
    void PaintValue(int32_t row, double value, bool ok);
    void ConfigureRows();
    void ReadAll();
    void ShowRows();
    // The switch count EdCount may reach.
    int32_t CountLimit() const { return countLimit_; }

protected:
    TGlobalDevice* Device() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override;
    vcl::TTimer& PollTimer() override { return TimerSwitch; }

    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TGlobalSwitch* Switch() const;
    TSwitchOptions& Options() const;
    void BuildLayout();
    void LoadOptions();
    void SetCountLimit(int32_t limit);
    int32_t ActiveCount();

    // The rows of an ASCOM box read on a worker through the reader, and
    // shown when it answered (for the same Driver and the same kind of
    // reading).
    void ReadOffThread(TSwitch* driver);
    // The rows' setup (and first the switch count limit, when CountToo),
    // then when ReadAfter their reading: an ASCOM box is asked on a worker
    // and the setup applied when it answered (for the same driver), others
    // here. One setup at a time: one asked meanwhile is not made.
    void SetUpRows(bool countToo, bool readAfter);
    void SetUpRow(int32_t row, bool writable, bool minimumOk, double minimum, bool maximumOk, double maximum);
    // Sets row Row's switch (Value for an analog row): an ASCOM box from a
    // worker, the row showing the write under way and then the value or the
    // failure; others here. One write at a time: a click meanwhile sends
    // nothing.
    void SetRow(int32_t row, bool on, double value);
    // Asks Ask of an ASCOM box on a worker and gives its answer to Then
    // here when it came (for the same driver); others are asked here.
    template <typename TAnswer>
    void AskThen(std::function<TAnswer(TSwitch&)> ask, std::function<void(const TAnswer&)> then);

    int32_t box_;
    int32_t countLimit_ = kSwitchRows;
    int32_t baseHeight_ = 0;
    int32_t rowPitch_ = 0;
    // The timer's reads of an ASCOM box run off the GUI thread through a
    // reader of the driver ReaderOf (null: read here).
    TDevicePoll poll_;
    TSwitch* readerOf_ = nullptr;
    std::shared_ptr<TAscomSwitch> reader_;
    // A connect's count, setup and reading come after it (ButConnectClick).
    bool connecting_ = false;
    TDevicePoll setup_;
    TDevicePoll command_;
    // The name and value reads before the switch dialogs.
    TDevicePoll ask_;
};

// Switch box 1's window.
class TFormGUISwitch1 : public TFormGUISwitch
{
public:
    explicit TFormGUISwitch1(QWidget* parent = nullptr);
    ~TFormGUISwitch1() override;
};

// Switch box 2's window.
class TFormGUISwitch2 : public TFormGUISwitch
{
public:
    explicit TFormGUISwitch2(QWidget* parent = nullptr);
    ~TFormGUISwitch2() override;
};

// The windows while they exist, else null.
TFormGUISwitch1* FormGUISwitch1();
TFormGUISwitch2* FormGUISwitch2();

} // namespace ov
