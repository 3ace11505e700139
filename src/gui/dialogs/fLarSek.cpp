/*
 * Runs the Larson-Sekanina dialog, whose centre can be typed or taken from the one the engine
 * detects in the document. Radius and angle use the base class's rows; both centre edits share
 * EdXChange, which updates the engine, then the labels, then the preview.
 */
#include "dialogs/fLarSek.h"

namespace ov {

void TCentreLabel::mousePressEvent(QMouseEvent* event)
{
    vcl::TLabel::mousePressEvent(event);
    // The base class handles the press first; a label with no handler set does nothing more.
    if (OnClick) OnClick();
}

TFormLarSek::TFormLarSek(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Larson-Sekanina");
    HelpContext = TLarSekEngine::kHelpTopic;
    AttachFrame(Engine);
    BindParameterRow(TLarSekEngine::kDeltaR, 0, LabR, "Delta R", TbR, EdR);
    BindParameterRow(TLarSekEngine::kAngle, 1, LabA, "Angle", TbA, EdA);
    EdR.SetDecimals(1);
    EdA.SetDecimals(1);
    for (auto [index, edit] : {std::pair{TLarSekEngine::kX, &EdX}, std::pair{TLarSekEngine::kY, &EdY}}) {
        BindEdit(index, *edit);
        edit->SetDecimals(1);
        // The index is captured by value, so the shared handler knows which of the two edits
        // changed.
        edit->OnChange = [this, index](vcl::TComponent* sender) { EdXChange(index, sender); };
    }
    LabX.OnClick = [this] { EdX.SetValue(Engine.DetectedX()); };
    LabY.OnClick = [this] { EdY.SetValue(Engine.DetectedY()); };
    CBBlackBorder.SetText("Black border");
    CBBlackBorder.OnClick = [this](vcl::TComponent*) {
        Engine.OtherChanged();
        Engine.PreviewIfRealtime();
    };
    FinishLayout(4);
    LabX.setGeometry(10, 77, 100, 18);
    EdX.setGeometry(112, 74, 78, 22);
    LabY.setGeometry(196, 77, 70, 18);
    EdY.setGeometry(272, 74, 78, 22);
    CBBlackBorder.setGeometry(10, 106, 160, 18);
}

void TFormLarSek::SetDocument(const TLiveLaunch& launch)
{
    // The centre is detected before the base class takes the launch, so it is known by the time
    // values are shown. The labels come last, as their text is drawn from the engine.
    if (launch.Document != nullptr) Engine.DetectCentre(*launch.Document);
    CBBlackBorder.SetChecked(TLarSekEngine::ShownBlackBorder());
    TLiveFilterForm::SetDocument(launch);
    ShowLabels();
}

void TFormLarSek::EdXChange(int32_t index, vcl::TComponent* sender)
{
    // The last argument tells the engine whether a control raised the change or it was called with
    // a null sender.
    Engine.EditChanged(index, Edit(index).Value(), false, sender != nullptr);
    Engine.CentreChanged(isVisible());
    ShowLabels();
    Engine.PreviewIfRealtime();
}

void TFormLarSek::ShowLabels()
{
    LabX.SetText(QString::fromStdString(Engine.LabelX()));
    LabY.SetText(QString::fromStdString(Engine.LabelY()));
    LabY.setVisible(Engine.LabelYVisible());
}

bool TFormLarSek::BoxChecked(int32_t index)
{
    return index == TLarSekEngine::kBlackBorderBox && CBBlackBorder.Checked();
}

} // namespace ov
