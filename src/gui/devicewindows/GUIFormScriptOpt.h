#pragma once

#include "devicewindows/TargetScript.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <string>
#include <vector>

namespace ov {

class TATargetList;
class TFormGUITelescope;

// "Create scripted sequence": how a script made from the target list visits
// the targets (a table written now or the list read when the script runs,
// positions known now or computed then), whether it centres each target by
// plate solving and whether it skips targets standing too low. It only
// writes the text; the script window shows it for review.
//
//   form->TargetList = &list;
//   form->Resolve = resolver;
//   if (form->ShowModal() == vcl::mrOk && form->WriteTargetScript()) show(form->Output);
class TFormGUIScriptOpt : public vcl::TForm
{
public:
    explicit TFormGUIScriptOpt(QWidget* parent = nullptr);

    TMyRadButton RBFixed{this};
    TMyRadButton RBDynamic{this};
    TMyRadButton RBVarFixed{this};
    TMyRadButton RBVarDynamic{this};
    TMyChkBox CBCenter{this};
    TMyChkBox CBSkipBelow{this};
    TNumEdit EdAltitude{this};
    vcl::TLabel LabAltitude{this};
    TXMButton ButOK{this};
    TXMButton XMButton2{this};
    TQKLang QKLang1{this};

    // The list the script is made from, and how its moving targets are
    // positioned now; set before the dialog is shown.
    TATargetList* TargetList = nullptr;
    TTargetResolver Resolve;

    // The script's lines, one per entry.
    std::vector<std::string> Output;

    // Stores the altitude limit (shared with the target runner), then fills
    // Output as the dialog's choices say. False with Output empty when a
    // moving target cannot be positioned, after telling the user.
    bool WriteTargetScript();
    // The choices of the controls.
    TTargetScriptChoice Choice();

    void CBSkipBelowClick();

protected:
    void FormCreate() override;
    void FormShow() override;
};

// The dialog while it exists (it is made on first use and then kept).
TFormGUIScriptOpt* FormGUIScriptOpt();

// The telescope window's "Create scripted sequence", once the orbits its
// moving targets need are loaded: the dialog for the window's target list
// and, on OK, the script in the script window beside the camera window.
void CreateScriptedSequence(TFormGUITelescope& telescope);

} // namespace ov
