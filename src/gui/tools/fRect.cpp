/*
 * Edits a rectangle or a profile line in two linked forms, corner points and centre with size, and
 * shows each change on the document. A change to a corner goes through CornerChanged, which
 * recomputes the size fields; a change to a size field goes through SizeChanged, which recomputes
 * the corners. The corner edits hold the result that Values and Execute hand out. The Updating
 * flag stops the fields written by one handler from starting the other. A setup call has to choose
 * the mode before the dialog is shown.
 */
#include "tools/fRect.h"

#include "app/HelpTopics.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/RectCorners.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "tools/fGraph.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <QApplication>

namespace ov {

namespace {

constexpr int32_t kRectHelp = 212;
constexpr int32_t kProfileHelp = 314;
constexpr int32_t kRectEditMax = 30000;
constexpr TRect kNoHighlight{-1, -1, -1, -1};

// A label at (X, Y) of Parent.
void PlaceRectLabel(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t width)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, width, 20);
}

} // namespace

TFormRect::TFormRect(QWidget* parent) : TForm(parent)
{
    Position = vcl::poMainFormCenter;
    GBPoints.setTitle(QStringLiteral("Points"));
    GBRect.setTitle(QStringLiteral("Size"));
    GBRecent.setTitle(QStringLiteral("Recent"));
    GBPoints.setGeometry(8, 4, 180, 84);
    // The size group holds "Center X" between its two columns of edits.
    GBRect.setGeometry(196, 4, 240, 84);
    GBRecent.setGeometry(8, 92, 428, 52);
    PlaceRectLabel(&GBPoints, "X1 ", 8, 22, 20);
    PlaceRectLabel(&GBPoints, "Y1", 8, 52, 20);
    PlaceRectLabel(&GBPoints, "X2", 92, 22, 20);
    PlaceRectLabel(&GBPoints, "Y2", 92, 52, 20);
    EdX1.setGeometry(30, 20, 58, 24);
    EdY1.setGeometry(30, 50, 58, 24);
    EdX2.setGeometry(114, 20, 58, 24);
    EdY2.setGeometry(114, 50, 58, 24);
    PlaceRectLabel(&GBRect, "Width", 8, 22, 40);
    PlaceRectLabel(&GBRect, "Height", 8, 52, 40);
    LabCX.setGeometry(106, 22, 64, 20);
    LabCY.setGeometry(106, 52, 64, 20);
    EdW.setGeometry(48, 20, 54, 24);
    EdH.setGeometry(48, 50, 54, 24);
    EdX.setGeometry(172, 20, 58, 24);
    EdY.setGeometry(172, 50, 58, 24);
    for (TNumEdit* e : {&EdX1, &EdY1, &EdX2, &EdY2, &EdX, &EdY})
        SetUpNumEdit(*e, 0, kRectEditMax, 1, 0, true, 0);
    for (TNumEdit* e : {&EdW, &EdH}) {
        SetUpNumEdit(*e, 1, kRectEditMax, 1, 1, true, 0);
        e->SetValue(1);
    }
    CBRecent.setGeometry(8, 20, 300, 24);
    ButPaste.setGeometry(316, 18, 104, 26);
    ButPaste.SetText(QStringLiteral("From clipboard"));
    ButOk.SetText(QStringLiteral("OK"));
    ButOk.ModalResult = vcl::mrOk;
    ButOk.SetDefault(true);
    ButCa.SetText(QStringLiteral("Cancel"));
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    ButHelp.SetText(QStringLiteral("Help"));
    ButOk.setGeometry(180, 152, 80, 26);
    ButCa.setGeometry(268, 152, 80, 26);
    ButHelp.setGeometry(356, 152, 80, 26);
    setFixedSize(444, 186);
    KeyPreview = true;

    // The handlers act only on a visible dialog, so the setup can fill the edits without touching
    // the document. The Updating test breaks the circle between corners and size.
    for (TNumEdit* e : {&EdX1, &EdY1, &EdX2, &EdY2})
        e->OnChange = [this](vcl::TComponent*) {
            if (isVisible() && !Updating) CornerChanged();
        };
    for (TNumEdit* e : {&EdW, &EdH, &EdX, &EdY})
        e->OnChange = [this](vcl::TComponent*) {
            if (isVisible() && !Updating) SizeChanged();
        };
    // The activated signal comes only from the user's choice, not from filling the box, and it
    // also comes when the entry already shown is picked again. The preselected first line can
    // therefore be chosen too.
    connect(&CBRecent, &QComboBox::activated, this, [this](int) {
        if (isVisible()) CBRecentChange();
    });
    ButPaste.OnClick = [this](vcl::TComponent*) { ButPasteClick(); };
    ButHelp.OnClick = [this](vcl::TComponent*) { ShowHelpContext(helpContext_); };
    // The size taken from the clipboard stays blue until the button is left.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old != &ButPaste) return;
        for (TNumEdit* e : {&EdW, &EdH})
            e->setStyleSheet(QString());
    });
}

