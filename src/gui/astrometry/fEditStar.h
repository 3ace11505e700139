#pragma once

#include "astrometry/EditStarValues.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

namespace ov {

struct TStarItem;

// "Edit star": the centroid, flux, magnitude and photometric mark, RA and
// Dec (in degrees and as sexagesimal texts, each view following the other
// while it has the focus) with the astrometric mark, the B-V colour index
// and the name of one star record.
class TFormEditStar : public vcl::TForm
{
public:
    explicit TFormEditStar(QWidget* parent = nullptr);

    vcl::TGroupBox GroupCentroid{this};
    TNumEdit EdX{&GroupCentroid};
    TNumEdit EdY{&GroupCentroid};
    vcl::TGroupBox GroupRADec{this};
    TNumEdit EdRA{&GroupRADec};
    TNumEdit EdDec{&GroupRADec};
    vcl::TEdit EdRaHms{&GroupRADec};
    vcl::TEdit EdDeHms{&GroupRADec};
    TMyChkBox CBRefA{&GroupRADec};
    vcl::TGroupBox GroupFlux{this};
    TNumEdit EdVal{&GroupFlux};
    TNumEdit EdMag{&GroupFlux};
    TMyChkBox CBRefP{&GroupFlux};
    TNumEdit EdBV{&GroupFlux};
    TMyChkBox CBBV{&GroupFlux};
    vcl::TGroupBox GroupName{this};
    vcl::TEdit EdName{&GroupName};
    TXMButton ButOk{this};
    TXMButton ButCancel{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    // The dialog's state between showing and OK.
    TEditStarState State;

    // The controls from the record.
    void Fill(const TStarItem& star);
    // The controls' values.
    TEditStarValues Values();
    // The values into the record, as OK writes them.
    void WriteBack(TStarItem& star);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void EdRAChange();
    void EdRaHmsChange();
    void EdDecChange();
    void EdDeHmsChange();
    void EdMagChange();

    // Set while Fill writes the controls: their handlers stand still.
    bool filling_ = false;
};

// Edits Star in the dialog: true on OK, Star then rewritten. The dialog is
// made for the call and freed after it.
bool EditStarDialog(TStarItem& star);
// The image windows' "Edit star" edits through this dialog (the program
// installs it at start).
void InstallChildStarEditor();

} // namespace ov
