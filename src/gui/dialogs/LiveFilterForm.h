#pragma once

#include "dialogs/LiveFilterFrame.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

#include <cstdint>
#include <vector>

namespace ov {

class TMXTrack;
class TNumEdit;
namespace vcl {
class TLabel;
}

// The form every live dialog derives from. The dialog's behaviour lives in
// its engine, a core TLiveFilterFrame (dialogs/LiveFilterFrame.h) that the
// form owns: the form only shows the controls, forwards their handlers to the
// engine and does what the engine asks of a window. What the form adds:
// stays on top, fixed size, key preview, the shared dialog position
// (TOVOptions), the framed group with Preview + Realtime (one strip) and
// Compare, and Help, OK and Cancel below it.
//
// A dialog is a small subclass:
//
//   class TFormGauss : public TLiveFilterForm
//   {
//   public:
//       explicit TFormGauss(QWidget* parent) : TLiveFilterForm(parent)
//       {
//           AttachFrame(Engine);
//           BindParameter(TGaussEngine::kSigma, EdSigma, TbSigma);   // ranges from the engine's table
//           TbSigma.OnChange = [this](vcl::TComponent*) { TbSigmaChange(); };
//           EdSigma.OnChange = [this](vcl::TComponent* sender) { EdSigmaChange(sender); };
//           PlaceRow(0, &LabSigma, TbSigma, EdSigma);
//           FinishLayout(2);
//       }
//       void TbSigmaChange() { TrackChange(TGaussEngine::kSigma); }
//       void EdSigmaChange(vcl::TComponent* sender) { EditChange(TGaussEngine::kSigma, sender); }
//       TGaussEngine Engine{this, *this};
//   };
//
// and is made by its launcher through the factory InstallLiveDialogs puts in
// place. It frees itself when it closes.
class TLiveFilterForm : public vcl::TForm, public ILiveDialog, protected ILiveFilterWindow
{
public:
    vcl::TGroupBox GroupBox1{this};
    TXMButton ButPreview{&GroupBox1};
    TXMButton ButRealtime{&GroupBox1};
    TXMButton ButCompare{&GroupBox1};
    TXMButton ButHe{this};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TQKLang QKLang1{this};

    // ILiveDialog: the shown values into the edits (their handlers move the
    // track bars), then the document is bound.
    void SetDocument(const TLiveLaunch& launch) override;
    void Show() override { vcl::TForm::Show(); }
    void DocumentClosing(TAstroDocument* document) override { DocumentClosed(document); }
    // The dialog's own document closes: the image is restored and the dialog
    // closes before this returns.
    void DocumentClosed(TAstroDocument* document);

    void ButPreviewClick() { Frame().ButPreviewClick(); }
    void ButRealtimeClick() { Frame().ButRealtimeClick(); }
    void ButCompareClick() { Frame().ButCompareClick(); }
    void ButOKClick() { Frame().ButOKClick(); }
    void ButCaClick() { Close(); }
    void ButHeClick();

    TLiveFilterFrame& Frame() const { return *frame_; }
    // The edit and the track bar of parameter Index.
    TNumEdit& Edit(int32_t index) const;
    TMXTrack& Track(int32_t index) const;

protected:
    explicit TLiveFilterForm(QWidget* parent);

    // The subclass's constructor gives the form its engine first of all.
    void AttachFrame(TLiveFilterFrame& frame);
    // Parameter Index of the engine is shown by Edit and Track: both take
    // their ranges, steps and digits from the engine's table.
    void BindParameter(int32_t index, TNumEdit& edit, TMXTrack& track);
    // BindParameter, Label's text, the change handlers of both controls and
    // the controls placed in row Row: a plain parameter in one call.
    void BindParameterRow(int32_t index, int32_t row, vcl::TLabel& label, const char* text, TMXTrack& track,
                          TNumEdit& edit);
    // The change handlers of a parameter's track bar and edit.
    void TrackChange(int32_t index);
    void EditChange(int32_t index, vcl::TComponent* sender);
    // Between setting the track bar and the Realtime preview.
    virtual void EditFollowUp(int32_t /*index*/) {}
    // The engine's shown values into the edits.
    virtual void ShowValues(const TLiveLaunch& launch);

    // Row Row of the group: Label, Track and Edit, and Box (a level's check
    // box) in front of the track bar when given.
    void PlaceRow(int32_t row, QWidget* label, TMXTrack& track, TNumEdit& edit, QWidget* box = nullptr);
    // The buttons under Rows rows, and the form's fixed client size.
    void FinishLayout(int32_t rows);

    void FormCreate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyPress(char16_t& key) override;

    // ILiveFilterWindow
    double EditValue(int32_t index) override;
    bool BoxChecked(int32_t /*index*/) override { return false; }
    void ShowCompareButton(bool visible) override { ButCompare.SetVisible(visible); }
    void ShowRealtimeDown(bool down) override;
    void FocusFirstTrack() override;
    void CloseWindow() override { Close(); }
    void ShowComputing(bool computing) override { setEnabled(!computing); }
    bool TrackFocused(int32_t index) override;

private:
    struct TPair
    {
        TNumEdit* Edit = nullptr;
        TMXTrack* Track = nullptr;
    };

    TLiveFilterFrame* frame_ = nullptr;
    std::vector<TPair> pairs_;
};

} // namespace ov
