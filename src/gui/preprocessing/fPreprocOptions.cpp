/*
 * Builds the options, quality and extra pages of the preprocessing window and keeps their controls
 * in step with the shared TPreprocSession. Tables of member pointers pair controls with session
 * fields, and the same tables drive the wiring and the copying in both directions. A plain change
 * runs OptionChanged(): controls to session, then enabled states, then the option texts, both
 * worked out from the session. Handlers that adjust further options change the session and return
 * through OptionsToControls(), which sets syncing_ so that its own writes are not taken for
 * changes by the user.
 */
#include "preprocessing/fPreproc.h"

#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "preprocessing/PreprocActiveOptions.h"
#include "preprocessing/PreprocOptionDialogs.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/PreprocWindowRules.h"
#include "preprocessing/TPreprocSession.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/LookControl.h"
#include "vcl/UiServices.h"

#include <QMouseEvent>

#include <algorithm>

namespace ov {

namespace {

// UTF-8 is used here and by toStdString() on the way back, so folder names with accents survive
// the trip through the session.
QString OptionText(const std::string& text)
{
    return QString::fromStdString(text);
}

using TSetup = TPreprocSession;

// The check boxes that stand for a flag of the set-up.
struct TPreprocBoxField
{
    TMyChkBox TFormPreproc::*Box;
    bool TSetup::*Field;
};
// A row here is enough for a box to be wired, stored and loaded. A box that must also survive
// program starts needs an entry in kPreprocKeptBoxes and an object name in BuildExtraPage();
// CBMinorPn, for one, has neither.
constexpr TPreprocBoxField kPreprocBoxFields[] = {
    {&TFormPreproc::CBDfoIm, &TSetup::CBDfoIm},
    {&TFormPreproc::CBDfoFl, &TSetup::CBDfoFl},
    {&TFormPreproc::CBDfoAdu, &TSetup::CBDfoAdu},
    {&TFormPreproc::CBShowMasters, &TSetup::CBShowMasters},
    {&TFormPreproc::CBAsk, &TSetup::CBAsk},
    {&TFormPreproc::CBKeep, &TSetup::CBKeep},
    {&TFormPreproc::CBSave, &TSetup::CBSave},
    {&TFormPreproc::CBRemoveNegative, &TSetup::CBRemoveNegative},
    {&TFormPreproc::CBResult16bit, &TSetup::CBResult16bit},
    {&TFormPreproc::CBResultFloat, &TSetup::CBResultFloat},
    {&TFormPreproc::CBCopyMissingBorders, &TSetup::CBCopyMissingBorders},
    {&TFormPreproc::CBFractional, &TSetup::CBFractional},
    {&TFormPreproc::CBCutMissingBorders, &TSetup::CBCutMissingBorders},
    {&TFormPreproc::CBMinorPn, &TSetup::CBMinorPn},
    {&TFormPreproc::CBDemosaicRGB, &TSetup::CBDemosaicRGB},
    {&TFormPreproc::CBDemosaicCMY, &TSetup::CBDemosaicCMY},
    {&TFormPreproc::CBFlatDemosaic, &TSetup::CBFlatDemosaic},
    {&TFormPreproc::CBReport, &TSetup::CBReport},
    {&TFormPreproc::CBStarStats, &TSetup::CBStarStats},
    {&TFormPreproc::CBMT, &TSetup::CBMT},
    {&TFormPreproc::CBRjRound, &TSetup::CBRjRound},
    {&TFormPreproc::CBRjFwhm, &TSetup::CBRjFwhm},
    {&TFormPreproc::CBRjPla, &TSetup::CBRjPla},
    {&TFormPreproc::CBRjPSNR, &TSetup::CBRjPSNR},
    {&TFormPreproc::CBRjBackground, &TSetup::CBRjBackground},
    {&TFormPreproc::CBWeightSN, &TSetup::CBWeightSN},
    {&TFormPreproc::CBWeightRoun, &TSetup::CBWeightRoun},
    {&TFormPreproc::CBWeightFWHM, &TSetup::CBWeightFWHM},
    {&TFormPreproc::CBImResize, &TSetup::CBImResize},
    {&TFormPreproc::CBImDrizzle, &TSetup::CBImDrizzle},
    {&TFormPreproc::CBDrizzleLowPass, &TSetup::CBDrizzleLowPass},
    {&TFormPreproc::CBImCutBorders, &TSetup::CBImCutBorders},
    {&TFormPreproc::CBDmapIm, &TSetup::CBDmapIm},
    {&TFormPreproc::CBDmapFl, &TSetup::CBDmapFl},
};

// A number edit: its field, range (none when equal), step, decimals and
// whether it is whole; Kept: its value survives program starts.
struct TPreprocEditField
{
    TNumEdit TFormPreproc::*Edit;
    double TSetup::*Field;
    double Min, Max, Step;
    int32_t Decimals;
    bool Kept;
};
// Zero decimals also make BuildExtraPage() set the edit up as whole-numbered, which it lifts again
// for three of them. EdDfoAdu is the one row that is not kept.
constexpr TPreprocEditField kPreprocEditFields[] = {
    {&TFormPreproc::EdDfoAdu, &TSetup::EdDfoAdu, 0, 1e15, 10, 0, false},
    {&TFormPreproc::EdRjRound, &TSetup::EdRjRound, 0.2, 1, 0.01, 2, true},
    {&TFormPreproc::EdRjFwhm, &TSetup::EdRjFwhm, 1.5, 15, 0.1, 1, true},
    {&TFormPreproc::EdRjPla, &TSetup::EdRjPla, 1, 100, 5, 0, true},
    {&TFormPreproc::EdRjPSNR, &TSetup::EdRjPSNR, 20, 100, 1, 0, true},
    {&TFormPreproc::EdRjBackground, &TSetup::EdRjBackground, 0, 0, 10, 0, true},
    {&TFormPreproc::EdWeightSN, &TSetup::EdWeightSN, 0, 200, 5, 0, true},
    {&TFormPreproc::EdWeightRoun, &TSetup::EdWeightRoun, 5, 200, 5, 0, true},
    {&TFormPreproc::EdWeightFWHM, &TSetup::EdWeightFWHM, 0, 200, 5, 0, true},
};
// Edits that go to int32_t fields by way of GetIntValue(). Only the maximum is listed, because the
// minimum depends on the use: BuildExtraPage() picks 1 for the resize edits and 0 for the borders.
struct TPreprocWholeField
{
    TNumEdit TFormPreproc::*Edit;
    int32_t TSetup::*Field;
    int32_t Max;
};
constexpr TPreprocWholeField kPreprocWholeFields[] = {
    {&TFormPreproc::EdResizeX, &TSetup::EdResizeX, 24000},
    {&TFormPreproc::EdResizeY, &TSetup::EdResizeY, 24000},
    {&TFormPreproc::EdBU, &TSetup::EdBU, 24000},
    {&TFormPreproc::EdBD, &TSetup::EdBD, 24000},
    {&TFormPreproc::EdBL, &TSetup::EdBL, 24000},
    {&TFormPreproc::EdBR, &TSetup::EdBR, 24000},
};

// The normalisation rows: their list kind and controls.
struct TPreprocNormalizeControls
{
    // Also the index into the session's CBNormalize, CBNormalizeMethod and EdSigma arrays, so it
    // must be a valid position there.
    int32_t Kind;
    TMyChkBox TFormPreproc::*Box;
    vcl::TComboBox TFormPreproc::*Method;
    TNumEdit TFormPreproc::*Sigma;
};
constexpr TPreprocNormalizeControls kPreprocNormalizeControls[] = {
    {kListImages, &TFormPreproc::CBNormalizeImages, &TFormPreproc::CBNormalizeMethodImages,
     &TFormPreproc::EdSigmaImages},
    {kListDark, &TFormPreproc::CBNormalizeDarks, &TFormPreproc::CBNormalizeMethodDarks,
     &TFormPreproc::EdSigmaDarks},
    {kListFlat, &TFormPreproc::CBNormalizeFlats, &TFormPreproc::CBNormalizeMethodFlats,
     &TFormPreproc::EdSigmaFlats},
    {kListBias, &TFormPreproc::CBNormalizeBias, &TFormPreproc::CBNormalizeMethodBias,
     &TFormPreproc::EdSigmaBias},
};

// The kept controls (restored when the window is made, stored on OK).
constexpr TMyChkBox TFormPreproc::*kPreprocKeptBoxes[] = {&TFormPreproc::CBShowMasters,
                                                          &TFormPreproc::CBAsk,
                                                          &TFormPreproc::CBKeep,
                                                          &TFormPreproc::CBSave,
                                                          &TFormPreproc::CBRemoveNegative,
                                                          &TFormPreproc::CBResult16bit,
                                                          &TFormPreproc::CBResultFloat,
                                                          &TFormPreproc::CBCopyMissingBorders,
                                                          &TFormPreproc::CBFractional,
                                                          &TFormPreproc::CBCutMissingBorders,
                                                          &TFormPreproc::CBDemosaicRGB,
                                                          &TFormPreproc::CBDemosaicCMY,
                                                          &TFormPreproc::CBFlatDemosaic,
                                                          &TFormPreproc::CBReport,
                                                          &TFormPreproc::CBStarStats,
                                                          &TFormPreproc::CBMT,
                                                          &TFormPreproc::CBRjRound,
                                                          &TFormPreproc::CBRjFwhm,
                                                          &TFormPreproc::CBRjPla,
                                                          &TFormPreproc::CBRjPSNR,
                                                          &TFormPreproc::CBRjBackground,
                                                          &TFormPreproc::CBNormalizeDarks,
                                                          &TFormPreproc::CBNormalizeFlats,
                                                          &TFormPreproc::CBNormalizeBias,
                                                          &TFormPreproc::CBNormalizeImages,
                                                          &TFormPreproc::CBWeightSN,
                                                          &TFormPreproc::CBWeightRoun,
                                                          &TFormPreproc::CBWeightFWHM};

// Gives a box its caption and a fixed height of 20, which fits the 24 pixel row pitch used on the
// pages. The position counts from the box's parent widget, as with any Qt geometry.
void PlacePreprocBox(TMyChkBox& box, const char* caption, int32_t x, int32_t y, int32_t width = 240)
{
    box.SetText(caption);
    box.setGeometry(x, y, width, 20);
}

} // namespace

// Lays out the first options page. The align and active groups get provisional heights that
// BuildMotionPanels() changes afterwards, and the kept boxes placed here receive their object
// names and autosave tags only in BuildExtraPage().
void TFormPreproc::BuildOptionsPage()
{
    GBImages.SetText("Images");
    GBImages.setGeometry(8, 8, 300, 190);
    PlacePreprocBox(CBShowMasters, "Show master dark frame and flat field", 10, 22, 280);
    PlacePreprocBox(CBAsk, "Confirm all images", 10, 46);
    PlacePreprocBox(CBKeep, "Keep all images open", 10, 70);
    PlacePreprocBox(CBSave, "Save all images", 10, 94);
    PlacePreprocBox(CBRemoveNegative, "Remove negative pixels", 10, 118);
    PlacePreprocBox(CBResult16bit, "Keep result in 16 bit", 10, 142);
    PlacePreprocBox(CBResultFloat, "Keep result in floating point", 10, 166);
    // The checks set on this page are starting states; OptionsToControls() replaces them with the
    // session's values.
    CBRemoveNegative.SetChecked(true);

    GBAlign.SetText("Align");
    GBAlign.setGeometry(316, 8, 300, 190);
    RBAutoAlign.SetText("Auto alignment");
    RBAutoAlign.setGeometry(10, 22, 280, 20);
    RBManualAlign.SetText("Manual alignment");
    RBManualAlign.setGeometry(10, 46, 280, 20);
    RBNoneAlign.SetText("None");
    RBNoneAlign.setGeometry(10, 70, 280, 20);
    RBNoneAlign.SetChecked(true);
    PlacePreprocBox(CBCopyMissingBorders, "Copy missing borders", 10, 94);
    PlacePreprocBox(CBFractional, "Fractional alignment", 10, 118);
    PlacePreprocBox(CBCutMissingBorders, "Cut missing borders", 10, 142);
    PlacePreprocBox(CBMinorPn, "Follow minor planet", 10, 166);
    CBFractional.SetChecked(true);

    GBColor.SetText("Color cameras");
    GBColor.setGeometry(624, 8, 340, 100);
    PlacePreprocBox(CBDemosaicRGB, "Demosaic RGB", 10, 22);
    PlacePreprocBox(CBDemosaicCMY, "Demosaic CMY", 10, 46);
    PlacePreprocBox(CBFlatDemosaic, "Flat field RGB", 10, 70);

    GBSave.SetText("Save all images");
    GBSave.setGeometry(624, 114, 340, 56);
    EdSaveDir.setGeometry(10, 22, 286, 24);
    ButSaveDir.SetText("...");
    ButSaveDir.setGeometry(302, 22, 28, 24);

    GBMisc.SetText("Misc");
    GBMisc.setGeometry(8, 204, 300, 96);
    PlacePreprocBox(CBReport, "Create report", 10, 22);
    PlacePreprocBox(CBStarStats, "Star statistics", 10, 46);
    PlacePreprocBox(CBMT, "Multithreading (more speed, more memory)", 10, 70, 286);

    GBActive.SetText("Active options");
    // 204 + 330 = 534 is also where the default button ends (506 + 28). BuildMotionPanels() moves
    // the top of this group but keeps that bottom edge.
    GBActive.setGeometry(316, 204, 648, 330);
    MemoOpt.setGeometry(10, 22, 628, 298);
    MemoOpt.setReadOnly(true);
    // Without wrapping, each active option stays on one line, in keeping with the line count
    // passed to the caption.
    MemoOpt.setLineWrapMode(QPlainTextEdit::NoWrap);
    ButDefaultOptions.SetText("Default values");
    ButDefaultOptions.setGeometry(8, 506, 160, 28);
}

void TFormPreproc::BuildQualityPage()
{
    GBReject.SetText("Reject images");
    GBReject.setGeometry(8, 8, 300, 150);
    const std::pair<TMyChkBox*, const char*> rejects[] = {{&CBRjRound, "Stars roundness"},
                                                          {&CBRjFwhm, "Stars FWHM max."},
                                                          {&CBRjPla, "Planet sharpness"},
                                                          {&CBRjPSNR, "Stars PSNR min."},
                                                          {&CBRjBackground, "Sky background"}};
    int32_t y = 22;
    // The rows fall at y 22, 46, 70, 94 and 118.
    for (const auto& [box, caption] : rejects) {
        PlacePreprocBox(*box, caption, 10, y, 180);
        y += 24;
    }
    // Must stay in the order of the captions above, because the index alone decides the row: entry
    // 2, EdRjPla, lands at 20 + 2 * 24 = 68, beside the box at 70.
    TNumEdit* rejectEdits[] = {&EdRjRound, &EdRjFwhm, &EdRjPla, &EdRjPSNR, &EdRjBackground};
    for (size_t i = 0; i < std::size(rejectEdits); ++i)
        rejectEdits[i]->setGeometry(196, 20 + static_cast<int32_t>(i) * 24, 90, 22);

    GBNormalize.SetText("Normalization");
    GBNormalize.setGeometry(316, 8, 420, 110);
    const std::pair<vcl::TLabel*, const char*> rows[] = {
        {&LabNormDarks, "Dark frames"}, {&LabNormFlats, "Flat fields"}, {&LabNormBias, "Bias frames"}};
    y = 22;
    // The labels come out at y 22, 50 and 78, the same heights as the normalization boxes that the
    // loop further down places with rowY + 2.
    for (const auto& [label, caption] : rows) {
        label->SetText(caption);
        label->setGeometry(10, y, 100, 20);
        y += 28;
    }
    GBWeigh.SetText("Weigh images");
    GBWeigh.setGeometry(8, 164, 300, 130);
    PlacePreprocBox(CBNormalizeImages, "Normalization", 10, 22, 130);
    CBNormalizeMethodImages.setGeometry(146, 20, 120, 24);
    const std::tuple<TMyChkBox*, TNumEdit*, vcl::TLabel*, const char*> weights[] = {
        {&CBWeightSN, &EdWeightSN, &LabWeightSN, "Stars PSNR"},
        {&CBWeightRoun, &EdWeightRoun, &LabWeightRoun, "Stars roundness"},
        {&CBWeightFWHM, &EdWeightFWHM, &LabWeightFWHM, "Stars FWHM"}};
    // Starts at 50, below the normalization box that shares this group, and gives rows at 50, 74
    // and 98.
    y = 50;
    for (const auto& [box, edit, label, caption] : weights) {
        PlacePreprocBox(*box, caption, 10, y, 150);
        edit->setGeometry(166, y - 2, 70, 22);
        label->SetText("%");
        label->setGeometry(240, y, 20, 20);
        y += 24;
    }
    // All four rows get the same method list, sigma range and autosave tag; placing comes last
    // because the images row is laid out elsewhere.
    for (const TPreprocNormalizeControls& row : kPreprocNormalizeControls) {
        vcl::TComboBox& method = this->*row.Method;
        // The position in this list is what the session stores as the method, so a new order would
        // change the meaning of stored choices. Index 2, chosen below, is "Scale".
        for (const char* name : {"Add", "Multiply", "Scale"})
            method.AddItem(name);
        method.SetItemIndex(2);
        // The autosave tag goes with a name of its own for each combo; a kind that is neither
        // images, dark nor flat takes the bias name.
        method.setObjectName(row.Kind == kListImages ? "CBNormalizeMethodImages"
                             : row.Kind == kListDark ? "CBNormalizeMethodDarks"
                             : row.Kind == kListFlat ? "CBNormalizeMethodFlats"
                                                     : "CBNormalizeMethodBias");
        method.Tag = AutosaveTag;
        TNumEdit& sigma = this->*row.Sigma;
        SetUpNumEdit(sigma, 1.5, 9.5, 0.1, 4, false, 1);
        sigma.SetValue(4);
        sigma.Tag = AutosaveTag;
        // The images row has its box and method in the weigh group and its sigma in a group of its
        // own, so the grid placement below must not touch them.
        if (row.Kind == kListImages) continue;
        // Row tops of 20, 48 and 76 for dark, flat and bias. The box is put 2 pixels lower because
        // it is 20 high beside controls of 24.
        const int32_t rowY = row.Kind == kListDark ? 20 : row.Kind == kListFlat ? 48 : 76;
        PlacePreprocBox(this->*row.Box, "Normalization", 110, rowY + 2, 120);
        method.setGeometry(236, rowY, 100, 24);
        sigma.setGeometry(342, rowY, 64, 24);
    }
    EdSigmaImages.setObjectName("EdSigmaImages");
    EdSigmaDarks.setObjectName("EdSigmaDarks");
    EdSigmaFlats.setObjectName("EdSigmaFlats");
    EdSigmaBias.setObjectName("EdSigmaBias");
    GBSigmaImages.SetText("Sigma for stacking images");
    GBSigmaImages.setGeometry(8, 300, 300, 56);
    LabSigmaImages.SetText("Sigma");
    LabSigmaImages.setGeometry(10, 24, 80, 20);
    EdSigmaImages.setGeometry(96, 22, 64, 24);

    GBActive2.SetText("Active options");
    GBActive2.setGeometry(316, 124, 648, 250);
    MemoOpt2.setGeometry(10, 22, 628, 218);
    GBHints.SetText("Hints");
    GBHints.setGeometry(316, 380, 648, 120);
    MemoHint.setGeometry(10, 22, 628, 88);
    for (vcl::TMemo* memo : {&MemoOpt2, &MemoHint}) {
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    MemoHint.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ButDefaultQuality.SetText("Default values");
    ButDefaultQuality.setGeometry(8, 506, 160, 28);
}

// Lays out the extra page and then finishes the set-up of controls on the other pages too: ranges
// and defaults of the number edits, and the object names and autosave tags of the kept boxes.
void TFormPreproc::BuildExtraPage()
{
    GBResize.SetText("Resize");
    GBResize.setGeometry(8, 8, 300, 120);
    PlacePreprocBox(CBImResize, "Enable", 10, 22, 100);
    LabResizeX.SetText("X");
    LabResizeX.setGeometry(10, 50, 16, 20);
    EdResizeX.setGeometry(28, 48, 80, 22);
    LabResizeY.SetText("Y");
    LabResizeY.setGeometry(116, 50, 16, 20);
    EdResizeY.setGeometry(134, 48, 80, 22);
    PlacePreprocBox(CBImDrizzle, "Drizzle 200%", 10, 76, 130);
    PlacePreprocBox(CBDrizzleLowPass, "Low pass", 150, 76, 130);

    GBCutBorders.SetText("Cut borders");
    GBCutBorders.setGeometry(8, 134, 300, 110);
    // The four border edits are arranged like the sides of a frame: one at the top, two side by
    // side in the middle and one at the bottom.
    EdBU.setGeometry(110, 20, 70, 22);
    EdBL.setGeometry(30, 48, 70, 22);
    EdBR.setGeometry(190, 48, 70, 22);
    EdBD.setGeometry(110, 76, 70, 22);
    PlacePreprocBox(CBImCutBorders, "Enable", 10, 80, 90);

    for (const TPreprocWholeField& field : kPreprocWholeFields) {
        TNumEdit& edit = this->*field.Edit;
        // The field pointer tells the two uses apart. A target size must be at least 1, while a
        // border of 0, which cuts nothing, is a valid entry.
        const bool resize = field.Field == &TSetup::EdResizeX || field.Field == &TSetup::EdResizeY;
        SetUpNumEdit(edit, resize ? 1 : 0, field.Max, 1, 0, true, 0);
        edit.Tag = AutosaveTag;
    }
    // The loop passes a default of 0 for all six edits, which is under the resize minimum of 1, so
    // the two sizes are given real starting values afterwards.
    EdResizeX.SetValue(640);
    EdResizeY.SetValue(480);
    EdResizeX.setObjectName("EdResizeX");
    EdResizeY.setObjectName("EdResizeY");
    EdBU.setObjectName("EdBU");
    EdBD.setObjectName("EdBD");
    EdBL.setObjectName("EdBL");
    EdBR.setObjectName("EdBR");

    // The filters group reaches the right marker, as the lists of the Files
    // page do.
    Filters.setGeometry(316, 8, PageControl1.width() - kRightMarkerInset - 316, Filters.height());

    GBDefect.SetText("Defect map correction");
    GBDefect.setGeometry(8, 250, 300, 170);
    PlacePreprocBox(CBDmapIm, "Enable for Images", 10, 22, 200);
    PlacePreprocBox(CBDmapFl, "Enable for Flat fields", 10, 46, 200);
    LabDefectMethod.SetText("Method");
    LabDefectMethod.setGeometry(10, 74, 60, 20);
    CBDefectMapMode.setGeometry(76, 72, 150, 24);
    LBDefect.setGeometry(10, 104, 246, 56);
    ButOpenDefectMap.SetText("...");
    ButOpenDefectMap.setGeometry(262, 104, 28, 24);

    GBTemp.SetText("Temporary folder");
    GBTemp.setGeometry(8, 426, 300, 56);
    EdTempDir.setGeometry(10, 22, 246, 24);
    ButTempDir.SetText("...");
    ButTempDir.setGeometry(262, 22, 28, 24);

    // The defaults come from a freshly made TPreprocSession, not from the shared one, so they are
    // stated once in that type and do not depend on what the user has set.
    for (const TPreprocEditField& field : kPreprocEditFields) {
        TNumEdit& edit = this->*field.Edit;
        SetUpNumEdit(edit, field.Min, field.Max, field.Step, TPreprocSession().*field.Field,
                     field.Decimals == 0, field.Decimals);
        edit.SetValue(TPreprocSession().*field.Field);
        if (field.Kept) edit.Tag = AutosaveTag;
    }
    // Planet sharpness and the weights are whole; the others keep decimals.
    EdRjPSNR.AlwaysInteger = false;
    // These flags have to be cleared after the loop, because its SetUpNumEdit() call asks for
    // whole numbers wherever the table gives 0 decimals.
    EdRjBackground.AlwaysInteger = false;
    EdDfoAdu.AlwaysInteger = false;
    const std::pair<vcl::TComponent*, const char*> names[] = {{&EdRjRound, "EdRjRound"},
                                                              {&EdRjFwhm, "EdRjFwhm"},
                                                              {&EdRjPla, "EdRjPla"},
                                                              {&EdRjPSNR, "EdRjPSNR"},
                                                              {&EdRjBackground, "EdRjBackground"},
                                                              {&EdWeightSN, "EdWeightSN"},
                                                              {&EdWeightRoun, "EdWeightRoun"},
                                                              {&EdWeightFWHM, "EdWeightFWHM"}};
    // The list holds TComponent pointers, while setObjectName() belongs to QObject, hence the cast
    // across the two bases. In its reference form it throws std::bad_cast if an entry is not a
    // QObject.
    for (const auto& [component, name] : names)
        dynamic_cast<QObject&>(*component).setObjectName(name);
    // Holds the same boxes as kPreprocKeptBoxes; a box added to one list belongs in the other as
    // well, so that it has both a name and a tag.
    const std::pair<TMyChkBox TFormPreproc::*, const char*> boxNames[] = {
        {&TFormPreproc::CBShowMasters, "CBShowMasters"},
        {&TFormPreproc::CBAsk, "CBAsk"},
        {&TFormPreproc::CBKeep, "CBKeep"},
        {&TFormPreproc::CBSave, "CBSave"},
        {&TFormPreproc::CBRemoveNegative, "CBRemoveNegative"},
        {&TFormPreproc::CBResult16bit, "CBResult16bit"},
        {&TFormPreproc::CBResultFloat, "CBResultFloat"},
        {&TFormPreproc::CBCopyMissingBorders, "CBCopyMissingBorders"},
        {&TFormPreproc::CBFractional, "CBFractional"},
        {&TFormPreproc::CBCutMissingBorders, "CBCutMissingBorders"},
        {&TFormPreproc::CBDemosaicRGB, "CBDemosaicRGB"},
        {&TFormPreproc::CBDemosaicCMY, "CBDemosaicCMY"},
        {&TFormPreproc::CBFlatDemosaic, "CBFlatDemosaic"},
        {&TFormPreproc::CBReport, "CBReport"},
        {&TFormPreproc::CBStarStats, "CBStarStats"},
        {&TFormPreproc::CBMT, "CBMT"},
        {&TFormPreproc::CBRjRound, "CBRjRound"},
        {&TFormPreproc::CBRjFwhm, "CBRjFwhm"},
        {&TFormPreproc::CBRjPla, "CBRjPla"},
        {&TFormPreproc::CBRjPSNR, "CBRjPSNR"},
        {&TFormPreproc::CBRjBackground, "CBRjBackground"},
        {&TFormPreproc::CBNormalizeDarks, "CBNormalizeDarks"},
        {&TFormPreproc::CBNormalizeFlats, "CBNormalizeFlats"},
        {&TFormPreproc::CBNormalizeBias, "CBNormalizeBias"},
        {&TFormPreproc::CBNormalizeImages, "CBNormalizeImages"},
        {&TFormPreproc::CBWeightSN, "CBWeightSN"},
        {&TFormPreproc::CBWeightRoun, "CBWeightRoun"},
        {&TFormPreproc::CBWeightFWHM, "CBWeightFWHM"}};
    for (const auto& [box, name] : boxNames)
        (this->*box).setObjectName(name);
    for (TMyChkBox TFormPreproc::*box : kPreprocKeptBoxes)
        (this->*box).Tag = AutosaveTag;
}

// The loops give every listed control the plain OptionChanged() handler, and the assignments after
// them replace it for boxes with a special reaction. In the reverse order the loops would wipe out
// those reactions.
void TFormPreproc::ConnectOptionHandlers()
{
    for (const TPreprocBoxField& field : kPreprocBoxFields)
        (this->*field.Box).OnClick = [this](vcl::TComponent*) { OptionChanged(); };
    for (const TPreprocEditField& field : kPreprocEditFields)
        (this->*field.Edit).OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    for (const TPreprocWholeField& field : kPreprocWholeFields)
        (this->*field.Edit).OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    for (const TPreprocNormalizeControls& row : kPreprocNormalizeControls) {
        (this->*row.Box).OnClick = [this](vcl::TComponent*) { OptionChanged(); };
        (this->*row.Method).OnChange = [this](vcl::TComponent*) { OptionChanged(); };
        (this->*row.Sigma).OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    }
    CBDefectMapMode.OnChange = [this](vcl::TComponent*) { OptionChanged(); };
    Filters.OnChange = [this] { OptionChanged(); };
    // Choosing no alignment has no side effects on other options, so the plain handler is enough,
    // unlike for the two other radio buttons.
    RBNoneAlign.OnClick = [this](vcl::TComponent*) { OptionChanged(); };

    // The reactions below belong to changes by hand only: a session load or a
    // default button sets the same controls with syncing_ on.
    CBCopyMissingBorders.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        // The rule works on the session, so the new tick and all other control values have to be
        // there first.
        ControlsToSession();
        // Focus separates a click by the user from a state set by code. The flag says which of the
        // two border boxes was clicked: false for copy, true for cut.
        if (CBCopyMissingBorders.hasFocus()) MissingBordersByHand(PreprocSession(), false);
        // Shows whatever the rule changed in other options, and refreshes the enabled states and
        // the texts as well, so OptionChanged() is not needed here.
        OptionsToControls();
    };
    CBCutMissingBorders.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        ControlsToSession();
        if (CBCutMissingBorders.hasFocus()) MissingBordersByHand(PreprocSession(), true);
        OptionsToControls();
    };
    RBManualAlign.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        ControlsToSession();
        // As with the border boxes, the rule applies only when the button has the focus; otherwise
        // the new mode is just stored and shown.
        if (RBManualAlign.hasFocus()) ManualAlignByHand(PreprocSession());
        OptionsToControls();
    };
    RBAutoAlign.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        ControlsToSession();
        if (RBAutoAlign.hasFocus()) AutoAlignByHand(PreprocSession());
        OptionsToControls();
    };
    // Lets the form see this button's events before the button does, which a second press on an
    // already chosen button needs: see AutoAlignPressedAgain().
    RBAutoAlign.installEventFilter(this);
    CBDemosaicRGB.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        ControlsToSession();
        // Only ticking the box starts the rule; clearing it is merely stored. The dialog is handed
        // in as a callback, so the rule decides whether and with which sample it is shown.
        if (CBDemosaicRGB.hasFocus() && CBDemosaicRGB.Checked())
            DemosaicRGBByHand(PreprocSession(), [this](const std::string& sample) {
                return ShowPreprocDemosaicDialog(sample, this);
            });
        OptionsToControls();
    };
    CBDemosaicCMY.OnClick = [this](vcl::TComponent*) {
        if (syncing_) return;
        ControlsToSession();
        // The same pattern as for RGB, but this rule takes no dialog callback.
        if (CBDemosaicCMY.hasFocus() && CBDemosaicCMY.Checked()) DemosaicCMYByHand(PreprocSession());
        OptionsToControls();
    };
    ButDefaultOptions.OnClick = [this](vcl::TComponent*) {
        // OptionsToControls() ends in UpdateActiveOptions(), which would fill the memos once
        // already. Suspending them leaves a single refresh, and the flag must be off again before
        // the last call or that one would skip the memos too.
        memoSuspended_ = true;
        // Takes in the current controls first, so options that the defaults do not cover keep what
        // the user sees.
        ControlsToSession();
        SetOptionsPageDefaults(PreprocSession());
        OptionsToControls();
        memoSuspended_ = false;
        UpdateActiveOptions();
    };
    ButDefaultQuality.OnClick = [this](vcl::TComponent*) {
        memoSuspended_ = true;
        ControlsToSession();
        SetQualityPageDefaults(PreprocSession());
        OptionsToControls();
        memoSuspended_ = false;
        UpdateActiveOptions();
    };
    // Passing this as the context object makes Qt drop the connection when the form is destroyed.
    QObject::connect(&PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // Only the options and quality pages show the active options; the extra page needs its
        // disk information brought up to date instead.
        if (page != kPageOptions && page != kPageQuality) {
            if (page == kPageExtra) SaveDiskInfo();
            return;
        }
        // The sigma edits are not in the table of UpdateEnables(); their look is set here,
        // whenever the options or quality page is opened.
        const TPreprocEnables enables = PreprocEnables(PreprocSession());
        for (const TPreprocNormalizeControls& row : kPreprocNormalizeControls)
            vcl::SetControlEnabledLook(this->*row.Sigma, enables.EdSigma[static_cast<size_t>(row.Kind)]);
        UpdateActiveOptions();
    });
    // The disk information is worked out at once only while the extra page is open; otherwise the
    // page change handler does it on the next visit. This test stands outside OptionChanged(), so
    // it also runs while syncing_ is on.
    EdSaveDir.OnChange = [this](vcl::TComponent*) {
        OptionChanged();
        if (PageControl1.ActivePageIndex() == kPageExtra) SaveDiskInfo();
    };
    EdTempDir.OnChange = [this](vcl::TComponent*) {
        OptionChanged();
        if (PageControl1.ActivePageIndex() == kPageExtra) SaveDiskInfo();
    };
    ButSaveDir.OnClick = [this](vcl::TComponent*) {
        std::string folder = EdSaveDir.Text().toStdString();
        // The present folder is passed in and the chosen one comes back in the same variable. A
        // false return leaves the edit as it was.
        if (!vcl::UiServices().FolderDialog(Translate("Preprocessing") + " - " + Translate("Save all images"),
                                            folder))
            return;
        // Folders are kept with a closing slash: "/data/out" becomes "/data/out/". An empty folder
        // stays empty, since a lone slash would mean the root.
        if (!folder.empty() && !folder.ends_with('/')) folder += '/';
        EdSaveDir.SetText(OptionText(folder));
    };
    ButTempDir.OnClick = [this](vcl::TComponent*) {
        std::string folder = EdTempDir.Text().toStdString();
        if (!vcl::UiServices().FolderDialog(
                Translate("Preprocessing") + " - " + Translate("Temporary folder"), folder))
            return;
        // An empty choice falls back to the program's temporary folder, whereas the save folder
        // may be left empty.
        if (folder.empty()) folder = GlobalOptions.TempDir();
        if (!folder.ends_with('/')) folder += '/';
        EdTempDir.SetText(OptionText(folder));
    };
}