void TFormRect::FormCreate()
{
    QKLang1.TranslateOwner();
    LabCX.setText(QString::fromStdString(Translate("Center") + " X"));
    LabCY.setText(QString::fromStdString(Translate("Center") + " Y"));
    PrepareLook();
}

TRect TFormRect::Corners()
{
    return {EdX1.GetIntValue(), EdY1.GetIntValue(), EdX2.GetIntValue(), EdY2.GetIntValue()};
}

void TFormRect::SetCorners(const TRect& c)
{
    // The earlier state is put back instead of false, so a call from inside a longer update does
    // not end that update. The size fields and the highlight are left to the caller.
    const bool was = Updating;
    Updating = true;
    EdX1.SetValue(c.Left);
    EdY1.SetValue(c.Top);
    EdX2.SetValue(c.Right);
    EdY2.SetValue(c.Bottom);
    Updating = was;
}

TRect TFormRect::Values() const
{
    // The cast is needed because Corners is not const; it only reads the four edits.
    auto& self = const_cast<TFormRect&>(*this);
    return self.Corners();
}

// Clears Updating at its end whatever it was before, so it must not be called in the middle of a
// longer update.
void TFormRect::UpdateSizeFromCorners()
{
    const TRectSize s = SizeOfCorners(Corners());
    Updating = true;
    EdW.SetValue(s.Width);
    EdH.SetValue(s.Height);
    EdX.SetValue(s.CentreX);
    EdY.SetValue(s.CentreY);
    Updating = false;
}

// Profile mode uses the second highlight and passes the corners on as the line's two ends.
// Document and window are each optional, and without them only the edits change.
void TFormRect::ShowCorners()
{
    const TRect c = Corners();
    if (profileMode_) {
        if (ProfileDoc) ProfileDoc->SetSecondHighlightRect(c);
        if (ProfileWindow) ProfileWindow->UpdateLineProfile(c.Left, c.Top, c.Right, c.Bottom);
    } else if (RectDoc) {
        RectDoc->SetHighlightRect(c);
    }
}

void TFormRect::CornerChanged()
{
    ShowCorners();
    UpdateSizeFromCorners();
}

// The size fields are not written back here, so the field being typed in keeps the user's text.
// Only the corners and the highlight follow.
void TFormRect::SizeChanged()
{
    const TRectSize size{EdX.GetIntValue(), EdY.GetIntValue(), EdW.GetIntValue(), EdH.GetIntValue()};
    SetCorners(CornersOfSize(size, Corners()));
    ShowCorners();
}

void TFormRect::CBRecentChange()
{
    TRect c;
    // A line that cannot be parsed leaves the edits as they are.
    if (!ParseRecentRectLine(CBRecent.currentText().toStdString(), c)) return;
    SetCorners(c);
    CornerChanged();
}

void TFormRect::ButPasteClick()
{
    const std::unique_ptr<vcl::TBitmap> picture = vcl::UiServices().ClipboardPicture();
    if (!picture || !RectDoc) return;
    // Four fields change together, so their handlers are held back and SizeChanged runs once at
    // the end. For an image of 800 x 600 and a clipboard picture of 200 x 100, the centre becomes
    // 400, 300 and the size 200 x 100.
    Updating = true;
    EdX.SetValue(RectDoc->Image->Width() / 2);
    EdY.SetValue(RectDoc->Image->Height() / 2);
    EdW.SetValue(picture->Width());
    EdH.SetValue(picture->Height());
    Updating = false;
    SizeChanged();
    for (TNumEdit* e : {&EdW, &EdH})
        e->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
}

void TFormRect::SetupRectangleModeLook()
{
    profileMode_ = false;
    helpContext_ = kRectHelp;
    vcl::TForm::SetCaption(QString::fromStdString(Translate("Rectangle") + " ?"));
    ButPaste.setEnabled(vcl::UiServices().ClipboardHasPicture());
    CBRecent.clear();
    // A negative Left marks an entry that is not listed.
    for (const TRect& r : GlobalOptions.RecentRects)
        if (r.Left >= 0) CBRecent.addItem(QString::fromStdString(RecentRectLine(r)));
    CBRecent.setEnabled(CBRecent.count() > 0);
    if (CBRecent.count() > 0) CBRecent.setCurrentIndex(0);
}

