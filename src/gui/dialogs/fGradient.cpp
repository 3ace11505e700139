/*
 * Keeps two views of one shift in step, radius with angle and dX with dY, beside a low-pass value
 * and a Laplacian mode that turns the shift off. Edits of radius, angle and low pass meet in
 * EdRChange, which updates the bars, derives dX and dY and asks for a preview; typed dX or dY come
 * in through EdXYChange. Keyboard focus tells the control the user works in from those that
 * follow, which keeps the two views from setting each other in circles.
 */
#include "dialogs/fGradient.h"

#include "documents/uAstroDoc.h"

#include <initializer_list>
#include <tuple>

namespace ov {

TFormGradient::TFormGradient(QWidget* parent) : TLiveFilterForm(parent)
{
    SetCaption("Gradient");
    HelpContext = 520;
    AttachFrame(Engine);
    const std::initializer_list<std::tuple<int32_t, vcl::TLabel*, const char*, TMXTrack*, TNumEdit*>> rows{
        {TGradientEngine::kSigma, &LabSigma, "Low pass", &TbSigma, &EdSigma},
        {TGradientEngine::kRadius, &LabR, "Radius", &TbR, &EdR},
        {TGradientEngine::kAngle, &LabA, "Angle", &TbA, &EdA}};
    for (const auto& [index, label, text, track, edit] : rows) {
        label->SetText(text);
        BindParameter(index, *edit, *track);
        // Assigned after BindParameter, so that EdRChange is the handler that stays.
        edit->OnChange = [this](vcl::TComponent* sender) { EdRChange(sender); };
        // The parameter index also serves as the row number, so the engine's indices decide the
        // order of the rows.
        PlaceRow(index, label, *track, *edit);
    }
    TbSigma.OnChange = [this](vcl::TComponent*) { TrackChange(TGradientEngine::kSigma); };
    TbR.OnChange = [this](vcl::TComponent*) { ShiftTrackChange(TGradientEngine::kRadius); };
    TbA.OnChange = [this](vcl::TComponent*) { ShiftTrackChange(TGradientEngine::kAngle); };
    EdR.SetDecimals(1);
    LabXY.SetText("dX,dY");
    for (TNumEdit* edit : {&EdX, &EdY}) {
        edit->MinValue = -100.0;
        edit->MaxValue = 100.0;
        edit->Increment = 0.1;
        edit->SetDecimals(1);
        edit->OnChange = [this, edit](vcl::TComponent*) { EdXYChange(*edit); };
    }
    CBLaplacian.SetText("Laplacian");
    CBLaplacian.OnClick = [this](vcl::TComponent*) { CBLaplacianClick(); };
    CBVisualize.SetText("Adjust visualization");
    CBVisualize.SetChecked(true);
    CBVisualize.OnClick = [this](vcl::TComponent*) { CBVisualizeClick(); };
    FinishLayout(5);
    const int32_t shiftRow = EdA.y() + 28;
    LabXY.setGeometry(10, shiftRow + 3, 64, 18);
    EdX.setGeometry(76, shiftRow, 70, 22);
    EdY.setGeometry(152, shiftRow, 70, 22);
    CBLaplacian.setGeometry(10, shiftRow + 31, 110, 18);
    CBVisualize.setGeometry(130, shiftRow + 31, 180, 18);
}

void TFormGradient::SetDocument(const TLiveLaunch& launch)
{
    // The shown values move every track bar and make dX, dY before the
    // Laplacian box can hold radius and angle back.
    CBLaplacian.SetChecked(false);
    TLiveFilterForm::SetDocument(launch);
    CBLaplacian.SetChecked(TGradientEngine::ShownLaplacian());
    CBVisualize.SetChecked(TGradientEngine::ShownVisualize());
    // Called directly because the box may already have had this state, in which case no click
    // handler need have run.
    ApplyLaplacian();
}

void TFormGradient::EdRChange(vcl::TComponent* sender)
{
    const bool fromBox = sender == &CBLaplacian;
    // While the Laplacian is on, radius, angle and the null call from dX, dY are ignored; low pass
    // and the box itself still get through.
    if (!fromBox && sender != &EdSigma && CBLaplacian.Checked()) return;
    Engine.OtherChanged();
    for (int32_t index : {TGradientEngine::kRadius, TGradientEngine::kAngle, TGradientEngine::kSigma}) {
        TMXTrack& track = Track(index);
        // The bar the user is dragging is left alone, or the position computed back from its edit
        // could pull it from under the mouse.
        if (track.hasFocus() && sender != nullptr) continue;
        track.SetValue(Engine.Parameters()[static_cast<size_t>(index)].Scale.Position(Edit(index).Value()));
    }
    // dX and dY are not rewritten while the user types in one of them.
    if (!EdX.hasFocus() && !EdY.hasFocus()) {
        const TGradientEngine::TShift shift = TGradientEngine::ShiftOf(EdR.Value(), EdA.Value());
        EdX.SetValue(shift.X);
        EdY.SetValue(shift.Y);
    }
    // Typing dX sets radius and then angle, and either may call here with itself as sender. Those
    // calls stop at this point; the closing null call goes on, so the preview is asked for once,
    // with both values in place.
    if (sender != nullptr && (EdX.hasFocus() || EdY.hasFocus())) return;
    Engine.PreviewIfRealtime();
}

void TFormGradient::EdXYChange(TNumEdit& edit)
{
    // EdRChange sets these edits too. Without this test such a change would be turned back into
    // radius and angle.
    if (!edit.hasFocus()) return;
    const TGradientEngine::TShift shift{EdX.Value(), EdY.Value()};
    EdR.SetValue(TGradientEngine::RadiusOf(shift));
    EdA.SetValue(TGradientEngine::AngleOf(shift));
    EdRChange(nullptr);
}

void TFormGradient::ShiftTrackChange(int32_t index)
{
    TrackChange(index);
    if (!Track(index).hasFocus()) return;
    // The edits are painted at once, so their numbers keep up with the bar during a drag.
    for (TNumEdit* edit : {&EdR, &EdA, &EdX, &EdY})
        edit->repaint();
}

void TFormGradient::ApplyLaplacian()
{
    // The low-pass edit is not in this list because EdRChange accepts it in both modes.
    const bool shift = !CBLaplacian.Checked();
    for (QWidget* control : std::initializer_list<QWidget*>{&EdR, &EdA, &EdX, &EdY, &LabXY, &LabR, &LabA})
        control->setEnabled(shift);
}

void TFormGradient::CBLaplacianClick()
{
    ApplyLaplacian();
    // When code sets the box, as SetDocument does, only the enabling changes unless the box has
    // the focus; the preview is for the user's own click.
    if (!isVisible() || !CBLaplacian.hasFocus()) return;
    for (TNumEdit* edit : {&EdR, &EdA, &EdX, &EdY})
        edit->repaint();
    EdRChange(&CBLaplacian);
}

void TFormGradient::CBVisualizeClick()
{
    // Only ticking the box acts at once on the document. Clearing it leaves the present display
    // levels as they are.
    if (!isVisible() || !CBVisualize.hasFocus() || !CBVisualize.Checked() || Engine.Document == nullptr)
        return;
    Engine.Document->Image->SetSymmetricLevels();
    Engine.Document->UpdateAllViews();
}

bool TFormGradient::BoxChecked(int32_t index)
{
    if (index == TGradientEngine::kLaplacianBox) return CBLaplacian.Checked();
    return index == TGradientEngine::kVisualizeBox && CBVisualize.Checked();
}

} // namespace ov