// The copying comes first because both updates read the session, not the controls. While syncing_
// is on, the controls may be only partly filled and must not be copied back.
void TFormPreproc::OptionChanged()
{
    if (syncing_) return;
    ControlsToSession();
    UpdateEnables();
    UpdateActiveOptions();
}

// Copies the state of all option controls, not just the one that changed, so any handler can call
// it without saying what it was about. The file lists are not copied here.
void TFormPreproc::ControlsToSession()
{
    TPreprocSession& s = PreprocSession();
    for (const TPreprocBoxField& field : kPreprocBoxFields)
        s.*field.Field = (this->*field.Box).Checked();
    for (const TPreprocEditField& field : kPreprocEditFields)
        s.*field.Field = (this->*field.Edit).GetValue();
    for (const TPreprocWholeField& field : kPreprocWholeFields)
        s.*field.Field = (this->*field.Edit).GetIntValue();
    for (const TPreprocNormalizeControls& row : kPreprocNormalizeControls) {
        const auto k = static_cast<size_t>(row.Kind);
        s.CBNormalize[k] = (this->*row.Box).Checked();
        // A combo with no choice gives a negative index, which is stored as 0, the first method.
        s.CBNormalizeMethod[k] = std::max(0, (this->*row.Method).ItemIndex());
        s.EdSigma[k] = (this->*row.Sigma).GetValue();
    }
    // With neither button checked the mode is none, so RBNoneAlign itself need not be asked.
    s.AlignMode = RBAutoAlign.Checked() ? kAlignAuto : RBManualAlign.Checked() ? kAlignManual : kAlignNone;
    s.CBDefectMapMode = std::max(0, CBDefectMapMode.ItemIndex());
    s.EdSaveDir = EdSaveDir.Text().toStdString();
    s.EdTempDir = EdTempDir.Text().toStdString();
    Filters.StoreToSession(s);
    MotionControlsToSession();
}

