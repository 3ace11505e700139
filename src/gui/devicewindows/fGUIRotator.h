#pragma once

#include "devices/DevicePoll.h"
#include "devices/TRotator.h"
#include "devicewindows/fGUIDevice.h"
#include "documents/drawing/TImg32.h"
#include "ui/TNumEdit.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

#include <QFont>
#include <QRadioButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ov {

class TGlobalRotator;

// "Rotator": connects the camera rotator, shows its angle on a dial, moves it
// to an angle and syncs it, in software (an offset kept by the facade) or in
// the driver. Made by the camera window on first use; scripts keep it up to
// date through FormGUIRotator().
class TFormGUIRotator : public TFormGUIDevice
{
public:
    explicit TFormGUIRotator(QWidget* parent = nullptr);
    ~TFormGUIRotator() override;

    // --- Control page ---
    vcl::TGroupBox GBPosition{&TSDevice};
    vcl::TLabel LabPos{&GBPosition};
    vcl::TPaintBox PBRot{&GBPosition};
    vcl::TButton ButSync{&GBPosition};
    vcl::TGroupBox GBMove{&TSDevice};
    TNumEdit EdPos{&GBMove};
    vcl::TButton ButP1{&GBMove};
    vcl::TButton ButM1{&GBMove};
    vcl::TButton ButP10{&GBMove};
    vcl::TButton ButM10{&GBMove};
    vcl::TButton ButMove{&GBMove};
    // The last move or sync: under way, then how it ended.
    vcl::TLabel LabCommand{&GBMove};
    vcl::TGroupBox GBSync{&TSDevice};
    TNumEdit EdSync{&GBSync};
    QRadioButton RBSoft{&GBSync};
    QRadioButton RBHard{&GBSync};
    vcl::TButton ButSyncImage{&GBSync};
    vcl::TButton ButSyncOK{&GBSync};
    vcl::TButton ButSyncCancel{&GBSync};
    // --- Setup options ---
    vcl::TCheckBox CBReverse{&GBHardware};
    vcl::TTimer TimerRotator{this};

    // --- Handlers ---
    void ButConnectClick() override;
    void TimerRotatorTimer(bool byTimer);
    // "+1", "-1", "+10", "-10": the button's tag onto the target, which
    // stays within [0, 360); the rotator does not move.
    void ButP1Click(vcl::TButton& sender);
    void ButMoveClick();
    void EdPosChange();
    void ButSyncClick();
    void ButSyncImageClick();
    void ButSyncOKClick();
    void ButSyncCancelClick();
    void CBReverseClick();
    void ButHelpClick();

    // --- Operations ---
    void UpdateControls() override;
    // The last angle read, in the information colour when connected, on the
    // dial; "no answer" when the last read got none.
    void ShowPosition(bool connected);
    void EndSyncMode();
    double LastAngle() const { return lastAngle_; }

protected:
    TGlobalDevice* Device() override;
    bool ConnectDevice(int32_t model, bool direct) override;
    void DeviceSetupDialog() override;
    TModelOptions ModelOptions() const override;
    void SaveOptions() override;
    std::vector<QWidget*> DeviceControls() override;
    vcl::TTimer& PollTimer() override { return TimerRotator; }

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void changeEvent(QEvent* event) override;

private:
    TGlobalRotator* Rotator();
    void BuildLayout();
    void LoadOptions();
    // A move or sync of an ASCOM rotator runs on a worker, on a driver
    // object as the driver stands (offset, direction), and its end shows
    // when the rotator answered; a sync's offset and angle are then the
    // driver's. One at a time: a click meanwhile sends nothing. Others run
    // Here.
    void RunCommand(const char* name, bool syncs, std::function<bool(TAscomRotator&)> command,
                    const std::function<void()>& here);

    // The angle of a read, or none when the rotator did not answer it.
    void TakeAngle(std::optional<double> angle);

    double lastAngle_ = 0;
    // The position's figures, large and bold.
    QFont positionFont_;
    // The last read got no answer.
    bool positionUnknown_ = false;
    // The timer's reads of an ASCOM rotator run off the GUI thread through a
    // reader of the driver ReaderOf (null: read here).
    TDevicePoll poll_;
    TRotator* readerOf_ = nullptr;
    std::shared_ptr<TAscomRotator> reader_;
    TDevicePoll command_;
    TImg32 dial_{true};
};

// The rotator window while it exists, else null.
TFormGUIRotator* FormGUIRotator();

} // namespace ov
