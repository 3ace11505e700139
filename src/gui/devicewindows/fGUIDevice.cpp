/*
 * Lays out the Setup page shared by the device windows and handles its connect, disconnect and
 * model controls. The derived window supplies the device, its options and its control list through
 * virtual calls, so the handlers here keep no device state of their own. BuildSetupPage has to
 * come before LoadModel, because it fills the model list the stored choice is checked against.
 * Connecting and disconnecting both end in UpdateControls, which sets the enabled states afresh
 * from DeviceConnected.
 */
#include "devicewindows/fGUIDevice.h"

#include "base/options/TOVOptions.h"
#include "devices/TGlobalDevice.h"
#include "devicewindows/DeviceWindowPattern.h"
#include "ui/TNumEdit.h"
#include "vcl/TTimer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ov {

namespace {

constexpr int32_t kDeviceRow = 26;

} // namespace

TFormGUIDevice::TFormGUIDevice(QWidget* parent) : TForm(parent) {}

void TFormGUIDevice::BuildSetupPage(const char* devicePage, std::initializer_list<const char*> models,
                                    int32_t width, int32_t height)
{
    PCDevice.addTab(&TSDevice, devicePage);
    PCDevice.addTab(&TSSetup, "Setup");
    PCDevice.setGeometry(4, 4, width - 8, height - 8);

    LabModel.SetText("Model");
    // Room for "Model (2)" of the second device of a kind.
    LabModel.setGeometry(8, 10, 58, 20);
    CBModel.setGeometry(68, 8, 162, 22);
    for (const char* model : models)
        CBModel.AddItem(QString::fromUtf8(model));
    GBHardware.SetText("Options");
    // The box must end above the button row. With a height of 280 it starts at 38 and is 160 high,
    // so it ends at 198, and the buttons start at 210.
    GBHardware.setGeometry(8, 8 + kDeviceRow + 4, width - 32, height - 8 - 2 * kDeviceRow - 60);
    CBAscomChooser.SetText("ASCOM Chooser");
    CBAscomChooser.setGeometry(8, 20, 130, 22);
    CBAscomChooser.SetChecked(true);
    CBAscomChooser.hide();
    ButAscomProps.SetText("Properties ..");
    ButAscomProps.setGeometry(144, 18, 100, 24);
    ButAscomProps.hide();

    // Each button as wide as its caption needs: "Disconnect" the most.
    const std::tuple<vcl::TButton*, const char*, int32_t> buttons[] = {{&ButConnect, "Connect", 62},
                                                                       {&ButDisconnect, "Disconnect", 78},
                                                                       {&ButClose, "Close", 56},
                                                                       {&ButHelp, "Help", 56}};
    const int32_t top = height - 8 - 36 - kDeviceRow;
    int32_t left = 8;
    for (const auto& [button, caption, buttonWidth] : buttons) {
        button->SetText(caption);
        button->setGeometry(left, top, buttonWidth, 24);
        // Each button starts 4 pixels after the one before it, here at 8, 74, 156 and 216.
        left += buttonWidth + 4;
    }
    ButDisconnect.setEnabled(false);
    for (vcl::TButton* button : {&ButConnect, &ButDisconnect})
        SetFontSize(*button, 9);
    PCDevice.SetActivePageIndex(1);
    setFixedSize(width, height);
}