// The full refresh: file lists first, then the options. Handlers that only touch options call
// OptionsToControls() and spare the lists.
void TFormPreproc::SessionToControls()
{
    const bool wasSyncing = syncing_;
    syncing_ = true;
    for (int32_t kind = 0; kind < kPreprocListCount; ++kind)
        ShowList(kind);
    // The flag has to be restored before the next call, because OptionsToControls() leaves out the
    // enabled states and texts when it finds syncing_ already on.
    syncing_ = wasSyncing;
    OptionsToControls();
}

void TFormPreproc::OptionsToControls()
{
    // This is a reference to the live session, not a copy. Without the guard, a handler set off by
    // the first control could store the old state of the others over the fields still to be read.
    const TPreprocSession& s = PreprocSession();
    const bool wasSyncing = syncing_;
    syncing_ = true;
    for (const TPreprocBoxField& field : kPreprocBoxFields)
        (this->*field.Box).SetChecked(s.*field.Field);
    for (const TPreprocEditField& field : kPreprocEditFields)
        (this->*field.Edit).SetValue(s.*field.Field);
    for (const TPreprocWholeField& field : kPreprocWholeFields)
        (this->*field.Edit).SetValue(s.*field.Field);
    for (const TPreprocNormalizeControls& row : kPreprocNormalizeControls) {
        const auto k = static_cast<size_t>(row.Kind);
        (this->*row.Box).SetChecked(s.CBNormalize[k]);
        (this->*row.Method).SetIndexClamped(s.CBNormalizeMethod[k]);
        (this->*row.Sigma).SetValue(s.EdSigma[k]);
    }
    // All three buttons are compared with one stored mode, so no more than one of them is asked to
    // be on.
    RBAutoAlign.SetChecked(s.AlignMode == kAlignAuto);
    RBManualAlign.SetChecked(s.AlignMode == kAlignManual);
    RBNoneAlign.SetChecked(s.AlignMode == kAlignNone);
    CBDefectMapMode.SetIndexClamped(s.CBDefectMapMode);
    EdSaveDir.SetText(OptionText(s.EdSaveDir));
    // An empty session folder leaves the text already in the edit, and the next
    // ControlsToSession() then stores that text.
    if (!s.EdTempDir.empty()) EdTempDir.SetText(OptionText(s.EdTempDir));
    Filters.LoadFromSession(s);
    MotionSessionToControls();
    for (int32_t kind = 0; kind < kPreprocListCount; ++kind)
        ShowModeCaption(kind);
    syncing_ = wasSyncing;
    // Inside an outer guard the refresh is left to whoever set it; the controls may not be
    // complete yet.
    if (syncing_) return;
    UpdateEnables();
    UpdateActiveOptions();
}

