#pragma once

#include "tools/TAskPrompt.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TLabel.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAImage;

// The prompt for two to six numbers in a row. The caller sets the form's
// caption, fills the fields, shows it modally and reads the values through
// GetValues3 .. GetValues6 after OK (each limited to its field's range).
// With remember, the fields take the values last accepted under the same
// caption.
//
//   TAskManyf& ask = *AskManyf();
//   ask.SetCaption("Border");
//   ask.SetField(1, 10, 0, 1000, 1, true, true);
//   ask.SetField(2, 10, 0, 1000, 1, true, true);
//   ask.SetFieldCount(2);
class TAskManyf : public TAskPrompt
{
public:
    explicit TAskManyf(QWidget* parent = nullptr);

    TNumEdit Ed1{this};
    TNumEdit Ed2{this};
    TNumEdit Ed3{this};
    TNumEdit Ed4{this};
    TNumEdit Ed5{this};
    TNumEdit Ed6{this};
    vcl::TLabel LabRot{this};
    QWidget PanelButtons{this};
    vcl::TButton ButOk{&PanelButtons};
    vcl::TButton ButCa{&PanelButtons};

    struct TField
    {
        double Start = 0.0;
        double Minimum = 0.0;
        double Maximum = 0.0;
        double Increment = 1.0;
    };
    // Fields 1..3, each with one decimal when its start has a fraction, then
    // three fields shown.
    void SetFields3(const TField& f1, const TField& f2, const TField& f3, bool alwaysInteger, bool remember);
    // Field Index (1..6; nothing otherwise) without decimals.
    void SetField(int32_t index, double start, double minimum, double maximum, double increment,
                  bool alwaysInteger, bool remember);
    // Limits +-1e20, step 1.
    void SetFieldSymmetric(int32_t index, double start, bool alwaysInteger, bool remember);
    // 0 or 1.
    void SetFieldUnit(int32_t index, double start, bool remember);
    // Shows fields 1..Count; raises "Number of fields" outside 2..6.
    void SetFieldCount(int32_t count);
    // The angle and the centre of a rotation: a centre of (0, 0) becomes the
    // image's centre (or (-1, -1) without an image); Hint, when not empty,
    // is shown below.
    void SetupAngleCentre(const TAImage* image, double angle, double centreX, double centreY, bool remember,
                          const std::string& hint);

    void GetValues3(double& v1, double& v2, double& v3);
    void GetValues4(double& v1, double& v2, double& v3, double& v4);
    void GetValues5(double& v1, double& v2, double& v3, double& v4, double& v5);
    void GetValues6(double& v1, double& v2, double& v3, double& v4, double& v5, double& v6);

    struct TMemory
    {
        std::string Caption;
        std::array<double, 6> Values{};
    };
    // The values last accepted, and their caption; empty caption: none.
    static TMemory& Memory();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    TNumEdit* Edit(int32_t index);
    bool Remembered() const;
    void ButOkClick();

    std::array<TNumEdit*, 6> edits_;
    int32_t field1Width_ = 0;
};

// The one TAskManyf of the program, made at start; null before.
TAskManyf* AskManyf();

} // namespace ov
