/*
 * Builds the window that edits annotations drawn on the active document, and carries values both
 * ways between its controls and those annotations. Refresh and ShowAnnotation load an annotation
 * into the controls; a user's change arrives at ControlChange, which takes a snapshot through
 * Controls and writes it to the selection. The flag listening_ separates the two directions: it is
 * off while code fills the controls, so that loading is not mistaken for editing. Work on the
 * annotation list itself, such as stepping, adding, flipping or saving, goes to Engine. The window
 * holds no annotation pointer but looks up the document and its selection at the moment of use.
 */
#include "tools/fAnnotate.h"

#include "app/HelpTopics.h"
#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/uAstroDoc.h"
#include "platform/FolderListing.h"
#include "tools/DialogControls.h"
#include "ui/IMDIFrame.h"
#include "ui/ListPainters.h"
#include "ui/Look.h"
#include "ui/ScreenFonts.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/FileDialogParams.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QFontDatabase>

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kAnnotateHelp = 232;
// Distance of the window from the main window's top left corner, not scaled by DPI: with the main
// window at (100, 50) the editor opens at (300, 200).
constexpr int32_t kEditorOffsetX = 200;
constexpr int32_t kEditorOffsetY = 150;
// Plain pixels, without ScaleByDpi: the paint boxes and their bitmaps both take this side, so a
// bitmap drawn at (0, 0) fills its box.
constexpr int32_t kSwatchSide = 53;
constexpr uint32_t kEmptySwatch = 0xD8D8B8;
constexpr int32_t kSizeRepeatMs = 180;
// A held size button repeats once its tick count passes this number. The press counts 1, the
// timer's ticks make it 2, 3, 4 and 5, so the first repeat comes with the fourth tick, 4 x 180 =
// 720 ms after the press, and the next ones follow at 180 ms.
constexpr int32_t kSizeRepeatFrom = 4;
constexpr const char* kAnnotationFilter = "Annotation files  *.ann|*.ann";

// The position in this table is the annotation's kind number: Controls stores the list index as
// Kind, Refresh selects by Kind, and LayoutForKind compares the index with the ak constants.
// Reordering entries would change what existing annotations are shown as.
const char* const kKindNames[] = {"Ellipse",    "Circle",    "Arrow",      "Ruler",      "Text box",
                                  "Logo",       "Rectangle", "Square",     "Corners",    "Cross",
                                  "Cross - V",  "Cross - H", "Cross - NE", "Cross - SE", "Cross - SW",
                                  "Cross - NW", "Point",     "None"};
// Here too the index is the stored value (TextPosition in Controls, TextPos in Refresh), so the
// order must stay.
const char* const kTextPositions[] = {"Top", "Down", "Left", "Right", "Center", "None"};

// Only the word "Cross" of the cross kinds is translated.
QString KindCaption(std::string_view name)
{
    // A name shorter than five characters is compared whole, so "Logo" is simply translated.
    // "Cross - NE" becomes the translated "Cross" followed by " - NE", and plain "Cross" gets an
    // empty rest.
    if (name.substr(0, 5) != "Cross") return TranslatedText(name);
    return TranslatedText("Cross") +
           QString::fromUtf8(name.substr(5).data(), static_cast<int>(name.size() - 5));
}

void SetupAnnotateEdit(TNumEdit& edit, double minimum, double maximum, double value, double step)
{
    // The limits go in before the value, so the value is set on a field that already has its own
    // range.
    SetUpNumEdit(edit, minimum, maximum, step, 0.0, false, 0);
    edit.SetValue(value);
    edit.AlwaysInteger = true;
}

