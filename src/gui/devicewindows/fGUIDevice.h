#pragma once

#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ov {

class TGlobalDevice;
class TNumEdit;

namespace vcl {
class TTimer;
}

// What every observatory device window (rotator, switch boxes, weather
// station, safety monitor, dome, flat panel) has in common: a device page and
// a Setup page, the model choice with its ASCOM chooser and properties, the
// connect buttons, and the enabling that follows the connection. The windows
// are singletons the camera window makes on first use; each one reaches its
// device through the device's facade and keeps its settings in its options.
class TFormGUIDevice : public vcl::TForm
{
public:
    explicit TFormGUIDevice(QWidget* parent = nullptr);

    TPageControl PCDevice{this};
    QWidget TSDevice;
    QWidget TSSetup;
    // --- Setup ---
    vcl::TLabel LabModel{&TSSetup};
    vcl::TComboBox CBModel{&TSSetup};
    vcl::TButton ButConnect{&TSSetup};
    vcl::TButton ButDisconnect{&TSSetup};
    vcl::TButton ButClose{&TSSetup};
    vcl::TButton ButHelp{&TSSetup};
    vcl::TGroupBox GBHardware{&TSSetup};
    vcl::TCheckBox CBAscomChooser{&GBHardware};
    vcl::TButton ButAscomProps{&GBHardware};

    // --- Handlers of the pattern ---
    // Connects with the chosen model (the stored driver without the chooser
    // when the chooser box is unticked); on success the model and the
    // options are stored. Then the controls follow.
    virtual void ButConnectClick();
    virtual void ButDisconnectClick();
    virtual void ButAscomPropsClick();
    void CBAscomChooserClick();
    // The ASCOM controls only for the ASCOM model.
    virtual void CBModelChange();
    // Connect and the model while disconnected; disconnect, the device's
    // controls and polling while connected. Scripts call it after they
    // connect or disconnect the device.
    virtual void UpdateControls();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    // The device behind the window; null without the camera window's set of
    // facades, which then counts as not connected.
    virtual TGlobalDevice* Device() = 0;
    // Whether the facade holds a driver; a window whose driver can lose its
    // connection asks the driver instead.
    virtual bool DeviceConnected();
    // The facade's connect with the model; true when connected.
    virtual bool ConnectDevice(int32_t model, bool direct) = 0;
    virtual void DeviceSetupDialog() = 0;
    // The settings of the model choice that every device keeps.
    struct TModelOptions
    {
        // The driver chosen last.
        std::string& AscomName;
        int32_t& Protocol;
        bool& AscomChooser;
    };
    virtual TModelOptions ModelOptions() const = 0;
    // The model and the chooser box into the options (after a connect only),
    // and back at creation: a stored model the list lacks is ignored, or,
    // with Clamp, the nearest one taken.
    void SaveModel();
    void LoadModel(bool clamp);
    // The device page's settings into the options.
    virtual void SaveOptions() = 0;
    virtual std::vector<QWidget*> DeviceControls() = 0;
    virtual vcl::TTimer& PollTimer() = 0;
    // The item of CBModel that means ASCOM.
    virtual int32_t AscomModel() const { return 1; }

    // Lays out the Setup page under the two tabs; the device page is the
    // window's own. The Setup page is the active one.
    void BuildSetupPage(const char* devicePage, std::initializer_list<const char*> models, int32_t width,
                        int32_t height);
    // Connect and the other pattern handlers on their controls.
    void WirePatternControls();
    // The "Read every" row of the Setup options: Caption at the left (null
    // where the window's own check box stands there), the period edit from
    // EditLeft, Minimum to 5 s by Step (whole seconds for a step of 1),
    // holding Seconds brought into that range, and its unit "s".
    void SetupPollRow(vcl::TLabel* caption, TNumEdit& edit, vcl::TLabel& unit, int32_t editLeft,
                      double minimum, double step, double seconds);

    void FormClose(vcl::TCloseAction& action) override;

    // The windows' few larger and smaller texts.
    static void SetFontSize(QWidget& widget, int32_t points);
};

} // namespace ov
