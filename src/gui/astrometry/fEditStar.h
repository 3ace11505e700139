#pragma once

#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

namespace ov {

struct TStarItem;

// The star editor: the name, the magnitude and the reference switches of
// one star record. OK only with a readable magnitude (or none).
class TFormEditStar : public vcl::TForm
{
public:
    explicit TFormEditStar(QWidget* parent = nullptr);

    vcl::TLabel LabName{this};
    vcl::TEdit EdName{this};
    vcl::TLabel LabMag{this};
    vcl::TEdit EdMag{this};
    vcl::TCheckBox CheckAstroRef{this};
    vcl::TCheckBox CheckPhotoRef{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCancel{this};

    // The controls from Star.
    void Load(const TStarItem& star);
    // The controls into Star; false when the magnitude cannot be read.
    bool Store(TStarItem& star) const;

private:
    void EdMagChange();
};

// Edits Star in the modal star editor; true on OK, Star then updated.
bool EditStarDialog(TStarItem& star);

} // namespace ov
