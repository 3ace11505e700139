#pragma once

#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

namespace ov {

// "Field of view calculator": the horizontal field in arcminutes from the
// telescope's focal length and the sensor's width. The last accepted values
// are kept until the program ends.
class TFormFovCalc : public vcl::TForm
{
public:
    // Focal length and sensor width, mm, as the program starts.
    static constexpr double kStartFocal = 2000.0;
    static constexpr double kStartWidth = 7.85;

    explicit TFormFovCalc(QWidget* parent = nullptr);

    vcl::TLabel LabFocal{this};
    TNumEdit EdFocal{this};
    vcl::TLabel LabWidth{this};
    TNumEdit EdWidth{this};
    vcl::TLabel LabFov{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButCancel{this};

    // The field the edits give, arcminutes rounded to 0.1.
    double FieldArcmin();

    // The values accepted last (the start values before any).
    static double& RememberedFocal();
    static double& RememberedWidth();

protected:
    void FormShow() override;

private:
    void ShowField();
};

} // namespace ov
