/*
 * Declares one form with three roles: a live dialog for the shared slot, the interface the mosaic
 * command calls, and the window its engine talks back to. Button handlers forward to the engine,
 * which can close the form through CloseWindow. The documents arrive only through SetDocuments.
 */
#pragma once

#include "dialogs/IFormMosaic.h"
#include "dialogs/MosaicEngine.h"
#include "documents/forms/LiveDialogs.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"

namespace ov {

// The mosaic dialog ("Mosaic"): the feather border, B's brightness and
// contrast, the nudge buttons and Preview with Realtime. The mosaic command
// reaches it through IFormMosaic; it frees itself when it closes.
class TFormMosaic : public vcl::TForm, public ILiveDialog, public IFormMosaic, protected IMosaicWindow
{
public:
    explicit TFormMosaic(QWidget* parent = nullptr);

    // The group box has to be declared before the controls that take it as parent. Members are
    // destroyed in reverse order, so those controls are gone before their parent tries to delete
    // its children.
    vcl::TGroupBox GBOptions{this};
    TMyChkBox CBBorder{&GBOptions};
    vcl::TLabel LabBX{&GBOptions};
    TNumEdit EdBX{&GBOptions};
    vcl::TLabel LabBY{&GBOptions};
    TNumEdit EdBY{&GBOptions};
    vcl::TLabel LabAdd{&GBOptions};
    TMXTrack TbAdd{&GBOptions};
    TNumEdit EdAdd{&GBOptions};
    vcl::TLabel LabMul{&GBOptions};
    TMXTrack TbMul{&GBOptions};
    TNumEdit EdMul{&GBOptions};
    TXMButton ButL{&GBOptions};
    TXMButton ButR{&GBOptions};
    TXMButton ButU{&GBOptions};
    TXMButton ButD{&GBOptions};
    vcl::TLabel LabDX{&GBOptions};
    vcl::TLabel LabDY{&GBOptions};
    vcl::TPanel PanelCoordsMode{&GBOptions};
    TXMButton ButPreview{&GBOptions};
    TXMButton ButRealtime{&GBOptions};
    TXMButton ButHe{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TQKLang QKLang1{this};

    void BorderChange(QWidget& control);
    void TbAddChange();
    void EdAddChange(vcl::TComponent* sender);
    void TbMulChange();
    void EdMulChange(vcl::TComponent* sender);
    void Nudge(int32_t dx, int32_t dy);
    void ButPreviewClick() { Engine.ButPreviewClick(); }
    void ButRealtimeClick();
    void ButOkClick() { Engine.ButOKClick(); }
    void ButCaClick() { Engine.ButCancelClick(); }

    // ILiveDialog: the mosaic is bound through IFormMosaic.
    void SetDocument(const TLiveLaunch&) override {}
    // The qualified name is needed, since a plain Show() would call this override again without
    // end.
    void Show() override { vcl::TForm::Show(); }
    void DocumentClosing(TAstroDocument* document) override { Engine.DocumentClosed(document); }

    // IFormMosaic
    void SetCoordsMode(bool on) override { Engine.CoordsMode = on; }
    void SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second) override;
    void ShowDialog() override { Show(); }
    // Goes through the button, so the command takes the same path as a user's click.
    void PressPreview() override { ButPreview.Click(); }

    // Declared after the controls, so it is destroyed while they still exist.
    TMosaicEngine Engine{*this};

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyPress(char16_t& key) override;
    // Closing leads to FormClose, which stops the engine and frees the form.
    void CloseWindow() override { Close(); }

private:
    // The controls' values into the engine.
    void ReadControls();
    void ShowNudge();
};

} // namespace ov
