#pragma once

#include "devicewindows/ConnectAll.h"
#include "ui/QKButton.h"
#include "vcl/TBitmap.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TForm.h"

#include <array>

namespace ov {

// "Connect all": one tick box per observatory device and, for all but the
// cameras, a button that says whether the device's window opens too. Connect
// stores the choices in the camera options and connects the ticked devices
// through the device bridge (ConnectAll.h). The camera window makes it for one
// use and shows it modally.
class TFormGUIConnectAll : public vcl::TForm
{
public:
    explicit TFormGUIConnectAll(QWidget* parent = nullptr);

    vcl::TCheckBox CBMainCamera{this};
    vcl::TCheckBox CBGuideCamera{this};
    vcl::TCheckBox CBFilterWheel{this};
    vcl::TCheckBox CBTelescope{this};
    vcl::TCheckBox CBFocuser{this};
    vcl::TCheckBox CBFocuser2{this};
    vcl::TCheckBox CBRotator{this};
    vcl::TCheckBox CBSwitches1{this};
    vcl::TCheckBox CBSwitches2{this};
    vcl::TCheckBox CBCover{this};
    vcl::TCheckBox CBSafetyMonitor{this};
    vcl::TCheckBox CBWeather{this};
    vcl::TCheckBox CBDome{this};
    // The show-window buttons: Tag 1 opens the window, 0 not.
    TXMButton ButFilterWheel{this};
    TXMButton ButTelescope{this};
    TXMButton ButFocuser{this};
    TXMButton ButFocuser2{this};
    TXMButton ButRotator{this};
    TXMButton ButSwitches1{this};
    TXMButton ButSwitches2{this};
    TXMButton ButCover{this};
    TXMButton ButSafetyMonitor{this};
    TXMButton ButWeather{this};
    TXMButton ButDome{this};
    vcl::TButton ButConnect{this};
    vcl::TButton ButCancel{this};

    // --- Handlers ---
    // Every device box but the cameras'.
    void CBTelescopeClick() { UpdateShowButtons(); }
    // Every show-window button.
    void ButTelescopeClick(TXMButton& button) { ToggleShowButton(button); }
    void ButConnectClick();

    // --- Operations ---
    void LoadChoices();
    // A show-window button is there only while its device is ticked.
    void UpdateShowButtons();
    void ToggleShowButton(TXMButton& button);
    // The boxes and the buttons' Tags (of unticked devices too) as masks.
    TConnectAllChoices Choices() const;

protected:
    void FormCreate() override;

private:
    // One row of the table: its box and its button (none for the cameras).
    struct TRowControls
    {
        const TConnectAllRow* Row;
        vcl::TCheckBox* Box;
        TXMButton* Show;
    };

    void BuildLayout();
    void DrawShowButton(TXMButton& button);

    std::array<TRowControls, kConnectAllRows.size()> rows_;
    vcl::TBitmap bmpYes_;
    vcl::TBitmap bmpNo_;
};

} // namespace ov