// The colour dialogs hold red in the low byte, the swatches in bits 16..23.
uint32_t SwapRedBlue(uint32_t c)
{
    // Bits 24 to 31 are dropped and green stays in place: 0x0000FF becomes 0xFF0000. Applied twice
    // it gives back a 24-bit colour, so SwatchRelease uses it in both directions.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace

// Lays the controls out in rows, with x and y as the running left and top edge of the next
// control. Handlers are connected on the way, but they have no effect through ControlChange until
// listening_ is set near the end.
TFormAnnotate::TFormAnnotate(QWidget* parent) : vcl::TForm(parent)
{
    KeyPreview = true;
    HelpContext = kAnnotateHelp;
    SetCaption(TranslatedText("Annotations"));
    const int32_t h = ScaleByDpi(22);
    const int32_t w = ScaleByDpi(353);
    setFixedWidth(w);

    int32_t x = ScaleByDpi(6);
    const int32_t top = ScaleByDpi(6);
    for (auto [button, caption] : {std::pair{&ButPrevious, "<"}, std::pair{&ButNext, ">"}}) {
        button->SetCaption(QString::fromLatin1(caption));
        button->setGeometry(x, top, ScaleByDpi(28), ScaleByDpi(26));
        x += ScaleByDpi(28);
    }
    JoinButtons(ButPrevious, ButNext);
    // The document is looked up at the click, not captured here, since another one may be active
    // by then or none at all. The other handlers follow the same pattern.
    ButPrevious.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.Step(*document, false);
    };
    ButNext.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.Step(*document, true);
    };
    x += ScaleByDpi(8);
    for (auto [button, caption] :
         {std::pair{&ButNew, "New"}, std::pair{&ButDelete, "Delete"}, std::pair{&ButMenu, "Menu"}}) {
        button->SetCaption(TranslatedText(caption));
        button->setGeometry(x, top, ScaleByDpi(64), ScaleByDpi(26));
        x += ScaleByDpi(64);
    }
    JoinButtonRow({&ButNew, &ButDelete, &ButMenu});
    // The engine gets the controls as they stand at the click, so kind, text, font and colours
    // chosen while nothing was selected are passed on for the new annotation.
    ButNew.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument())
            Engine.AddAnnotation(*document, nullptr, true, Controls());
    };
    ButDelete.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.Delete(*document);
    };
    ButMenu.OnClick = [this](vcl::TComponent*) {
        // The press that closed the menu must not open it again.
        if (menuClosed_.IsQuickRepeat(&ButMenu)) return;
        // The items' enabled states are computed just before the menu opens; they are not kept up
        // to date in between.
        PopMenuPopup();
        // The button's position is relative to the form, hence the form's mapToGlobal. The menu
        // starts two pixels above the button's lower edge.
        const QPoint at = mapToGlobal(QPoint(ButMenu.x(), ButMenu.y() + ButMenu.height() - 2));
        PopMenu.Popup(at.x(), at.y());
    };
    PopMenu.OnClose = [this] { menuClosed_.Start(&ButMenu); };

    int32_t y = ScaleByDpi(38);
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        CBFonts.AddItem(family);
    // The list was filled in the order of families, so an index found there is also the index in
    // CBFonts; sorting one without the other would select the wrong font. indexOf gives -1 for a
    // missing family: Calibri is preferred, then Tahoma, then the first entry.
    const int32_t calibri = static_cast<int32_t>(families.indexOf(ScreenFace("Calibri")));
    const int32_t tahoma = static_cast<int32_t>(families.indexOf(ScreenFace("Tahoma")));
    CBFonts.SetItemIndex(calibri >= 0 ? calibri : std::max(tahoma, 0));
    CBFonts.setGeometry(ScaleByDpi(6), y, ScaleByDpi(150), h);
    CBFonts.OnChange = [this](vcl::TComponent*) { ControlChange(&CBFonts, annedit::TAttribute::FontName); };
    CBFonts.SetOwnerDraw(true);
    CBFonts.SetItemHeight(ScaleByDpi(17));
    CBFonts.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                                vcl::TOwnerDrawState state) {
        DrawFontListItem(CBFonts, index, rect, state, QStringLiteral("Tahoma"), true);
    };
    SetupAnnotateEdit(EdFontSize, kAnnTextSizeMin, kAnnTextSizeMax, 11, 1);
    EdFontSize.setGeometry(ScaleByDpi(160), y, ScaleByDpi(50), h);
    EdFontSize.OnChange = [this](vcl::TComponent*) {
        ControlChange(&EdFontSize, annedit::TAttribute::FontSize);
    };
    x = ScaleByDpi(214);
    for (auto [button, caption] : {std::pair{&ButB, "B"}, std::pair{&ButI, "I"}, std::pair{&ButO, "O"}}) {
        button->SetCaption(QString::fromLatin1(caption));
        button->setGeometry(x, y, ScaleByDpi(24), h);
        x += ScaleByDpi(24);
        // A structured binding cannot be captured by a lambda in C++17, and the loop variable
        // changes, so each handler gets its own copy of the pointer.
        TXMButton* style = button;
        button->OnClick = [this, style](vcl::TComponent*) {
            // The button is switched before ControlChange runs, because Controls reads the style
            // from the buttons' Down state.
            style->SetDown(!style->Down());
            ControlChange(style, annedit::TAttribute::Style);
        };
    }
    JoinButtonRow({&ButB, &ButI, &ButO});
    for (const char* position : kTextPositions)
        CBTextPos.AddItem(TranslatedText(position));
    CBTextPos.SetItemIndex(0);
    CBTextPos.setGeometry(ScaleByDpi(290), y, ScaleByDpi(57), h);
    CBTextPos.OnChange = [this](vcl::TComponent*) {
        ControlChange(&CBTextPos, annedit::TAttribute::TextPosition);
    };

    y += ScaleByDpi(26);
    MeText.SetText(TranslatedText("Text here"));
    MeText.setGeometry(ScaleByDpi(6), y, ScaleByDpi(224), ScaleByDpi(53));
    MeText.OnChange = [this](vcl::TComponent*) { ControlChange(&MeText, annedit::TAttribute::Other); };
    PBColText.setGeometry(ScaleByDpi(236), y, kSwatchSide, kSwatchSide);
    PBColFigure.setGeometry(ScaleByDpi(294), y, kSwatchSide, kSwatchSide);
    PBColText.OnPaint = [this](vcl::TComponent*) {
        PBColText.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*textSwatch_.Bitmap));
    };
    PBColFigure.OnPaint = [this](vcl::TComponent*) {
        PBColFigure.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*figureSwatch_.Bitmap));
    };
    // SwatchRelease takes the mouse button as a number: 1 for left, 2 for right, 3 for any other.
    PBColText.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                 int32_t) {
        SwatchRelease(true, button == vcl::mbLeft ? 1 : button == vcl::mbRight ? 2 : 3);
    };
    PBColFigure.OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t,
                                   int32_t) {
        SwatchRelease(false, button == vcl::mbLeft ? 1 : button == vcl::mbRight ? 2 : 3);
    };
    textSwatch_.SetSize(kSwatchSide, kSwatchSide);
    figureSwatch_.SetSize(kSwatchSide, kSwatchSide);

    y += ScaleByDpi(59);
    LabFigure.SetCaption(TranslatedText("Figure"));
    LabFigure.setGeometry(ScaleByDpi(6), y + ScaleByDpi(3), ScaleByDpi(50), h);
    for (const char* kind : kKindNames)
        CBKind.AddItem(KindCaption(kind));
    CBKind.SetItemIndex(0);
    // Starts with the kind that ControlChange last stored in the options, in place of the first
    // entry chosen just before.
    CBKind.SetIndexClamped(GlobalOptions.Misc.DefaultAnnotation);
    CBKind.setGeometry(ScaleByDpi(56), y, ScaleByDpi(120), h);
    CBKind.OnChange = [this](vcl::TComponent*) { ControlChange(&CBKind, annedit::TAttribute::Kind); };
    LabWidth.SetCaption(TranslatedText("Width"));
    LabWidth.setGeometry(ScaleByDpi(184), y + ScaleByDpi(3), ScaleByDpi(50), h);
    SetupAnnotateEdit(EdWidth, kAnnFigureWidthMin, kAnnFigureWidthMax, 2, 1);
    EdWidth.setGeometry(ScaleByDpi(236), y, ScaleByDpi(60), h);
    EdWidth.OnChange = [this](vcl::TComponent*) { ControlChange(&EdWidth, annedit::TAttribute::Width); };

    y += ScaleByDpi(26);
    LabTransp.setGeometry(ScaleByDpi(6), y + ScaleByDpi(3), ScaleByDpi(100), h);
    SetupAnnotateEdit(EdTransparency, 0, 100, 0, 5);
    EdTransparency.setGeometry(ScaleByDpi(110), y, ScaleByDpi(60), h);
    EdTransparency.OnChange = [this](vcl::TComponent*) {
        ControlChange(&EdTransparency, annedit::TAttribute::Transparency);
    };
    LabTicks.SetCaption(TranslatedText("Sections"));
    LabTicks.setGeometry(ScaleByDpi(184), y + ScaleByDpi(3), ScaleByDpi(50), h);
    SetupAnnotateEdit(EdTicks, kAnnSectionsMin, kAnnSectionsMax, 1, 1);
    EdTicks.setGeometry(ScaleByDpi(236), y, ScaleByDpi(60), h);
    EdTicks.OnChange = [this](vcl::TComponent*) { ControlChange(&EdTicks, annedit::TAttribute::Sections); };
    // Takes the same place as the Sections label and field. LayoutForKind shows the fields for a
    // ruler and this list for a logo, so the two are not visible together.
    CBLogoFileName.setGeometry(ScaleByDpi(184), y, ScaleByDpi(160), h);
    CBLogoFileName.OnChange = [this](vcl::TComponent*) {
        ControlChange(&CBLogoFileName, annedit::TAttribute::Other);
    };

    y += ScaleByDpi(28);
    ButCoordinates.SetCaption(TranslatedText("Coordinates"));
    ButCoordinates.setGeometry(ScaleByDpi(6), y, ScaleByDpi(120), ScaleByDpi(24));
    ButCoordinates.OnClick = [this](vcl::TComponent*) { ButCoordinatesClick(); };
    ButSizePlus.SetCaption(QStringLiteral("+"));
    ButSizePlus.setGeometry(ScaleByDpi(140), y, ScaleByDpi(28), ScaleByDpi(24));
    ButSizeMinus.SetCaption(QStringLiteral("-"));
    ButSizeMinus.setGeometry(ScaleByDpi(168), y, ScaleByDpi(28), ScaleByDpi(24));
    JoinButtons(ButSizePlus, ButSizeMinus);
    // Uses pressed and released instead of a click, because the size goes on changing while the
    // button is held: the press makes the first step and starts the timer, the release stops it.
    QObject::connect(&ButSizePlus, &QPushButton::pressed, this, [this] { SizeButtonDown(1); });
    QObject::connect(&ButSizeMinus, &QPushButton::pressed, this, [this] { SizeButtonDown(-1); });
    QObject::connect(&ButSizePlus, &QPushButton::released, this, [this] { SizeButtonUp(); });
    QObject::connect(&ButSizeMinus, &QPushButton::released, this, [this] { SizeButtonUp(); });
    Timer1.SetEnabled(false);
    Timer1.SetInterval(kSizeRepeatMs);
    Timer1.OnTimer = [this](vcl::TComponent*) { Timer1Timer(); };

    y += ScaleByDpi(30);
    const int32_t groupW = ScaleByDpi(168);
    const int32_t groupH = ScaleByDpi(50);
    // Places one group box and gives its two fields a common range of -1000 to 50000, so negative
    // coordinates can be entered.
    const auto group = [&](vcl::TGroupBox& box, TNumEdit& a, TNumEdit& b, int32_t gx, int32_t gy) {
        box.setGeometry(gx, gy, groupW, groupH);
        for (TNumEdit* edit : {&a, &b})
            SetupAnnotateEdit(*edit, -1000, 50000, 0, 1);
        a.setGeometry(ScaleByDpi(8), ScaleByDpi(20), ScaleByDpi(72), h);
        b.setGeometry(ScaleByDpi(86), ScaleByDpi(20), ScaleByDpi(72), h);
    };
    group(GBX, EdX1, EdX2, ScaleByDpi(6), y);
    group(GBY, EdY1, EdY2, ScaleByDpi(179), y);
    group(GBCenter, EdCX, EdCY, ScaleByDpi(6), y + groupH + ScaleByDpi(4));
    group(GBSize, EdSX, EdSY, ScaleByDpi(179), y + groupH + ScaleByDpi(4));
    GBX.SetText(QStringLiteral("X1 - X2"));
    GBY.SetText(QStringLiteral("Y1 - Y2"));
    // For arrows and rulers this field holds the angle, which needs decimals. It must follow the
    // group calls, since SetupAnnotateEdit switches AlwaysInteger on.
    EdSY.AlwaysInteger = false;
    EdSY.SetPrecision(6);
    // The corner fields are the values that Controls reads, so they report straight to
    // ControlChange. The centre and size fields go through CentreSizeChange, which first turns
    // them into corners.
    for (TNumEdit* edit : {&EdX1, &EdX2, &EdY1, &EdY2})
        edit->OnChange = [this, edit](vcl::TComponent*) { ControlChange(edit, annedit::TAttribute::Other); };
    EdCX.OnChange = [this](vcl::TComponent*) { CentreSizeChange(EdCX, annedit::TCentreSizeEdit::CX); };
    EdCY.OnChange = [this](vcl::TComponent*) { CentreSizeChange(EdCY, annedit::TCentreSizeEdit::CY); };
    EdSX.OnChange = [this](vcl::TComponent*) { CentreSizeChange(EdSX, annedit::TCentreSizeEdit::SX); };
    EdSY.OnChange = [this](vcl::TComponent*) { CentreSizeChange(EdSY, annedit::TCentreSizeEdit::SY); };

    // The menu's entries in the order they appear; a null item stands for a separator.
    const std::pair<vcl::TMenuItem*, const char*> items[] = {{&Undelete1, "Undelete"},
                                                             {&Copy1, "Copy"},
                                                             {&Paste1, "Paste"},
                                                             {&BringToFront1, "Bring to front"},
                                                             {&SendToBack1, "Send to back"},
                                                             {nullptr, "-"},
                                                             {&Open1, "Open"},
                                                             {&Save1, "Save"},
                                                             {&SaveAll1, "Save all"},
                                                             {&FromAtlas1, "Annotate from star atlas"},
                                                             {nullptr, "-"},
                                                             {&SelectAll1, "Select all"},
                                                             {&CopyAll1, "Copy all to .."},
                                                             {&DeleteAll1, "Delete all"},
                                                             {nullptr, "-"},
                                                             {&FlipH1, "Flip horizontal"},
                                                             {&FlipV1, "Flip vertical"},
                                                             {nullptr, "-"},
                                                             {&Hide1, "Hide annotations"},
                                                             {&Help1, "Help"}};
    for (const auto& [item, caption] : items) {
        vcl::TMenuItem* target = item;
        if (target == nullptr) {
            // The named items are members of the form, while separators are made here and owned by
            // separators_, which keeps them alive as long as the form needs its menu.
            separators_.push_back(std::make_unique<vcl::TMenuItem>(this));
            target = separators_.back().get();
            target->SetCaption(QStringLiteral("-"));
        } else {
            target->SetCaption(TranslatedText(caption));
        }
        PopMenu.Items().Add(target);
    }
    // Makes a click handler from an engine method that needs nothing but the document; without an
    // active document the click does nothing.
    const auto onDocument = [this](void (TAnnotationEditor::*run)(TAstroDocument&)) {
        return [this, run](vcl::TComponent*) {
            if (TAstroDocument* document = ActiveDocument()) (Engine.*run)(*document);
        };
    };
    Undelete1.OnClick = onDocument(&TAnnotationEditor::Undelete);
    Paste1.OnClick = onDocument(&TAnnotationEditor::Paste);
    SelectAll1.OnClick = onDocument(&TAnnotationEditor::SelectAll);
    Copy1.OnClick = [this](vcl::TComponent*) {
        if (TAnnotation* a = Current()) Engine.Copy(*a);
    };
    BringToFront1.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.BringToFront(*document, true);
        // The window's caption shows the annotation's number in the list, which a change of order
        // can alter, so it is loaded again.
        Refresh(Current());
    };
    SendToBack1.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.BringToFront(*document, false);
        Refresh(Current());
    };
    FlipH1.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.Flip(*document, true);
    };
    FlipV1.OnClick = [this](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) Engine.Flip(*document, false);
    };
    Open1.OnClick = [this](vcl::TComponent*) {
        vcl::TFileDialogParams dialog;
        dialog.DefaultExt = "ann";
        dialog.Filter = std::string(kAnnotationFilter) + "|All files  *.*|*.*";
        dialog.InitialDir = GlobalOptions.AnnotationDir();
        if (!vcl::UiServices().OpenFileDialog(dialog)) return;
        Engine.OpenFile(ActiveDocument(), dialog.FileName);
    };
    // Makes the handlers of Save and Save all, which differ in the flag handed to the engine. A
    // cancelled dialog ends it quietly, as does having no document once the dialog is closed; a
    // failed save beeps.
    const auto save = [this](bool all) {
        return [this, all](vcl::TComponent*) {
            vcl::TFileDialogParams dialog;
            dialog.DefaultExt = "ann";
            dialog.Filter = kAnnotationFilter;
            dialog.InitialDir = GlobalOptions.AnnotationDir();
            dialog.OverwritePrompt = true;
            if (!vcl::UiServices().SaveFileDialog(dialog)) return;
            const TAstroDocument* document = ActiveDocument();
            if (document != nullptr && !Engine.SaveFile(*document, dialog.FileName, all))
                vcl::UiServices().Beep();
        };
    };
    Save1.OnClick = save(false);
    SaveAll1.OnClick = save(true);
    FromAtlas1.OnClick = [](vcl::TComponent*) { TOVMasterModalCommand::AnnotationsFromChart(nullptr); };
    CopyAll1.OnClick = [](vcl::TComponent*) {
        if (OVMasterAnnotation != nullptr) OVMasterAnnotation->CopyFrom(nullptr, nullptr);
    };
    DeleteAll1.OnClick = [](vcl::TComponent*) {
        if (OVMasterAnnotation != nullptr) OVMasterAnnotation->DeleteAll(nullptr);
    };
    Hide1.OnClick = [](vcl::TComponent*) {
        if (OVMasterAnnotations != nullptr) OVMasterAnnotations->SetShown(!GlobalOptions.AnnotationsVisible);
    };
    Help1.OnClick = [](vcl::TComponent*) { ShowHelpContext(kAnnotateHelp); };

    if (const QWidget* main = vcl::ApplicationMainWindow())
        PlaceAt(main->x() + kEditorOffsetX, main->y() + kEditorOffsetY);
    QKLang1.TranslateOwner();
    // The captions of the transparency label and of the centre and size groups depend on the kind
    // and have not been set above; they get their first text here.
    LayoutForKind();
    // Besides switching the coordinate groups, this call gives the window its first fixed height;
    // until now just the width was fixed.
    ButCoordinatesClick();
    // The controls have their starting values, so from here on a change counts as the user's.
    listening_ = true;
    // Registered last, so that whoever asks for FormAnnotate gets a window that is completely
    // built.
    SetFormAnnotate(this);
}

