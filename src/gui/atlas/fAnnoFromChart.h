#pragma once

#include "atlas/IFormAnnoFromChart.h"
#include "documents/drawing/TImg32.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TTimer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace ov {

class TAnnotationList;
class TAnnotationOptions;
class TDocumentWatch;
struct TSkyItem;

// "Annotations": puts the objects the star atlas draws onto a calibrated
// image as annotations, a figure sized by magnitude and the name. Each
// application starts from the annotations the image had when the dialog
// opened, so previews never pile up and Cancel gives them back exactly. The
// parameters reach the options only through "Save parameters". Made once by
// the annotations command (IFormAnnoFromChart) and kept.
//
//   form->Execute(document);   // modal; OK keeps the last application
class TFormAnnoFromChart : public vcl::TForm, public IFormAnnoFromChart
{
public:
    explicit TFormAnnoFromChart(QWidget* parent = nullptr);
    ~TFormAnnoFromChart() override;

    TQKLang QKLang1{this};
    vcl::TGroupBox GBText{this};
    vcl::TComboBox CBFonts{&GBText};
    TNumEdit EdFontSize{&GBText};
    TXMButton ButB{&GBText};
    TXMButton ButI{&GBText};
    TXMButton ButO{&GBText};
    vcl::TComboBox CBTextPos{&GBText};
    vcl::TPaintBox PBColText{&GBText};
    vcl::TGroupBox GBFigure{this};
    vcl::TComboBox CBKind{&GBFigure};
    vcl::TLabel LabWidth{&GBFigure};
    TNumEdit EdWidth{&GBFigure};
    vcl::TLabel LabTransparency{&GBFigure};
    TNumEdit EdTransparency{&GBFigure};
    vcl::TLabel LabColFigure{&GBFigure};
    vcl::TPaintBox PBColFigure{&GBFigure};
    vcl::TGroupBox GBOptions{this};
    vcl::TLabel LabSize{&GBOptions};
    TNumEdit EdSize{&GBOptions};
    vcl::TLabel LabMagPerc{&GBOptions};
    TNumEdit EdMagPerc{&GBOptions};
    TMyChkBox CBDelete{&GBOptions};
    TMyChkBox CBAsteroids{&GBOptions};
    TMyChkBox CBComets{&GBOptions};
    TMyChkBox CBDeepSky{&GBOptions};
    TXMButton ButPreview{&GBOptions};
    TXMButton ButRealtime{&GBOptions};
    vcl::TGroupBox GBIndividual{this};
    TMyChkBox CBIndivText{&GBIndividual};
    TMyChkBox CBIndivFigure{&GBIndividual};
    vcl::TLabel LabColDeep{&GBIndividual};
    vcl::TPaintBox PBColDeep{&GBIndividual};
    vcl::TLabel LabColAster{&GBIndividual};
    vcl::TPaintBox PBColAster{&GBIndividual};
    vcl::TLabel LabColComet{&GBIndividual};
    vcl::TPaintBox PBColComet{&GBIndividual};
    TXMButton ButSaveParams{this};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    vcl::TTimer Timer1{this};

    // Not owned; the document the dialog was executed for.
    TAstroDocument* Document = nullptr;
    // The document's annotations when the dialog was opened.
    std::unique_ptr<TAnnotationList> SavedAnnotations;
    TImg32 ColText{true};
    TImg32 ColFigure{true};
    TImg32 ColAster{true};
    TImg32 ColComet{true};
    TImg32 ColDeep{true};
    // A parameter changed since the last application.
    bool Changed = false;
    // Execute has bound a document.
    bool Ready = false;

    // The atlas's drawn objects (CollectObjects); by default the atlas
    // window's. Tests put their own objects here.
    using TObjectSource = std::function<int32_t(std::span<TSkyItem> dest, int32_t maxCount, bool asteroids,
                                                bool comets, bool deepSky)>;
    TObjectSource ObjectSource;

    // IFormAnnoFromChart
    void Execute(TAstroDocument* document) override;

    // The document's annotations rebuilt from the atlas's objects.
    void ApplyAnnotations();
    void LoadParams();
    void SaveParams();
    // The controls' values as annotation options.
    void ParamsFromControls(TAnnotationOptions& params);

    // Handlers, public for the tests that press them.
    void EdWidthChange();
    void ButBClick(TXMButton& button);
    // Release on a colour swatch with the mouse button.
    void PBColTextMouseUp(vcl::TMouseButton button);
    void PBColFigureMouseUp(vcl::TMouseButton button);
    void PBColDeepMouseUp(vcl::TPaintBox& box);
    void ButRealtimeClick();
    void Timer1Timer();
    void ButSaveParamsClick();
    void ButOKClick();
    void ButCaClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyPress(char16_t& key) override;

private:
    // The document's annotations as they were when the dialog opened.
    void RestoreSavedAnnotations();
    void BuildControls();
    void WireHandlers();
    void SetSwatch(vcl::TPaintBox& box, TImg32& surface, uint32_t colour);
    TImg32& SurfaceOf(const vcl::TPaintBox& box);
    void DrawListItem(vcl::TComboBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state);
    // The colour dialog from Colour; false when cancelled.
    static bool PickColour(uint32_t& colour);

    // Document while it is still open: a script or the link may close it
    // while the dialog is up.
    TAstroDocument* OpenDocument() const;

    bool savedModified_ = false;
    std::unique_ptr<TDocumentWatch> watch_;
    // The atlas's objects of the last application; kept, as real-time
    // previews apply at every keystroke.
    std::vector<TSkyItem> objects_;
};

// Makes the dialog the annotations command opens.
void InstallFormAnnoFromChart();

} // namespace ov