// Sets the look of dependent controls from the flags that PreprocEnables() derives from the
// session. The session must therefore be current; reading a control that has just changed would
// not be enough.
void TFormPreproc::UpdateEnables()
{
    const TPreprocEnables e = PreprocEnables(PreprocSession());
    // Related controls share one flag so that they change together: a weight edit with its percent
    // label, the two resize edits, and the four border edits.
    const std::pair<QWidget*, bool> controls[] = {
        {&EdRjRound, e.EdRjRound},
        {&EdRjFwhm, e.EdRjFwhm},
        {&EdRjPla, e.EdRjPla},
        {&EdRjPSNR, e.EdRjPSNR},
        {&EdRjBackground, e.EdRjBackground},
        {&CBNormalizeMethodImages, e.CBNormalizeMethod[kListImages]},
        {&CBNormalizeMethodDarks, e.CBNormalizeMethod[kListDark]},
        {&CBNormalizeMethodFlats, e.CBNormalizeMethod[kListFlat]},
        {&CBNormalizeMethodBias, e.CBNormalizeMethod[kListBias]},
        {&EdWeightSN, e.EdWeightSN},
        {&LabWeightSN, e.EdWeightSN},
        {&EdWeightRoun, e.EdWeightRoun},
        {&LabWeightRoun, e.EdWeightRoun},
        {&EdWeightFWHM, e.EdWeightFWHM},
        {&LabWeightFWHM, e.EdWeightFWHM},
        {&CBFlatDemosaic, e.CBFlatDemosaic},
        {&CBStarStats, e.CBStarStats},
        {&CBImDrizzle, e.CBImDrizzle},
        {&CBDrizzleLowPass, e.CBDrizzleLowPass},
        {&EdResizeX, e.EdResize},
        {&EdResizeY, e.EdResize},
        {&EdBU, e.EdBorders},
        {&EdBD, e.EdBorders},
        {&EdBL, e.EdBorders},
        {&EdBR, e.EdBorders},
        {&LBDefect, e.DefectMethod},
        {&LabDefectMethod, e.DefectMethod},
        {&CBDefectMapMode, e.DefectMethod},
    };
    for (const auto& [control, enabled] : controls)
        vcl::SetControlEnabledLook(*control, enabled);
    // These three only change their background between the window and the button colour; this step
    // does not disable them.
    vcl::SetControlColor(LBBias, e.LBBiasWindowColour ? vcl::clWindow : vcl::clBtnFace);
    vcl::SetControlColor(EdDfoAdu, e.EdDfoAduWindowColour ? vcl::clWindow : vcl::clBtnFace);
    vcl::SetControlColor(EdSaveDir, e.EdSaveDirWindowColour ? vcl::clWindow : vcl::clBtnFace);
    // Without following there is no mode to choose: the box is disabled
    // outright, where the table above only greys the combos.
    CBFollowMode.SetEnabled(e.CBFollowMode);
    // Panel visibility depends on the follow box and mode, so it is renewed together with the
    // enabled states.
    UpdateMotionPanels();
}

