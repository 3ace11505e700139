/*
 * Runs the flip dialog around one parameter record, params_. SetAvailability fits it to the image
 * and copies it into the boxes, BoxClick copies the boxes back into it and decides whether OK is
 * enabled, and ButOkClick confirms it before the dialog ends with mrOk.
 */
#include "dialogs/fFlip.h"

#include "tools/DialogControls.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"

namespace ov {

namespace {

constexpr int32_t kFlipHelpContext = 404;

} // namespace

// Names TFormFlip as the class behind IFormFlip, so callers of CreateFormFlip need only the
// interface.
void InstallFormFlip()
{
    InstallDialogFactory<IFormFlip, TFormFlip>();
}

IFormFlip* CreateFormFlip()
{
    return vcl::TFormFactory<IFormFlip>::Ensure();
}

TFormFlip::TFormFlip(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Flip");
    HelpContext = kFlipHelpContext;
    GBSide.SetText("Side");
    GBSide.setGeometry(8, 6, 120, 80);
    RBHor.SetText("Horizontal");
    RBHor.setGeometry(10, 22, 100, 20);
    RBVer.SetText("Vertical");
    RBVer.setGeometry(10, 48, 100, 20);
    GBApply.SetText("Apply");
    GBApply.setGeometry(136, 6, 140, 128);
    const std::pair<TMyChkBox*, const char*> parts[] = {
        {&CBImage, "Image"}, {&CBAstrometry, "Astrometry"}, {&CBMask, "Mask"}, {&CBStars, "Stars"}};
    // The four part boxes stand 25 pixels apart, at 22, 47, 72 and 97.
    int32_t top = 22;
    for (const auto& [box, caption] : parts) {
        box->SetText(caption);
        box->setGeometry(10, top, 120, 20);
        top += 25;
    }
    for (TMyChkBox* box : {&RBHor, &RBVer, &CBImage, &CBAstrometry, &CBMask, &CBStars}) {
        // Each box is checked before it gets its handler; otherwise BoxClick could run while later
        // boxes are still unchecked.
        box->SetChecked(true);
        box->OnClick = [this](vcl::TComponent*) { BoxClick(); };
    }
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 144, 284);
}

void TFormFlip::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

void TFormFlip::SetAvailability(bool mask, bool astrometry, bool stars)
{
    params_.SetAvailability(mask, astrometry, stars);
    // Each box's click reads all boxes: set them from a copy.
    const TFlipParams wanted = params_;
    CBMask.setEnabled(mask);
    CBAstrometry.setEnabled(astrometry);
    CBStars.setEnabled(stars);
    CBMask.SetChecked(wanted.Mask);
    CBAstrometry.SetChecked(wanted.Astrometry);
    CBStars.SetChecked(wanted.Stars);
    // Reads the boxes once more, so params_ and the OK button agree with them even when no box
    // changed its state.
    BoxClick();
}

void TFormFlip::BoxClick()
{
    params_.Horizontal = RBHor.Checked();
    params_.Vertical = RBVer.Checked();
    params_.Image = CBImage.Checked();
    params_.Astrometry = CBAstrometry.Checked();
    params_.Mask = CBMask.Checked();
    params_.Stars = CBStars.Checked();
    ButOk.setEnabled(params_.OkEnabled());
}

void TFormFlip::ButOkClick()
{
    // The record is refreshed before Confirm, which therefore works on what the boxes show now.
    BoxClick();
    params_.Confirm();
    SetModalResult(vcl::mrOk);
}

} // namespace ov
