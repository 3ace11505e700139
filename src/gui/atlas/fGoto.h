#pragma once

#include "vcl/ModalResult.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <string>

namespace ov {

// The coordinates dialog: a sky position typed as right ascension and
// declination ("05 35 17 -05 23 28", hours unless a degree sign follows the
// right ascension). OK only for a position in range.
class TFormGoto : public vcl::TForm
{
public:
    explicit TFormGoto(QWidget* parent = nullptr);

    vcl::TLabel LabCoord{this};
    vcl::TEdit EdCoord{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCancel{this};

    // The position after OK, in degrees.
    double GetRA() const { return ra_; }
    double GetDec() const { return dec_; }
    // The observation date the position refers to (TDateTime), 0 for none.
    double Date = 0.0;

private:
    void EdCoordChange();
    void ButOKClick();

    double ra_ = 0.0;
    double dec_ = 0.0;
};

// The dialog, made on first use; null before.
TFormGoto* FormGoto();
// Makes the dialog when needed, sets its date when SetDate, shows it
// modally and returns the result (mrOk after a valid position).
vcl::TModalResult ShowGotoDialog(QWidget* owner, bool setDate, double date);

} // namespace ov