// Rewrites the auto alignment caption, both active option memos with their group captions, and the
// hints, all from the session.
void TFormPreproc::UpdateActiveOptions()
{
    const TPreprocOptionTexts texts = CurrentPreprocOptionTexts();
    // Placed before the test below, so the caption stays current even while the memos are
    // suspended or a load is running.
    RBAutoAlign.SetText(OptionText(AutoAlignCaption(PreprocSession(), texts)));
    if (memoSuspended_ || syncing_) return;
    // The ov:: prefix is needed: inside this method the bare name finds the member function, which
    // takes no arguments and hides the free function in the namespace.
    const std::vector<std::string> lines = ov::UpdateActiveOptions(PreprocSession(), texts);
    QStringList text;
    for (const std::string& line : lines)
        text << OptionText(line);
    // The options and quality pages each have their own memo and group caption, and both show the
    // same text.
    MemoOpt.SetText(text.join('\n'));
    MemoOpt2.SetText(text.join('\n'));
    const QString caption = OptionText(ActiveOptionsCaption(lines.size()));
    GBActive.SetText(caption);
    GBActive2.SetText(caption);
    QStringList hints;
    for (const std::string& hint : UpdateHints(PreprocSession(), ColourCameraHint()))
        hints << OptionText(hint);
    MemoHint.SetText(hints.join('\n'));
}

// Handles a mouse press on the auto alignment button when it is already on, where the checked
// state does not change. Such a press applies AutoAlignByHand() again. Returning true reports the
// event as handled, so in a Qt event filter the button would not see it.
bool TFormPreproc::AutoAlignPressedAgain(QObject* watched, QEvent* event)
{
    // A press while the button is still off is passed on, so that the button turns on and its
    // OnClick handler does the work; handling it here as well would apply the rule twice.
    if (watched != &RBAutoAlign || event->type() != QEvent::MouseButtonPress || !RBAutoAlign.Checked())
        return false;
    // No focus test is made here, unlike in the OnClick handler, since the mouse press already
    // stands for a choice by hand.
    ControlsToSession();
    AutoAlignByHand(PreprocSession());
    OptionsToControls();
    return true;
}

} // namespace ov
