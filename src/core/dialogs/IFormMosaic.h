#pragma once

namespace ov {

class TAstroDocument;

// The mosaic dialog as the mosaic command reaches it. The command makes it
// through the live-dialog factory of its kind (TLiveDialog::Mosaic), sets
// the mode, binds the new result document and the two sources, shows it and
// presses Preview so that the result is filled at once:
//
//   ILiveDialog* made = CreateLiveDialog(TLiveDialog::Mosaic);
//   LiveDialog(TLiveDialog::Mosaic) = made;
//   IFormMosaic* mosaic = FormMosaic();
//   mosaic->SetCoordsMode(bothSolved);
//   mosaic->SetDocuments(result, d1, d2);
//   mosaic->ShowDialog();
//   PumpMessages();   // then look it up again with FormMosaic()
//   if (IFormMosaic* still = FormMosaic()) still->PressPreview();
class IFormMosaic
{
public:
    virtual ~IFormMosaic() = default;

    // Placement by the astrometric solutions (before SetDocuments).
    virtual void SetCoordsMode(bool on) = 0;
    virtual void SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second) = 0;
    // Shows the dialog modeless.
    virtual void ShowDialog() = 0;
    virtual void PressPreview() = 0;
};

// The open mosaic dialog, null while none is open.
IFormMosaic* FormMosaic();

} // namespace ov
