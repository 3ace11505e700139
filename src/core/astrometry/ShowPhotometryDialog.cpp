/*
 * Hands a document to the photometric calibration form and, when apply is set, accepts or cancels
 * it at once, or else shows it modally. Where no form is available, a headless one with its own
 * calibration object takes over, so applying works there too.
 */
#include "astrometry/IFormPhotom.h"
#include "astrometry/TPhotometricCalibration.h"
#include "vcl/FormFactory.h"

namespace ov {

namespace {

// The calibration without a screen: scripts still calibrate, and showing
// answers Cancel.
class THeadlessPhotom : public IFormPhotom
{
public:
    TPhotometricCalibration& Calibration() override { return calibration_; }
    void SetDocument(TAstroDocument* document) override { calibration_.SetDocument(document); }
    void PressOk() override { calibration_.Ok(); }
    void PressCancel() override { calibration_.Cancel(); }
    vcl::TModalResult ShowModal() override
    {
        calibration_.Cancel();
        return vcl::mrCancel;
    }

private:
    TPhotometricCalibration calibration_;
};

IFormPhotom& PhotometryDialog()
{
    if (IFormPhotom* form = vcl::TFormFactory<IFormPhotom>::Ensure()) return *form;
    static THeadlessPhotom headless;
    return headless;
}

} // namespace

bool ShowPhotometryDialog(TAstroDocument* document, bool apply)
{
    if (document == nullptr) return false;
    IFormPhotom& form = PhotometryDialog();
    form.SetDocument(document);
    if (apply) {
        // OkEnabled is read after SetDocument and before the press, so the result reports whether
        // Ok was pressed.
        const bool ok = form.Calibration().OkEnabled;
        if (ok)
            form.PressOk();
        else
            form.PressCancel();
        return ok;
    }
    form.ShowModal();
    // The answer tells whether a form was installed, not which button closed it.
    return vcl::TFormFactory<IFormPhotom>::Installed();
}

} // namespace ov