TFormAnnotate::~TFormAnnotate()
{
    // Clears the registration if it is still this window's, so that destroying one editor does not
    // unregister another.
    if (FormAnnotate() == this) SetFormAnnotate(nullptr);
}

TAnnotation* TFormAnnotate::Current() const
{
    // Null when there is no active document or nothing is selected in it. Asking anew each time
    // avoids holding a pointer to an annotation that has since been deleted.
    const TAstroDocument* document = ActiveDocument();
    return document != nullptr ? LastSelectedAnnotation(*document->Annotations) : nullptr;
}

// Takes a snapshot of the whole editor as plain values, which the annotation functions can apply
// without knowing the controls.
annedit::TControls TFormAnnotate::Controls()
{
    annedit::TControls c;
    // A list without a selection reports -1, which counts as the first kind here; the text
    // position below is treated likewise.
    c.Kind = std::max(CBKind.ItemIndex(), 0);
    const QStringList lines = MeText.Lines();
    // An annotation separates its lines with a carriage return and the text box with a line feed:
    // "M31" over "core" is stored as "M31\rcore". Refresh converts it back.
    c.Text = (lines.size() == 1 ? lines.front() : MeText.Text().replace('\n', QChar('\r'))).toStdString();
    c.X1 = EdX1.GetIntValue();
    c.Y1 = EdY1.GetIntValue();
    c.X2 = EdX2.GetIntValue();
    c.Y2 = EdY2.GetIntValue();
    c.FontName = CBFonts.Text().toStdString();
    c.FontSize = EdFontSize.GetIntValue();
    c.TextPosition = std::max(CBTextPos.ItemIndex(), 0);
    c.Style = (ButB.Down() ? 1 : 0) + (ButI.Down() ? 2 : 0) + (ButO.Down() ? 4 : 0);
    c.TextColour = textColour_;
    c.FigureColour = figureColour_;
    c.Width = EdWidth.GetIntValue();
    c.Sections = EdTicks.GetIntValue();
    c.Transparency = EdTransparency.GetIntValue();
    c.LogoFile = CBLogoFileName.Text().toStdString();
    return c;
}

