/*
 * Asks for two to six numbers on one form that its callers share, so each use has to set up again
 * what it relies on. The caption goes in first, because it is the key under which remembered
 * values are looked up while the fields are filled. OK copies the caption and the six values into
 * a static record that holds just the latest accepted prompt, and the caller then reads the values
 * back. Closing undoes what the angle and centre set-up changed.
 */
#include "app/dialogs/TAskManyf.h"

#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormRegistry.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kEditWidth = 90;
constexpr int32_t kEditGap = 8;
constexpr int32_t kMargin = 12;
// The angle field is this much narrower than the centre fields.
constexpr int32_t kAngleNarrower = 15;

} // namespace

TAskManyf* AskManyf()
{
    return vcl::FindForm<TAskManyf>();
}

TAskManyf::TMemory& TAskManyf::Memory()
{
    static TMemory memory;
    return memory;
}

TAskManyf::TAskManyf(QWidget* parent) : TAskPrompt(parent), edits_{&Ed1, &Ed2, &Ed3, &Ed4, &Ed5, &Ed6}
{
    for (size_t i = 0; i < edits_.size(); ++i) {
        edits_[i]->setGeometry(kMargin + static_cast<int32_t>(i) * (kEditWidth + kEditGap), 14, kEditWidth,
                               24);
        BindNumberKeys(*edits_[i], ButOk, ButCa);
    }
    field1Width_ = kEditWidth;
    LabRot.setGeometry(kMargin, 44, 400, 20);
    LabRot.SetVisible(false);
    PanelButtons.resize(176, 40);
    ButOk.setGeometry(4, 6, 80, 26);
    ButCa.setGeometry(92, 6, 80, 26);
    SetUpOkCancel(ButOk, ButCa);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    setFixedHeight(110);
    // Comes last, since it reads the sizes of the fields and of PanelButtons and the form's height
    // set above.
    SetFieldCount(3);
}

TNumEdit* TAskManyf::Edit(int32_t index)
{
    return index >= 1 && index <= 6 ? edits_[static_cast<size_t>(index - 1)] : nullptr;
}

bool TAskManyf::Remembered() const
{
    // An empty caption never matches, so a form without a caption does not pick up the record's
    // initial zeros.
    return !Memory().Caption.empty() && Memory().Caption == Text().toStdString();
}

void TAskManyf::SetField(int32_t index, double start, double minimum, double maximum, double increment,
                         bool alwaysInteger, bool remember)
{
    TNumEdit* edit = Edit(index);
    if (!edit) return;
    edit->MinValue = minimum;
    edit->MaxValue = maximum;
    edit->ErrValue = start;
    edit->Increment = increment;
    edit->AlwaysInteger = alwaysInteger;
    edit->SetDecimals(0);
    edit->SetValue(start);
    // The start value goes in first and stays when the caption differs from the remembered one;
    // limits and decimals are set before either value.
    if (remember && Remembered()) edit->SetValue(Memory().Values[static_cast<size_t>(index - 1)]);
}

void TAskManyf::SetFieldSymmetric(int32_t index, double start, bool alwaysInteger, bool remember)
{
    SetField(index, start, -1e20, 1e20, 1, alwaysInteger, remember);
}

void TAskManyf::SetFieldUnit(int32_t index, double start, bool remember)
{
    SetField(index, start, 0, 1, 1, true, remember);
}

void TAskManyf::SetFields3(const TField& f1, const TField& f2, const TField& f3, bool alwaysInteger,
                           bool remember)
{
    const std::array<const TField*, 3> fields = {&f1, &f2, &f3};
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        TNumEdit& edit = *edits_[i];
        edit.MinValue = f.Minimum;
        edit.MaxValue = f.Maximum;
        edit.ErrValue = f.Start;
        edit.Increment = f.Increment;
        edit.AlwaysInteger = alwaysInteger;
        edit.SetDecimals(f.Start != std::trunc(f.Start) ? 1 : 0);
        edit.SetValue(f.Start);
    }
    SetFieldCount(3);
    if (remember && Remembered())
        for (size_t i = 0; i < edits_.size(); ++i)
            edits_[i]->SetValue(Memory().Values[i]);
}

void TAskManyf::SetFieldCount(int32_t count)
{
    if (count < 2 || count > 6) throw EOrvetica("Number of fields");
    for (int32_t i = 1; i <= 6; ++i)
        Edit(i)->SetVisible(i <= count);
    const TNumEdit& last = *Edit(count);
    // With three fields the last one starts at 12 + 2 * 98 = 208 and is 90 wide, so the form gets
    // 208 + 99 = 307; the extra tenth leaves a right margin.
    const int32_t width = last.x() + RoundClamped(last.width() * 1.1);
    setFixedWidth(std::max(width, PanelButtons.width() + kMargin));
    PanelButtons.move(this->width() - PanelButtons.width(), height() - PanelButtons.height());
}

void TAskManyf::SetupAngleCentre(const TAImage* image, double angle, double centreX, double centreY,
                                 bool remember, const std::string& hint)
{
    if (centreX == 0 && centreY == 0) {
        // Pixels count from 0: an image 101 wide has its centre at 50, one 100 wide at 49.5. Only
        // both coordinates at 0 ask for this; (0, 5) is taken as given.
        centreX = image ? (image->Width() - 1) / 2.0 : -1;
        centreY = image ? (image->Height() - 1) / 2.0 : -1;
    }
    SetField(1, angle, -360, 360, 0.5, false, false);
    SetField(2, centreX, 0, 0, 0.5, false, false);
    SetField(3, centreY, 0, 0, 0.5, false, false);
    Ed1.resize(Ed2.width() - kAngleNarrower, Ed1.height());
    // Only the angle is taken from the last accepted prompt; the centre stays the one passed in or
    // derived from this image.
    if (remember && Remembered()) Ed1.SetValue(Memory().Values[0]);
    LabRot.SetText(QString::fromStdString(hint));
    LabRot.SetVisible(!hint.empty());
    SetFieldCount(3);
}

void TAskManyf::GetValues3(double& v1, double& v2, double& v3)
{
    v1 = Ed1.GetValue();
    v2 = Ed2.GetValue();
    v3 = Ed3.GetValue();
}

void TAskManyf::GetValues4(double& v1, double& v2, double& v3, double& v4)
{
    GetValues3(v1, v2, v3);
    v4 = Ed4.GetValue();
}

void TAskManyf::GetValues5(double& v1, double& v2, double& v3, double& v4, double& v5)
{
    GetValues4(v1, v2, v3, v4);
    v5 = Ed5.GetValue();
}

void TAskManyf::GetValues6(double& v1, double& v2, double& v3, double& v4, double& v5, double& v6)
{
    GetValues5(v1, v2, v3, v4, v5);
    v6 = Ed6.GetValue();
}

void TAskManyf::FormShow()
{
    Ed1.setFocus();
}

void TAskManyf::FormClose(vcl::TCloseAction&)
{
    LabRot.SetVisible(false);
    // SetupAngleCentre made Ed1 15 narrower; the form is used again, so the next prompt must find
    // the full width.
    Ed1.resize(field1Width_, Ed1.height());
}

void TAskManyf::ButOkClick()
{
    // Stores the hidden fields as well, and runs only on OK: Cancel leaves the record as it was.
    Memory().Caption = Text().toStdString();
    for (size_t i = 0; i < edits_.size(); ++i)
        Memory().Values[i] = edits_[i]->GetValue();
    SetModalResult(vcl::mrOk);
}

} // namespace ov
