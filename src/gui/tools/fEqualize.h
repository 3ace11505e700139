#pragma once

#include "documents/forms/IFormEqualize.h"
#include "tools/EqualizeEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

namespace ov {

// The visualization range dialog: black and white levels as two ADU values,
// two percentiles or two sigma figures, and optionally the transfer type,
// for one image ("Min , Max  Visualization range ?") or copied to every
// open image ("Equalize visualization"). Made once, its edits keep the
// values last entered. TEqualizeEngine holds the behaviour.
class TFormEqualize : public vcl::TForm, public IFormEqualize
{
public:
    explicit TFormEqualize(QWidget* parent = nullptr);

    TMyRadButton RBAdu{this};
    TNumEdit EdAdu1{this};
    TNumEdit EdAdu2{this};
    TMyRadButton RBPerc{this};
    TNumEdit EdPerc1{this};
    TNumEdit EdPerc2{this};
    TMyRadButton RBSigma{this};
    TNumEdit EdSigma1{this};
    TNumEdit EdSigma2{this};
    TMyChkBox CBExp{this};
    TNumEdit EdExp{this};
    vcl::TLabel LabExp{this};
    TXMButton ButPreview{this};
    TXMButton ButRealtime{this};
    TXMButton ButOk{this};
    TXMButton ButCancel{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    vcl::TModalResult AskVisualizationRange(TAstroDocument* document, bool equalize, TAImage& image,
                                            const std::function<void()>& callback, bool selectAdu) override;
    // The two values of the chosen method, the method (1 ADU, 2 percentage,
    // 3 sigma) and the type a preview sets.
    void GetValues(double& low, double& high, int32_t& method, int32_t& type);

    // What the edits and choices hold now.
    TEqualizeEngine::TValues Values();
    void Preview();
    void ButOkClick();
    void ButCancelClick();
    void ButRealtimeClick();
    // After any change of a control: steps, looks, and with real time the
    // preview (only for changes of controls with the enabled look).
    void ControlChange(QWidget* sender);

    TEqualizeEngine Engine;

protected:
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;

private:
    // The edit is one of the chosen method (or the exponent while
    // "Transfer function" is checked).
    bool EditLookEnabled(const QWidget* edit) const;
    void UpdateLooks();
    void UpdateIncrements();
    void UpdateExpLabel();
};

// Installs the dialog as the one AskVisualizationRange reaches.
void InstallFormEqualize();

} // namespace ov