void TFormAnnotate::DrawSwatch(vcl::TPaintBox& box, TImg32& swatch, uint32_t colour, bool empty)
{
    // The picture is redrawn at once, but update merely asks for a repaint; the box's OnPaint then
    // copies the finished bitmap.
    swatch.DrawPanelBackground(empty ? 0 : colour, vcl::COLOR_BTNFACE, empty);
    box.update();
}

void TFormAnnotate::FormShow()
{
    // The swatches start out empty at each show and get their colours when Refresh is called with
    // an annotation.
    swatchesEmpty_ = true;
    DrawSwatch(PBColText, textSwatch_, kEmptySwatch, true);
    DrawSwatch(PBColFigure, figureSwatch_, kEmptySwatch, true);
    const bool shown = ButCoordinates.Down();
    for (vcl::TGroupBox* box : {&GBX, &GBY, &GBCenter, &GBSize})
        box->setVisible(shown);
    // The folder is read again at each show, so logo files added since the last one appear in the
    // list.
    FillLogoList();
}

void TFormAnnotate::FillLogoList()
{
    std::vector<std::string> names;
    platform::ListFolderFiles(GlobalOptions.LogoDir(), "*.png", names, true);
    // The former state is put back at the end instead of plain true, so that a caller that has
    // switched listening off finds it still off.
    const bool was = listening_;
    listening_ = false;
    CBLogoFileName.ClearItems();
    // The first entry is blank and means no logo file; the files follow from index 1.
    CBLogoFileName.AddItem(QString());
    for (const std::string& name : names)
        CBLogoFileName.AddItem(QString::fromStdString(name));
    CBLogoFileName.SetItemIndex(0);
    listening_ = was;
}