void TFormGUIDevice::WirePatternControls()
{
    ButConnect.OnClick = [this](vcl::TComponent*) { ButConnectClick(); };
    ButDisconnect.OnClick = [this](vcl::TComponent*) { ButDisconnectClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
    ButAscomProps.OnClick = [this](vcl::TComponent*) { ButAscomPropsClick(); };
    CBAscomChooser.OnClick = [this](vcl::TComponent*) { CBAscomChooserClick(); };
    CBModel.OnChange = [this](vcl::TComponent*) { CBModelChange(); };
}

void TFormGUIDevice::SetupPollRow(vcl::TLabel* caption, TNumEdit& edit, vcl::TLabel& unit, int32_t editLeft,
                                  double minimum, double step, double seconds)
{
    if (caption != nullptr) {
        caption->SetText("Read every");
        caption->setGeometry(8, 48, 80, 20);
    }
    edit.setGeometry(editLeft, 46, 50, 22);
    // The exact comparison holds because callers pass the literal step. A step of 0.5 gives one
    // decimal instead.
    const bool whole = step == 1.0;
    edit.MinValue = minimum;
    edit.MaxValue = 5;
    edit.Increment = step;
    edit.AlwaysInteger = whole;
    edit.SetDecimals(whole ? 0 : 1);
    // Rounding comes before the clamp, so with whole steps 2.4 shows as 2, and a stored 0 is
    // raised to the minimum.
    edit.SetValue(std::clamp(whole ? std::round(seconds) : seconds, minimum, 5.0));
    unit.SetText("s");
    unit.setGeometry(editLeft + 56, 48, 20, 20);
}

void TFormGUIDevice::ButConnectClick()
{
    if (ConnectDevice(CBModel.ItemIndex(), !CBAscomChooser.Checked())) {
        SaveModel();
        SaveOptions();
    }
    UpdateControls();
}

bool TFormGUIDevice::DeviceConnected()
{
    const TGlobalDevice* device = Device();
    return device != nullptr && device->IsConnected();
}

void TFormGUIDevice::SaveModel()
{
    // The struct is const but its members are references, so these assignments write straight into
    // the window's global options.
    const TModelOptions options = ModelOptions();
    options.Protocol = CBModel.ItemIndex();
    options.AscomChooser = CBAscomChooser.Checked();
}

void TFormGUIDevice::LoadModel(bool clamp)
{
    const TModelOptions options = ModelOptions();
    CBAscomChooser.SetChecked(options.AscomChooser);
    // Needs a filled list. With four models, a stored 7 becomes 3 when clamping and otherwise
    // leaves the selection alone.
    if (clamp)
        CBModel.SetItemIndex(std::clamp(options.Protocol, 0, CBModel.ItemCount() - 1));
    else if (options.Protocol >= 0 && options.Protocol < CBModel.ItemCount())
        CBModel.SetItemIndex(options.Protocol);
}

void TFormGUIDevice::ButDisconnectClick()
{
    if (DeviceConnected()) {
        Device()->Disconnect();
        SaveOptions();
    }
    UpdateControls();
}

void TFormGUIDevice::ButAscomPropsClick()
{
    DeviceSetupDialog();
}

void TFormGUIDevice::CBAscomChooserClick()
{
    // Uses isVisibleTo because the window may not be shown yet, as at creation, when isVisible
    // would be false even for a box that is due to appear.
    GBHardware.SetText(QString::fromStdString(HardwareGroupCaption(
        CBAscomChooser.Checked(), CBAscomChooser.isVisibleTo(this), ModelOptions().AscomName)));
}

void TFormGUIDevice::CBModelChange()
{
    const bool ascom = CBModel.ItemIndex() == AscomModel();
    CBAscomChooser.setVisible(ascom);
    ButAscomProps.setVisible(ascom);
    // Must follow the setVisible calls, since the group caption depends on whether the chooser box
    // is visible.
    CBAscomChooserClick();
}

void TFormGUIDevice::UpdateControls()
{
    const bool connected = DeviceConnected();
    ButConnect.setEnabled(!connected);
    CBModel.setEnabled(!connected);
    ButDisconnect.setEnabled(connected);
    for (QWidget* control : DeviceControls())
        control->setEnabled(connected);
    // The poll timer runs exactly while connected, so a derived window need not start or stop it
    // itself.
    PollTimer().SetEnabled(connected);
}

void TFormGUIDevice::SetFontSize(QWidget& widget, int32_t points)
{
    QFont font = widget.font();
    font.setPointSize(points);
    widget.setFont(font);
}

void TFormGUIDevice::FormClose(vcl::TCloseAction& action)
{
    // Closing stores the settings even without a connection. The window is only hidden, so its
    // timer can go on ticking.
    SaveOptions();
    action = vcl::caHide;
}

void TFormGUIDevice::CreateParams(vcl::TCreateParams& params)
{
    GlobalOptions.Misc.ApplyTaskbarStyle(params);
}

} // namespace ov