// Each call moves the buttons and shrinks the form again, so it belongs to a newly built dialog.
void TFormRect::SetupProfileModeLook()
{
    profileMode_ = true;
    helpContext_ = kProfileHelp;
    vcl::TForm::SetCaption(QString::fromStdString(Translate("Profile") + " ?"));
    // The size group first, the points beside it.
    const QRect points = GBPoints.geometry();
    // right() is the last column inside the group, hence the 1. With the constructor's numbers the
    // gap is 196 - 187 - 1 = 8, the size group moves to x 8 and the points to 247 + 1 + 8 = 256.
    const int32_t gap = GBRect.x() - points.right() - 1;
    GBRect.move(points.x(), GBRect.y());
    GBPoints.move(GBRect.geometry().right() + 1 + gap, points.y());
    setTabOrder(&EdX1, &EdW);
    GBRecent.hide();
    // Closes the space of the hidden group: 52 + 2 = 54, so the form shrinks from 186 to 132 and
    // the buttons rise from 152 to 98.
    const int32_t lift = GBRecent.height() + 2;
    for (QWidget* b :
         {static_cast<QWidget*>(&ButOk), static_cast<QWidget*>(&ButCa), static_cast<QWidget*>(&ButHelp)})
        b->move(b->x(), b->y() - lift);
    setFixedSize(width(), height() - lift);
}

void TFormRect::SetLimits(TAstroDocument* document)
{
    // Coordinates count from 0, so an image of 800 x 600 has its last pixel at 799, 599. The
    // document must not be null.
    const int32_t maxX = document->Image->Width() - 1;
    const int32_t maxY = document->Image->Height() - 1;
    for (TNumEdit* e : {&EdX1, &EdX2, &EdW, &EdX})
        e->MaxValue = maxX;
    for (TNumEdit* e : {&EdY1, &EdY2, &EdH, &EdY})
        e->MaxValue = maxY;
}

void TFormRect::SetDocument(TAstroDocument* document, const TRect& rect)
{
    SetupRectangleModeLook();
    RectDoc = document;
    ProfileDoc = nullptr;
    // Without a document there are no limits to take and nothing to highlight; the start values go
    // into the edits unchanged.
    if (!document) {
        SetCorners(rect);
        UpdateSizeFromCorners();
        return;
    }
    // The limits come first, so that the start corners are entered under those of this document.
    SetLimits(document);
    SetCorners(StartCorners(rect, document->Image->Width() - 1, document->Image->Height() - 1));
    UpdateSizeFromCorners();
    // A document that has a selection keeps its display until the first edit.
    if (!document->HasRectSelection()) ShowCorners();
}

void TFormRect::SetProfileDocument(TAstroDocument* document, TFormProfile* window, const TRect& rect)
{
    SetupProfileModeLook();
    ProfileDoc = document;
    ProfileWindow = window;
    RectDoc = nullptr;
    // Unlike rectangle mode, the edits are not filled from the start rectangle when there is no
    // document.
    if (!document) return;
    SetLimits(document);
    SetCorners(StartCorners(rect, document->Image->Width() - 1, document->Image->Height() - 1));
    UpdateSizeFromCorners();
    if (!document->HasRectSelection()) ShowCorners();
}

void TFormRect::SetupRectangleMode(TAstroDocument* document, const TRect& start)
{
    SetDocument(document, start);
}

void TFormRect::SetupProfileMode(TAstroDocument* document, const TRect& start)
{
    SetProfileDocument(document, nullptr, start);
}

vcl::TModalResult TFormRect::Execute(const std::string& caption, TRect& rect)
{
    SetupRectangleModeLook();
    // Must follow the mode setup, which writes a caption of its own.
    vcl::TForm::SetCaption(QString::fromStdString(caption));
    SetCorners(rect);
    UpdateSizeFromCorners();
    const vcl::TModalResult result = vcl::TForm::ShowModal();
    // The corners are copied back after Cancel too, so the caller has to go by the returned
    // result.
    rect = Corners();
    return result;
}

void TFormRect::FormKeyPress(char16_t& key)
{
    TAstroDocument* document = profileMode_ ? ProfileDoc : RectDoc;
    if (!document) return;
    // F and R serve as zoom keys while the dialog has the focus. Setting the key to 0 keeps the
    // letter out of the number edits.
    if (key == u'f' || key == u'F') {
        document->ZoomToWindow();
        key = 0;
    } else if (key == u'r' || key == u'R') {
        document->SetZoom(0);
        key = 0;
    }
}

// Takes the highlights off and forgets the documents, so later edits reach none of them. The edits
// keep their numbers, and Values can still be read after closing.
void TFormRect::FormClose(vcl::TCloseAction& /*action*/)
{
    if (RectDoc) RectDoc->SetHighlightRect(kNoHighlight);
    if (ProfileDoc) ProfileDoc->SetSecondHighlightRect(kNoHighlight);
    RectDoc = nullptr;
    ProfileDoc = nullptr;
}

void InstallFormRect()
{
    // One class serves both interfaces: the commands set a mode and show it, the recorded
    // operations call Execute.
    InstallDialogFactory<IFormRect, TFormRect>();
    InstallDialogFactory<IFormRectangle, TFormRect>();
}

} // namespace ov