void TFormAnnotate::LayoutForKind()
{
    const int32_t kind = CBKind.ItemIndex();
    const bool ruler = kind == akRuler;
    EdTicks.setVisible(ruler);
    LabTicks.setVisible(ruler);
    // The same field serves both names: for a text box its number is labelled as opacity, for the
    // other kinds as transparency.
    LabTransp.SetCaption(TranslatedText(kind == akTextBox ? "Opacity" : "Transparency"));
    // These two kinds are described by a base point, a length and an angle instead of a centre and
    // two sizes, so EdSX then holds the length and EdSY the angle.
    if (kind == akArrow || kind == akRuler) {
        GBSize.SetText(TranslatedText("Length") + ", " + TranslatedText("Angle"));
        GBCenter.SetText(TranslatedText("Base") + " X-Y");
    } else {
        GBSize.SetText(TranslatedText("Size") + " X-Y");
        GBCenter.SetText(TranslatedText("Center") + " X-Y");
    }
    CBLogoFileName.setVisible(kind == akLogo);
}

void TFormAnnotate::SetInputLooks(TAnnotation* annotation)
{
    const TAstroDocument* document = ActiveDocument();
    // With two or more annotations selected the text is locked, since it belongs to one
    // annotation. The other inputs stay enabled, because ControlChange can apply a single
    // attribute to the whole selection.
    const bool several =
        annotation != nullptr && document != nullptr && SelectedAnnotationCount(*document->Annotations) > 1;
    const bool inactive = annotation == nullptr;
    for (QWidget* input :
         std::initializer_list<QWidget*>{&CBFonts, &CBKind, &CBTextPos, &CBLogoFileName, &EdFontSize,
                                         &EdTicks, &EdTransparency, &EdWidth, &MeText})
        input->setEnabled(!inactive ||
                          (input == &MeText && document != nullptr && document->HasAnnotations()));
    MeText.setEnabled(!several && !inactive);
    ButSizePlus.setEnabled(!inactive);
    ButSizeMinus.setEnabled(!inactive);
}

