#pragma once

#include "devicewindows/TFilterWheelControl.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QSpinBox>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

// "Filter wheel": the tool window of the filter wheel. Its engine
// (TFilterWheelControl) owns the driver; the window copies its controls into
// the engine, forwards the clicks and shows the connection and the filter
// rows. The camera window makes it once, listens to its engine and shows it
// from its Wheel button; everything else reaches the wheel through
// FormGUIWheel().
class TFormGUIWheel : public vcl::TForm
{
public:
    static constexpr int32_t kFilterRows = TFilterWheelControl::kFilterSlots;

    explicit TFormGUIWheel(QWidget* parent = nullptr);
    ~TFormGUIWheel() override;

    TFilterWheelControl& Engine() { return engine_; }
    // Placed beside the camera window once.
    bool Placed = false;

    TPageControl PCWheel{this};
    QWidget TSSetup;
    QWidget TSFilters;
    // --- Setup ---
    vcl::TLabel LabModel{&TSSetup};
    vcl::TComboBox CBModel{&TSSetup};
    vcl::TLabel LabComPort{&TSSetup};
    vcl::TComboBox CBComPort{&TSSetup};
    vcl::TLabel LabFilters{&TSSetup};
    QSpinBox EdFilters{&TSSetup};
    vcl::TButton ButConnect{&TSSetup};
    vcl::TButton ButDisconnect{&TSSetup};
    vcl::TButton ButClose{&TSSetup};
    vcl::TButton ButHelp{&TSSetup};
    vcl::TGroupBox GBHardware{&TSSetup};
    vcl::TLabel LabMoveTime{&GBHardware};
    TNumEdit EDMoveTime{&GBHardware};
    vcl::TCheckBox CBCommandSameFilter{&GBHardware};
    vcl::TButton ButHomeyer{&GBHardware};
    vcl::TLabel LabHomeyer{&GBHardware};
    QSpinBox EDHomeyer{&GBHardware};
    vcl::TButton ButAscom{&GBHardware};
    vcl::TCheckBox CBRotateSameDirection{&GBHardware};
    vcl::TCheckBox CBAscomChooser{&GBHardware};
    vcl::TCheckBox CBFirstDevice{&GBHardware};
    // --- Names: Button1..Button12 and Edit1..Edit12 ---
    std::array<std::unique_ptr<vcl::TButton>, kFilterRows> Buttons;
    std::array<std::unique_ptr<vcl::TEdit>, kFilterRows> Edits;

    // --- Handlers ---
    void ButConnectClick();
    void ButDisconnectClick();
    // Numbered button N (1..12).
    void Button1Click(int32_t n);
    void CBModelChange();
    void CBAscomChooserClick();
    void ButHomeyerClick();
    void ButAscomClick();
    void Edit2Change();
    void CBCommandSameFilterClick();
    void PCWheelChange();
    void ButHelpClick();

    // --- Operations ---
    // Model entry 0 becomes the wheel name the camera reports.
    void RefreshCameraModelName();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;

private:
    void BuildLayout();
    void LoadSettings();
    // The controls into the engine's fields.
    void ReadControls();
    void ShowConnection();
    void Recolour(int32_t count);

    TFilterWheelControl engine_;
    bool loading_ = false;
    int32_t commandSameFilterTop_ = 0;
};

} // namespace ov