// Loads an annotation into the whole editor, or empties the editor's look when given null. The
// null branch leaves the typed values and colours in place, so they still serve for the next new
// annotation.
void TFormAnnotate::Refresh(TAnnotation* annotation)
{
    SetInputLooks(annotation);
    if (annotation == nullptr) {
        for (TXMButton* button : {&ButB, &ButI, &ButO})
            button->setEnabled(false);
        ButDelete.setEnabled(false);
        swatchesEmpty_ = true;
        DrawSwatch(PBColText, textSwatch_, kEmptySwatch, true);
        DrawSwatch(PBColFigure, figureSwatch_, kEmptySwatch, true);
        SetCaption(TranslatedText("Annotations"));
        return;
    }
    for (TXMButton* button : {&ButB, &ButI, &ButO})
        button->setEnabled(true);
    TAstroDocument* document = ActiveDocument();
    const TAnnotationList* list = document != nullptr ? document->Annotations.get() : nullptr;
    const int32_t selected = list != nullptr ? SelectedAnnotationCount(*list) : 0;
    Engine.DefaultText = annotation->Text;
    ButDelete.setEnabled(selected > 0);
    ShowAnnotation(annotation);
    // This must come after ShowAnnotation, which switches listening on again when it ends; set any
    // earlier, the fields filled below would be taken for edits.
    listening_ = false;
    CBKind.SetIndexClamped(annotation->Kind);
    MeText.SetText(QString::fromStdString(annotation->Text).replace('\r', QChar('\n')));
    const int32_t font = CBFonts.findText(QString::fromStdString(annotation->TextName));
    // A font that is not installed is not found (-1), and the list then shows its first entry.
    CBFonts.SetItemIndex(std::max(font, 0));
    CBTextPos.SetIndexClamped(annotation->TextPos);
    EdFontSize.SetValue(annotation->TextSize);
    ButB.SetDown((annotation->TextStyle & 1) != 0);
    ButI.SetDown((annotation->TextStyle & 2) != 0);
    ButO.SetDown((annotation->TextStyle & 4) != 0);
    textColour_ = annotation->TextColor;
    figureColour_ = annotation->FigureColor;
    swatchesEmpty_ = false;
    DrawSwatch(PBColText, textSwatch_, textColour_, false);
    DrawSwatch(PBColFigure, figureSwatch_, figureColour_, false);
    EdWidth.SetValue(annotation->FigureWidth);
    EdTicks.SetValue(annotation->Sections);
    EdTransparency.SetValue(annotation->Transparency);
    if (annotation->Kind == akLogo)
        CBLogoFileName.SetIndexClamped(
            CBLogoFileName.findText(QString::fromStdString(annotation->LogoFileName())));
    LayoutForKind();
    // The index counts from 0 and the caption from 1: the third of seven annotations, with two
    // selected, reads "Annotation #3  -  Selected 2/7". A selected count above 0 implies that list
    // is not null, so list->Count() can be called there.
    QString caption = TranslatedText("Annotation") + " #" +
                      QString::number(list != nullptr ? AnnotationIndexOf(*list, annotation) + 1 : 0);
    if (selected > 0)
        caption += "  -  " + TranslatedText("Selected") + " " + QString::number(selected) + "/" +
                   QString::number(list->Count());
    SetCaption(caption);
    listening_ = true;
}

// Loads just the position and size fields, which is enough after a move or a resize and leaves the
// other controls untouched.
void TFormAnnotate::ShowAnnotation(TAnnotation* annotation)
{
    if (annotation == nullptr) return;
    listening_ = false;
    const TAnnRect& r = annotation->Rect;
    const std::pair<TNumEdit*, int32_t> corners[] = {
        {&EdX1, r.x1}, {&EdY1, r.y1}, {&EdX2, r.x2}, {&EdY2, r.y2}};
    // A corner field with the focus is being typed in; writing to it would replace the text under
    // the user's cursor.
    for (const auto& [edit, value] : corners)
        if (!edit->hasFocus()) edit->SetValue(value);
    const annedit::TCentreSize v = annedit::CentreSizeOf(*annotation);
    EdCX.SetValue(v.CX);
    EdCY.SetValue(v.CY);
    EdSX.SetValue(v.SX);
    EdSY.SetValue(v.SY);
    listening_ = true;
}

void TFormAnnotate::DocumentClosed(TAstroDocument* document)
{
    Engine.DocumentClosed(document);
    const IMDIFrame* frame = ApplicationMDIFrame();
    // The closing document still counts among the children, so 1 means that it is the last. With
    // others open, the editor is left as it is.
    if (frame == nullptr || frame->MDIChildCount() <= 1) Refresh(nullptr);
}

void TFormAnnotate::UpdateButtons(bool enabled, TAstroDocument* document)
{
    ButNew.setEnabled(enabled);
    ButMenu.setEnabled(enabled);
    ButCoordinates.setEnabled(enabled);
    // This state is also read as the sign that something is selected: SwatchRelease and
    // PopMenuPopup both ask the button, so it has to follow the selection.
    ButDelete.setEnabled(enabled && document != nullptr && LastSelectedAnnotation(*document->Annotations));
}

// Writes the user's change to the selected annotations of the active document. The sender decides
// whether the change counts and what is shown again afterwards; the attribute matters when several
// annotations are selected.
void TFormAnnotate::ControlChange(QWidget* sender, annedit::TAttribute attribute)
{
    if (!listening_) return;
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return;
    TAnnotation* a = LastSelectedAnnotation(*document->Annotations);
    if (a == nullptr) {
        // With nothing selected the kind applies to the next new annotation, and the fields still
        // have to match it.
        if (sender == &CBKind) LayoutForKind();
        return;
    }
    const bool swatch = sender == &PBColText || sender == &PBColFigure;
    // A control without the focus was changed by code, not by the user. The swatches are exempt
    // from this test, as is a null sender, with which CentreSizeChange reports corners it has
    // filled in itself.
    if (sender != nullptr && !swatch && !sender->hasFocus()) return;
    const annedit::TControls controls = Controls();
    // A single annotation takes over all the controls. With several, just the changed attribute is
    // applied, so that they keep their differences in everything else: a new width leaves their
    // separate colours alone.
    if (SelectedAnnotationCount(*document->Annotations) < 2) {
        annedit::ReadControls(*a, controls);
    } else {
        for (const auto& annotation : document->Annotations->Items)
            if (annotation->Selected) annedit::ApplyAttribute(*annotation, controls, attribute);
    }
    if (sender == &CBKind) LayoutForKind();
    ShowChangedAnnotations(*document);
    // Brings the centre and size fields in line with the new corners. A null sender means that one
    // of those fields is being typed in, and showing the annotation would overwrite it.
    if (sender != nullptr) ShowAnnotation(a);
    // The constructor selects this kind the next time the window is created.
    GlobalOptions.Misc.DefaultAnnotation = CBKind.ItemIndex();
}

// Turns an edit of centre, size, length or angle into corner coordinates, then hands over to
// ControlChange, since the annotation is stored by its corners.
void TFormAnnotate::CentreSizeChange(TNumEdit& edit, annedit::TCentreSizeEdit which)
{
    if (!listening_ || !edit.hasFocus()) return;
    TAstroDocument* document = ActiveDocument();
    TAnnotation* a = Current();
    if (document == nullptr || a == nullptr) return;
    listening_ = false;
    // The sum is done on a scratch annotation holding the kind and corners now in the fields. The
    // real one is changed later, in ControlChange.
    TAnnotation shape;
    shape.Kind = static_cast<uint8_t>(std::max(CBKind.ItemIndex(), 0));
    shape.Rect = {EdX1.GetIntValue(), EdY1.GetIntValue(), EdX2.GetIntValue(), EdY2.GetIntValue()};
    annedit::TCentreSize v;
    v.CX = EdCX.GetValue();
    v.CY = EdCY.GetValue();
    v.SX = EdSX.GetValue();
    v.SY = EdSY.GetValue();
    // The last argument tells which of the four values the user has just edited.
    annedit::ApplyCentreSize(shape, v, which);
    // Listening is off here, so these four writes do not each start a ControlChange with some
    // corners new and others old.
    EdX1.SetValue(shape.Rect.x1);
    EdY1.SetValue(shape.Rect.y1);
    EdX2.SetValue(shape.Rect.x2);
    EdY2.SetValue(shape.Rect.y2);
    listening_ = true;
    ControlChange(nullptr, annedit::TAttribute::Other);
}

// A left click chooses this swatch's colour in a dialog, a right click chooses one for both
// swatches, and any other button copies the other swatch's colour without a dialog.
void TFormAnnotate::SwatchRelease(bool text, int32_t button)
{
    uint32_t& mine = text ? textColour_ : figureColour_;
    uint32_t& other = text ? figureColour_ : textColour_;
    if (button == 3) {
        mine = other;
    } else {
        vcl::TColor chosen = static_cast<vcl::TColor>(SwapRedBlue(mine));
        // Cancelling leaves both colours and the annotations as they were.
        if (!vcl::UiServices().ColorDialog(chosen)) return;
        mine = SwapRedBlue(static_cast<uint32_t>(chosen));
        if (button == 2) other = mine;
    }
    // With nothing selected the colours are kept for the next new annotation, but the swatches go
    // on being drawn empty.
    const bool empty = !ButDelete.isEnabled();
    DrawSwatch(PBColText, textSwatch_, textColour_, empty);
    DrawSwatch(PBColFigure, figureSwatch_, figureColour_, empty);
    ControlChange(text ? static_cast<QWidget*>(&PBColText) : &PBColFigure,
                  text ? annedit::TAttribute::TextColour : annedit::TAttribute::FigureColour);
}

// Makes one step at once, so that a short click has an effect, then starts the timer for a held
// button. Shift is read at each step and may change during the hold.
void TFormAnnotate::SizeButtonDown(int32_t sign)
{
    TAstroDocument* document = ActiveDocument();
    if (listening_ && document != nullptr) {
        Engine.GrowShrink(*document, sign, vcl::UiServices().IsKeyDown(vcl::VK_SHIFT));
        ShowAnnotation(Current());
    }
    // The sign holds the direction and the size counts the ticks, starting at 1 or -1.
    timerTag_ = sign;
    Timer1.SetEnabled(true);
}

void TFormAnnotate::SizeButtonUp()
{
    Timer1.SetEnabled(false);
}

void TFormAnnotate::Timer1Timer()
{
    // If the focus has moved away from both buttons, the repetition ends here without waiting for
    // a release.
    if (!ButSizePlus.hasFocus() && !ButSizeMinus.hasFocus()) {
        Timer1.SetEnabled(false);
        return;
    }
    // Counts away from zero and keeps the sign: holding the minus button gives -1, -2, -3, -4, and
    // at -5 the first repeated step is made.
    timerTag_ += timerTag_ > 0 ? 1 : -1;
    if (std::abs(timerTag_) <= kSizeRepeatFrom) return;
    TAstroDocument* document = ActiveDocument();
    if (!listening_ || document == nullptr) return;
    Engine.GrowShrink(*document, timerTag_ > 0 ? 1 : -1, vcl::UiServices().IsKeyDown(vcl::VK_SHIFT));
    ShowAnnotation(Current());
}

void TFormAnnotate::ButCoordinatesClick()
{
    ButCoordinates.SetDown(!ButCoordinates.Down());
    const bool shown = ButCoordinates.Down();
    for (vcl::TGroupBox* box : {&GBX, &GBY, &GBCenter, &GBSize})
        box->setVisible(shown);
    // QRect::bottom is the last row inside the rectangle, so 1 is added to get the edge: a button
    // at y 100 with height 24 has bottom 123 and ends at 124. The margin comes on top of that.
    const int32_t bottom = shown ? GBSize.geometry().bottom() + 1 + ScaleByDpi(6)
                                 : ButCoordinates.geometry().bottom() + 1 + ScaleByDpi(4);
    setFixedHeight(bottom);
}

void TFormAnnotate::PopMenuPopup()
{
    const TAstroDocument* document = ActiveDocument();
    // The Delete button's state stands for the selection here; UpdateButtons and Refresh keep it.
    const TAnnotationMenuStates states =
        Engine.MenuStates(document, ButDelete.isEnabled(), FormChart() != nullptr);
    Undelete1.SetEnabled(states.Undelete);
    for (vcl::TMenuItem* item : {&Copy1, &BringToFront1, &SendToBack1, &Save1})
        item->SetEnabled(states.CopyOne);
    Paste1.SetEnabled(states.Paste);
    for (vcl::TMenuItem* item : {&SaveAll1, &DeleteAll1, &CopyAll1, &SelectAll1, &FlipH1, &FlipV1})
        item->SetEnabled(states.WithAnnotations);
    FromAtlas1.SetEnabled(states.FromAtlas);
    Hide1.SetChecked(!GlobalOptions.AnnotationsVisible);
}

void TFormAnnotate::FormKeyDown(int32_t& key, vcl::TShiftState shift)
{
    // Both modifiers are needed, which leaves plain arrow and page keys to the control that has
    // the focus.
    if (!shift.Contains(vcl::ssCtrl) || !shift.Contains(vcl::ssShift)) return;
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return;
    switch (key) {
    // Page Up flips vertically and Page Down horizontally. The arrows move the annotations by one
    // unit, with +1 in y for Up and -1 for Down.
    case vcl::VK_PRIOR:
        Engine.Flip(*document, false);
        break;
    case vcl::VK_NEXT:
        Engine.Flip(*document, true);
        break;
    case vcl::VK_LEFT:
        Engine.MoveAll(*document, -1, 0);
        break;
    case vcl::VK_UP:
        Engine.MoveAll(*document, 0, 1);
        break;
    case vcl::VK_RIGHT:
        Engine.MoveAll(*document, 1, 0);
        break;
    case vcl::VK_DOWN:
        Engine.MoveAll(*document, 0, -1);
        break;
    default:
        // Other keys leave with key unchanged, so they go on to their usual handling; a key used
        // above is set to 0 to mark it as consumed.
        return;
    }
    document->UpdateDisplay();
    key = 0;
}

void TFormAnnotate::FormClose(vcl::TCloseAction& action)
{
    // The window is hidden, not freed, so it stays registered and keeps its values for the next
    // show.
    action = vcl::caHide;
    // The window may be closed while a size button is held, and a hidden editor must not go on
    // resizing annotations.
    Timer1.SetEnabled(false);
    if (GlobalOptions.InAnnotateMode()) SetEditMode(0);
}

// Registers how the editor is made without making it. The main window becomes the parent and so,
// by Qt's rules, destroys the editor with itself; the constructor registers the new window through
// SetFormAnnotate.
void InstallFormAnnotate()
{
    SetAnnotationEditorFactory(
        []() -> IFormAnnotate* { return new TFormAnnotate(vcl::ApplicationMainWindow()); });
}

} // namespace ov
