#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "app/mainwindow/MainMenuItems.h"
#include "astrometry/fAstrom.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fSetTime.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUITelescope.h"
#include "devicewindows/fGUIWheel.h"
#include "documents/view/ImaPanel.h"
#include "preprocessing/fPreproc.h"
#include "tools/ToolWindowForm.h"
#include "tools/fStats.h"
#include "ui/QKButton.h"
#include "ui/TBiButton.h"
#include "ui/TNumEdit.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TPanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace ov;

namespace text_room {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

// The margin a page keeps at its right edge.
constexpr int32_t kPageMargin = 16;

// A control, the room its text needs in its own font and the room it gives.
struct TTextRoom
{
    QString What;
    QWidget* Control;
    int32_t Need;
    int32_t Room;
};

int32_t LinesWidth(const QWidget& control, const QString& text)
{
    const QFontMetrics metrics(control.font());
    int32_t widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The width a line edit shows its text in: inside its frame, its text
// margins and Qt's own margin, and clear of the controls laid inside it (a
// number edit's step arrows) where the margins do not keep the text clear
// of them already.
int32_t LineEditRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    int32_t room = contents.width() - 4 - edit.textMargins().left() - edit.textMargins().right();
    const int32_t textRight = contents.right() - 2 - edit.textMargins().right();
    for (const QWidget* inside : edit.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (inside->isVisibleTo(&edit) && !inside->isWindow() && inside->x() <= textRight)
            room -= textRight + 1 - std::max(inside->x(), contents.left());
    return room;
}

// A push button shows its caption.
TTextRoom Caption(const QString& what, QAbstractButton& button)
{
    return {what, &button, LinesWidth(button, button.text()) + 6, button.width()};
}

// A number edit shows Digits beside its step arrows.
TTextRoom Digits(const QString& what, TNumEdit& edit, const QString& digits)
{
    return {what, &edit, LinesWidth(edit, digits), LineEditRoom(edit)};
}

// A radio button shows its indicator and its text.
TTextRoom Radio(const QString& what, QAbstractButton& button)
{
    return {what, &button, button.sizeHint().width(), button.width()};
}

// Two controls of one window that must not cover each other.
struct TApart
{
    QString What;
    QWidget* First;
    QWidget* Second;
};

QRect InWindow(const QWidget& control)
{
    return QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

// A control lies whole inside its parent.
bool InsideParent(const QWidget& control)
{
    return control.parentWidget() == nullptr || control.parentWidget()->rect().contains(control.geometry());
}

// The statistics window's rows: the value of each starts right of its label,
// with a blank between them; the columns just after a label's own width
// hold no ink in the middle of the row (the edges of the label's own
// letters are faint, and the row above may reach in with its descenders).
QString StatisticsCrowded(TFormStats& statistics)
{
    const QImage panel =
        test::TProgramFixture::Grab(*statistics.PanStats).convertToFormat(QImage::Format_RGB32);
    QImage scratch(8, 8, QImage::Format_RGB32);
    vcl::TCanvas measure(scratch);
    measure.Font = ToolListFont(GlobalOptions.Misc.StatisticsFontDelta);
    // The rows as painted: each ends with a grid line across the panel.
    int32_t pitch = 1;
    while (pitch < panel.height() &&
           panel.pixel(panel.width() - 2, pitch - 1) == panel.pixel(panel.width() - 2, 0))
        ++pitch;
    int32_t checked = 0;
    for (size_t i = 0; i < statistics.Lines.size(); ++i) {
        const std::string& line = statistics.Lines[i];
        const int32_t top = static_cast<int32_t>(i) * pitch;
        if (line.find(" =") == std::string::npos || top + pitch > panel.height()) continue;
        const QString label = QString::fromStdString(StatisticsLabelPart(line));
        const int32_t end = measure.TextWidth(label);
        const QRgb background = panel.pixel(panel.width() - 2, top + 1);
        for (int32_t y = top + 5; y < top + pitch - 5; ++y)
            for (int32_t x = end + 3; x < end + 6 && x < panel.width(); ++x)
                if (std::abs(qGray(panel.pixel(x, y)) - qGray(background)) > 80)
                    return label + " runs into its value";
        ++checked;
    }
    return checked > 5 ? QString() : QString("only %1 rows shown").arg(checked);
}

// A time-bar badge is drawn the same from both ends, so its outer columns
// mirror each other unless its label runs out onto a tip.
bool LabelClearOfTips(const TSMyButton& badge)
{
    const QImage glyph = vcl::ImageOfBitmap(badge.Glyph());
    if (glyph.width() < 4) return false;
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < glyph.height(); ++y)
            if (glyph.pixel(x, y) != glyph.pixel(glyph.width() - 1 - x, y)) return false;
    return true;
}

// The widest band at the right of Page that its controls leave empty; with
// Rows 2, that either half of it (the upper and the lower row of a page
// laid out in two) leaves.
int32_t EmptyBandAtRight(const QWidget& page, int32_t rows = 1)
{
    int32_t reach[2] = {0, 0};
    bool any[2] = {false, false};
    for (const QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&page) || child->isWindow() || child->width() <= 1 || child->height() <= 1)
            continue;
        const int32_t half = rows == 2 && child->geometry().center().y() >= page.height() / 2 ? 1 : 0;
        reach[half] = std::max(reach[half], child->geometry().right() + 1);
        any[half] = true;
    }
    int32_t band = 0;
    for (int32_t half = 0; half < 2; ++half)
        if (any[half]) band = std::max(band, page.width() - reach[half]);
    return band;
}

// Chooses an item of the popup menu a click on Button shows.
bool ChooseFromButtonMenu(QWidget& button, vcl::TMenuItem& item)
{
    QTest::mouseClick(&button, Qt::LeftButton);
    QMenu* menu = test::TProgramFixture::WaitForPopupMenu();
    if (menu == nullptr) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&item.Action()).center());
    test::TProgramFixture::Settle();
    return true;
}

// --- Every window: the texts its controls show fit them ---

// What a button shows of its caption: "&" marks the access key, "&&" is one
// "&".
QString ShownCaption(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// The control's own class, not the Qt class it is made from.
QString ClassName(const QWidget& control)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status);
    const QString shown = status == 0 && name != nullptr ? QString(name) : control.metaObject()->className();
    std::free(name);
    return shown.section("::", -1);
}

QString Describe(const QWidget& control, const QString& text)
{
    const QString name = control.objectName().isEmpty() ? ClassName(control) : control.objectName();
    const QRect at = InWindow(control);
    return QString("%1 \"%2\" (%3,%4 %5x%6)")
        .arg(name, text.left(40))
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height());
}

// The width Text needs in Control's font; 0 for a text the control does
// not show whole by design (rich text, several lines wrapped).
int32_t TextNeed(const QWidget& control, const QString& text)
{
    return text.isEmpty() ? 0 : LinesWidth(control, text);
}

// Controls whose texts a user reads, with the room each gives its text.
struct TShownText
{
    QWidget* Control;
    QString Text;
    int32_t Need;
    int32_t Room;
};

bool InsideItemView(const QWidget& control, const QWidget& window)
{
    for (const QWidget* w = control.parentWidget(); w != nullptr && w != &window; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w) != nullptr ||
            qobject_cast<const QComboBox*>(w) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
            qobject_cast<const QToolBar*>(w) != nullptr || qobject_cast<const QTabBar*>(w) != nullptr ||
            qobject_cast<const QMdiArea*>(w) != nullptr)
            return true;
    return false;
}

std::optional<TShownText> ShownText(QWidget& control)
{
    QStyle* style = control.style();
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        const QString text = label->text();
        if (label->wordWrap() || Qt::mightBeRichText(text) || text.isEmpty()) return std::nullopt;
        const int32_t indent = std::max(0, label->indent());
        return TShownText{&control, text, TextNeed(control, text),
                          label->contentsRect().width() - 2 * label->margin() - indent};
    }
    if (auto* check = qobject_cast<QCheckBox*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        const QString text = ShownCaption(check->text());
        return TShownText{&control, text, TextNeed(control, text), room.width()};
    }
    if (auto* radio = qobject_cast<QRadioButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        const QRect room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const QString text = ShownCaption(radio->text());
        return TShownText{&control, text, TextNeed(control, text), room.width()};
    }
    if (auto* button = qobject_cast<QPushButton*>(&control)) {
        const QString text = ShownCaption(button->text());
        const int32_t icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return TShownText{&control, text, TextNeed(control, text) + icon + 4, button->width()};
    }
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QString text = combo->currentText();
        return TShownText{&control, text, TextNeed(control, text) + 4, field.width()};
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&control)) {
        const QString text = spin->text();
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        if (edit == nullptr) return std::nullopt;
        return TShownText{&control, text, TextNeed(control, text) + 4, edit->width()};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        // Long texts (paths, lists) scroll in their box by design; a number
        // or a short word is read whole.
        const QString text = edit->text();
        if (text.size() > 12 || edit->echoMode() != QLineEdit::Normal) return std::nullopt;
        return TShownText{&control, text, TextNeed(control, text), LineEditRoom(*edit)};
    }
    if (auto* toggle = dynamic_cast<TMyToggleControl*>(&control)) {
        const QString text = ShownCaption(toggle->Text());
        return TShownText{&control, text, text.isEmpty() ? 0 : toggle->sizeHint().width(), toggle->width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(&control)) {
        const QString text = group->title();
        if (text.isEmpty()) return std::nullopt;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = text;
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        return TShownText{&control, text, label.right() + 1, group->width()};
    }
    return std::nullopt;
}

void CheckShownTexts(QWidget& window, const QString& where, QStringList& faults);

// Every fault of Window's texts and boxes: a text wider than the room its
// control gives it, a "&&" a label or a group title shows as it is, a
// control cut by its parent, two texts that cover each other, a box whose
// frame a control painted over it covers, a number edit that cuts its step
// arrows, a bevelled panel that frames an empty sliver and a calendar
// smaller than its day names need; on every page of its page controls, each
// chosen by a click on its tab as a user does.
void CheckTexts(QWidget& window, const QString& where, QStringList& faults)
{
    CheckShownTexts(window, where, faults);
    for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
        if (!pages->isVisibleTo(&window)) continue;
        const int32_t shown = pages->currentIndex();
        for (int32_t i = 0; i < pages->count(); ++i) {
            if (i == shown || !pages->isTabVisible(i) || !pages->isTabEnabled(i)) continue;
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            if (pages->currentIndex() != i) continue;
            CheckShownTexts(window, where + " › " + pages->tabText(i), faults);
        }
        if (pages->currentIndex() != shown)
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(shown).center());
    }
}

// A control a user reads as a box of its own: an edit, a list, a button, a
// calendar, a bevelled panel.
bool Framed(const QWidget& control)
{
    if (const auto* panel = dynamic_cast<const vcl::TPanel*>(&control))
        return panel->BevelOuter() != vcl::bvNone || panel->BevelInner() != vcl::bvNone;
    return qobject_cast<const QLineEdit*>(&control) != nullptr ||
           qobject_cast<const QComboBox*>(&control) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&control) != nullptr ||
           qobject_cast<const QPushButton*>(&control) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&control) != nullptr ||
           qobject_cast<const QCalendarWidget*>(&control) != nullptr;
}

// A control that paints something a user sees: a text, a box, a check box
// or radio button, a number edit's step arrows.
bool Painted(QWidget& control)
{
    return Framed(control) || ShownText(control).has_value() || dynamic_cast<TBiButton*>(&control) != nullptr;
}

// A control that paints all of its rectangle, hiding what lies under it.
bool Opaque(QWidget& control)
{
    return Framed(control) || control.autoFillBackground() ||
           control.testAttribute(Qt::WA_OpaquePaintEvent) ||
           dynamic_cast<TMyToggleControl*>(&control) != nullptr;
}

// Upper is painted after Lower, over it where they meet.
bool StackedAbove(const QWidget& upper, const QWidget& lower)
{
    for (const QWidget* a = &upper; a->parentWidget() != nullptr; a = a->parentWidget())
        for (const QWidget* b = &lower; b->parentWidget() != nullptr; b = b->parentWidget())
            if (a->parentWidget() == b->parentWidget()) {
                const QObjectList& order = a->parentWidget()->children();
                return order.indexOf(a) > order.indexOf(b);
            }
    return false;
}

// A bevelled panel draws its bevel round what it holds: where its controls
// leave a band along its whole top or bottom edge lower than a line of text,
// the bevel frames a sliver that looks like an empty, squashed control.
int32_t EmptySliver(const vcl::TPanel& panel)
{
    if (!Framed(panel) || !panel.Text().isEmpty()) return 0;
    int32_t top = panel.height();
    int32_t bottom = 0;
    int32_t left = panel.width();
    int32_t right = 0;
    for (const QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&panel) && !child->isWindow()) {
            top = std::min(top, child->y());
            bottom = std::max(bottom, child->geometry().bottom() + 1);
            left = std::min(left, child->x());
            right = std::max(right, child->geometry().right() + 1);
        }
    // Only where what it holds covers its side bevels does the band stand
    // apart as a box of its own.
    if (left > 0 || right < panel.width()) return 0;
    const int32_t line = QFontMetrics(panel.font()).height();
    for (const int32_t band : {top, panel.height() - bottom})
        if (band > 2 && band < line) return band;
    return 0;
}

void CheckShownTexts(QWidget& window, const QString& where, QStringList& faults)
{
    std::vector<TShownText> shown;
    std::vector<QWidget*> painted;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // A control of no size shows nothing.
        if (!control->isVisibleTo(&window) || control->isWindow() || control->window() != &window ||
            control->width() == 0 || control->height() == 0 || InsideItemView(*control, window))
            continue;
        if (Painted(*control)) {
            painted.push_back(control);
            if (!InsideParent(*control))
                faults << QString("%1: %2 cut by its parent").arg(where, Describe(*control, QString()));
        }
        // A number edit's step arrows lie inside its frame.
        if (auto* edit = dynamic_cast<TNumEdit*>(control);
            edit != nullptr && edit->Button()->isVisibleTo(edit) &&
            !edit->rect().adjusted(1, 1, -1, -1).contains(edit->Button()->geometry()))
            faults << QString("%1: %2 cuts its step arrows").arg(where, Describe(*control, edit->text()));
        if (auto* panel = dynamic_cast<vcl::TPanel*>(control))
            if (const int32_t sliver = EmptySliver(*panel); sliver > 0)
                faults << QString("%1: %2 frames an empty band %3 px high beside what it holds")
                              .arg(where, Describe(*control, QString()))
                              .arg(sliver);
        // A calendar shows its day names and dates whole at its own least size.
        if (auto* calendar = qobject_cast<QCalendarWidget*>(control);
            calendar != nullptr && (calendar->width() < calendar->minimumSizeHint().width() ||
                                    calendar->height() < calendar->minimumSizeHint().height()))
            faults << QString("%1: %2 is %3 x %4, its day names need %5 x %6")
                          .arg(where, Describe(*control, QString()))
                          .arg(calendar->width())
                          .arg(calendar->height())
                          .arg(calendar->minimumSizeHint().width())
                          .arg(calendar->minimumSizeHint().height());
        const std::optional<TShownText> text = ShownText(*control);
        if (!text) continue;
        // A pixel of rounding between the measure and the drawing is no fault.
        if (text->Need > text->Room + 1)
            faults << QString("%1: %2 has %3 px for %4")
                          .arg(where, Describe(*control, text->Text))
                          .arg(text->Room)
                          .arg(text->Need);
        if ((qobject_cast<QLabel*>(control) != nullptr || qobject_cast<QGroupBox*>(control) != nullptr) &&
            text->Text.contains("&&"))
            faults << QString("%1: %2 shows \"&&\"").arg(where, Describe(*control, text->Text));
        if (!text->Text.isEmpty()) shown.push_back(*text);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            QWidget& first = *shown[i].Control;
            QWidget& second = *shown[j].Control;
            if (first.isAncestorOf(&second) || second.isAncestorOf(&first)) continue;
            const QRect both = InWindow(first).intersected(InWindow(second));
            if (both.width() > 2 && both.height() > 2)
                faults << QString("%1: %2 and %3 overlap")
                              .arg(where, Describe(first, shown[i].Text), Describe(second, shown[j].Text));
        }
    // A box whose frame a control painted over it covers, even by a pixel,
    // is cut.
    for (QWidget* box : painted)
        for (QWidget* over : painted) {
            if (box == over || !Framed(*box) || !Opaque(*over) || !StackedAbove(*over, *box) ||
                box->isAncestorOf(over) || over->isAncestorOf(box))
                continue;
            // Buttons that share an edge form one group by design.
            if (qobject_cast<QPushButton*>(box) != nullptr && qobject_cast<QPushButton*>(over) != nullptr)
                continue;
            if (InWindow(*box).intersects(InWindow(*over)))
                faults << QString("%1: %2 is covered by %3")
                              .arg(where, Describe(*box, QString()), Describe(*over, QString()));
        }
}

// The items of the main menu a walk clicks: every item that is not a
// submenu or a line, but those that end the program, close the image, leave
// the program for the desktop or take the whole screen.
std::vector<std::string> WalkedMenuItems()
{
    const std::set<std::string_view> parents = [] {
        std::set<std::string_view> names;
        for (const TMainMenuItem& item : MainMenuItems())
            names.insert(item.Parent);
        return names;
    }();
    const std::set<std::string_view> skipped{"Exit1",     "FileClose1",     "Closeall1",   "Closeallsave1",
                                             "WebSite1",  "WebSiteMirror1", "Fullscreen1", "Blink2",
                                             "Print1",    "PrinterSetup1",  "Import1",     "PalOpen1",
                                             "MaskOpen1", "MaskReopen1",    "MaskSave1"};
    std::vector<std::string> walked;
    for (const TMainMenuItem& item : MainMenuItems())
        if (!item.Parent.empty() && item.Caption != "-" && !parents.contains(item.Name) &&
            !skipped.contains(item.Name))
            walked.emplace_back(item.Name);
    return walked;
}

class TestTextRoom : public QObject
{
    Q_OBJECT

private slots:
    // The controls whose texts were cut or covered in the real program are
    // wide enough for their texts in the font they are given, and stand
    // clear of their neighbours.
    void TextsFitTheirControls()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));

        // The camera window, from the Plug-in menu.
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = vcl::FindForm<TFormGUIMain>();
        QVERIFY(camera != nullptr);
        // The sequencer, from the camera window's Sequence page.
        QTabBar* sequencePage = camera->PGMain.tabBar();
        QTest::mouseClick(sequencePage, Qt::LeftButton, {},
                          sequencePage->tabRect(camera->PGMain.indexOf(&camera->TSSequence)).center());
        QTest::mouseClick(&camera->ButSequencer, Qt::LeftButton);
        auto* sequencer = vcl::FindForm<TFormGUISeq>();
        QVERIFY(sequencer != nullptr && sequencer->isVisible());
        // The telescope window and the atlas dialogs, made as their openers
        // make them.
        std::unique_ptr<TFormGUITelescope> telescope(vcl::CreateForm<TFormGUITelescope>());
        std::unique_ptr<TFormGoto> find(vcl::CreateForm<TFormGoto>());
        std::unique_ptr<TFormSetTime> setTime(vcl::CreateForm<TFormSetTime>());
        // The preprocessing window, looked at while it is shown (it goes
        // when it closes).
        QStringList faults;
        int32_t preprocessingShown = 0;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* preproc = dynamic_cast<TFormPreproc*>(&form);
            if (preproc == nullptr) return;
            ++preprocessingShown;
            if (InWindow(preproc->CBRecent).intersects(InWindow(preproc->ButOK)))
                faults << "Preprocessing: Recent files / OK overlap";
            if (!InsideParent(preproc->CBRecent) || !InsideParent(preproc->ButOK))
                faults << "Preprocessing: Recent files or OK cut by the bar";
            // Each arrangement of the Box menu spreads the lists across the
            // Files page: no empty band at its right.
            for (vcl::TMenuItem* box :
                 {&preproc->BoxDark1, &preproc->BoxBias1, &preproc->BoxHeader1, &preproc->BoxNone1}) {
                program.Wait(500);
                if (!ChooseFromButtonMenu(preproc->ButBoxMode, *box)) {
                    faults << "Preprocessing: the Box button pops up no menu";
                    continue;
                }
                if (const int32_t band = EmptyBandAtRight(preproc->TabFiles, 2); band > kPageMargin)
                    faults << QString(
                                  "Preprocessing, box \"%1\": an empty band %2 px wide right of the lists")
                                  .arg(box->Caption())
                                  .arg(band);
                CheckShownTexts(*preproc, "Preprocessing, box \"" + box->Caption() + "\"", faults);
            }
            // So does every other page, each chosen by its tab.
            QTabBar* pages = preproc->PageControl1.tabBar();
            for (int32_t i = 1; i < preproc->PageControl1.count(); ++i) {
                QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(i).center());
                if (const int32_t band = EmptyBandAtRight(*preproc->PageControl1.widget(i));
                    band > kPageMargin)
                    faults << QString("Preprocessing, page \"%1\": an empty band %2 px wide at its right")
                                  .arg(preproc->PageControl1.tabText(i))
                                  .arg(band);
            }
            QTest::mouseClick(&preproc->ButCa, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("PreProcess1"));
        QCOMPARE(preprocessingShown, 1);

        // Tools › Astrometry: the world coordinates show every digit.
        int32_t astrometryShown = 0;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* astrometry = dynamic_cast<TFormAstrom*>(&form);
            if (astrometry == nullptr) return;
            ++astrometryShown;
            for (const TTextRoom& room : {Digits("Astrometry: R.A.", astrometry->EdRA, "359.999999"),
                                          Digits("Astrometry: Dec.", astrometry->EdDE, "-89.999999")})
                if (room.Room < room.Need)
                    faults << QString("%1: %2 px for %3").arg(room.What).arg(room.Room).arg(room.Need);
            QTest::mouseClick(&astrometry->ButCancel, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("Astrometry1"));
        QCOMPARE(astrometryShown, 1);

        std::vector<TTextRoom> rooms{
            Caption("Camera: Filter wheel", camera->ButWheel),
            Caption("Camera: Telescope", camera->ButTel),
            Caption("Camera: Options", camera->ButOptions),
            Caption("Camera: Other", camera->ButOther),
            Caption("Camera: +10", camera->ButExpo2),
            Caption("Camera: -10", camera->ButExpo1),
            Caption("Camera: +.1", camera->ButExpo6),
            // The longest exposure a sequence row takes.
            Digits("Sequencer: exposure", *sequencer->EdT[0], "99999"),
            Caption("Telescope: Setup", telescope->ButSetupAltAzi),
            Caption("Telescope: Open target list", telescope->ButGotoOpen),
            Caption("Find: Get from image", find->ButCoordImage),
            Caption("Find: Open MPCORB", find->ButOpenMPC),
            Digits("Find: year", find->EdY, "0000"),
            Digits("Find: month", find->EdM, "00"),
            Digits("Find: day", find->EdD, "00"),
            Digits("Find: hours", find->EDhh, "00"),
            Digits("Find: minutes", find->EDmm, "00"),
            Digits("Find: seconds", find->EDss, "00"),
            Digits("Set time: year", setTime->EdY, "0000"),
            Digits("Set time: month", setTime->EdM, "00"),
            Digits("Set time: day", setTime->EdD, "00"),
            Digits("Set time: hours", setTime->EDhh, "00"),
            Digits("Set time: minutes", setTime->EDmm, "00"),
            Digits("Set time: seconds", setTime->EDss, "00"),
            Radio("Set time: UT", setTime->RbUT),
            Radio("Set time: LT", setTime->RbLT),
        };
        // Every fault is told, not only the first.
        for (const TTextRoom& room : rooms)
            if (room.Room < room.Need)
                faults << QString("%1: %2 px for %3").arg(room.What).arg(room.Room).arg(room.Need);

        const TApart apart[] = {
            {"Telescope: Setup / Open target list", &telescope->ButSetupAltAzi, &telescope->ButGotoOpen},
            {"Camera: +.1 / binning", &camera->ButExpo6, &camera->ButBinning},
            {"Find: seconds / calendar", &find->EDss, &find->ButCalendar},
            {"Set time: seconds / UT", &setTime->EDss, &setTime->RbUT},
            {"Set time: UT / LT", &setTime->RbUT, &setTime->RbLT},
        };
        for (const TApart& pair : apart)
            if (InWindow(*pair.First).intersects(InWindow(*pair.Second))) faults << pair.What + " overlap";
        const std::pair<QString, QWidget*> whole[] = {{"Camera: binning", &camera->ButBinning},
                                                      {"Set time: LT", &setTime->RbLT}};
        for (const auto& [what, control] : whole)
            if (!InsideParent(*control)) faults << what + " cut by its box";

        // The camera window connected to the simulator camera and filter
        // wheel, as its Setup page connects them: the status text, the
        // filter letter and the camera's statistics stand apart on the
        // status bar, each with the room its text needs.
        test::TProgramFixture::Activate(*camera);
        QTabBar* cameraPages = camera->PGMain.tabBar();
        QTest::mouseClick(cameraPages, Qt::LeftButton, {},
                          cameraPages->tabRect(camera->PGMain.indexOf(&camera->TSSetup)).center());
        QTest::mouseClick(&camera->ButSetupCCD, Qt::LeftButton);
        QVERIFY(program.WaitForDevices([&] { return camera->CameraConnected(); }, 600));
        QTest::mouseClick(&camera->ButWheel, Qt::LeftButton);
        auto* wheel = vcl::FindForm<TFormGUIWheel>();
        QVERIFY(wheel != nullptr && wheel->isVisible());
        QTest::mouseClick(&wheel->ButConnect, Qt::LeftButton);
        QVERIFY(program.WaitForDevices(
            [&] {
                return camera->BevelW.isVisible() && !camera->StatusLab2.Text().isEmpty() &&
                       !camera->StatusLab1.Text().isEmpty();
            },
            600));
        const TApart statusBar[] = {
            {"Camera: status / filter letter", &camera->StatusLab1, &camera->BevelW},
            {"Camera: status / statistics", &camera->StatusLab1, &camera->StatusLab2},
            {"Camera: filter letter / statistics", &camera->BevelW, &camera->StatusLab2},
        };
        for (const TApart& pair : statusBar)
            if (InWindow(*pair.First).intersects(InWindow(*pair.Second))) faults << pair.What + " overlap";
        for (QWidget* label : {&camera->StatusLab1, &camera->StatusLab2})
            if (const std::optional<TShownText> text = ShownText(*label); text && text->Need > text->Room + 1)
                faults << QString("Camera: %1 has %2 px for %3")
                              .arg(Describe(*label, text->Text))
                              .arg(text->Room)
                              .arg(text->Need);
        wheel->close();

        // View › Statistics: values stand clear of their labels.
        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu("Statistics1"));
        auto* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(statistics != nullptr);
        const QString crowded = StatisticsCrowded(*statistics);
        if (!crowded.isEmpty()) faults << "Statistics: " + crowded;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // Every window and dialog the main menu opens with an image loaded, and
    // every window the camera window's Setup page and its Other menu open,
    // shows its texts whole and apart.
    void EveryWindowHoldsItsTexts()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QStringList faults;
        std::set<std::string> checked;
        // A window is looked at once, the first time it shows, when it is on
        // the screen: the window manager may still size a window it maps.
        const auto look = [&](QWidget& window, const QString& from) {
            if (!checked.insert(typeid(window).name()).second) return;
            const QString where = from + " › " + window.windowTitle();
            if (!QTest::qWaitForWindowExposed(&window, test::kWindowSystemWait))
                faults << where + ": never on the screen";
            else
                CheckTexts(window, where, faults);
        };
        QString from;
        program.AnswerForms([&](vcl::TForm& form) { look(form, from); });
        const auto lookAtShown = [&] {
            for (vcl::TCustomForm* form : vcl::LiveForms()) {
                auto* window = dynamic_cast<QWidget*>(form);
                if (window == nullptr || window == &program.Main() || !window->isVisible()) continue;
                look(*window, from);
            }
        };
        for (const std::string& name : WalkedMenuItems()) {
            if (program.ActiveImage() == nullptr) {
                program.AnswerFile(kStarField);
                QVERIFY(program.ClickMenu("Open1"));
            }
            from = QString::fromStdString(name);
            program.ClickMenu(name);
            lookAtShown();
            // The windows it left open are closed as with their title bar's
            // button, so the next item starts alike.
            for (vcl::TCustomForm* form : vcl::LiveForms())
                if (auto* window = dynamic_cast<QWidget*>(form); window != nullptr && window->isWindow() &&
                                                                 window != &program.Main() &&
                                                                 window->isVisible())
                    window->close();
            test::TProgramFixture::Settle();
        }

        // The camera window's Setup page: each button that opens a window,
        // and each item of its Other menu.
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = vcl::FindForm<TFormGUIMain>();
        QVERIFY(camera != nullptr && camera->isVisible());
        from = "Camera";
        lookAtShown();
        QTabBar* tabs = camera->PGMain.tabBar();
        for (QWidget* page : {&camera->TSSetup}) {
            for (QPushButton* button : page->findChildren<QPushButton*>()) {
                if (!button->isVisible() || !button->isEnabled() || button == &camera->ButSetupCCD ||
                    button == &camera->ButSetupGUD || button == &camera->ButHelp ||
                    button == &camera->ButOther)
                    continue;
                test::TProgramFixture::Activate(*camera);
                QTest::mouseClick(tabs, Qt::LeftButton, {},
                                  tabs->tabRect(camera->PGMain.indexOf(page)).center());
                from = "Camera › " + button->text();
                QTest::mouseClick(button, Qt::LeftButton);
                test::TProgramFixture::Settle();
                lookAtShown();
            }
        }
        // The Other menu of the same page: each of its items, chosen from the
        // menu the Other button pops up.
        for (int32_t i = 0; i < camera->PMOther.Items().Count(); ++i) {
            vcl::TMenuItem* item = camera->PMOther.Items().Items(i);
            if (item->Caption() == "-") continue;
            test::TProgramFixture::Activate(*camera);
            program.Wait(500);
            QTest::mouseClick(&camera->ButOther, Qt::LeftButton);
            QMenu* menu = test::TProgramFixture::WaitForPopupMenu();
            QVERIFY2(menu != nullptr, "the Other button pops up no menu");
            from = "Camera › " + item->Caption();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&item->Action()).center());
            test::TProgramFixture::Settle();
            lookAtShown();
        }
        // Each fault on a line of its own: a long list outgrows one message.
        for (const QString& fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString("%1 texts cut or covered, listed above").arg(faults.size())));
    }

    // Tools › Star Atlas with its time bar shown by its button: the badges
    // of the time steps, Now and Set time hold their labels whole and stand
    // side by side without covering each other.
    void TimeBarBadgesHoldTheirLabels()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        QVERIFY(program.ClickMenu("Starchartshow1"));
        auto* chart = vcl::FindForm<TFormChart>();
        QVERIFY(chart != nullptr && chart->isVisible());
        // The bar is shown when the top panel is tall enough to hold it.
        QVERIFY(!InsideParent(chart->PanelButtonsTime));
        QTest::mouseClick(&chart->ButViewTime, Qt::LeftButton);
        QVERIFY(chart->PanelButtonsTime.isVisible() && InsideParent(chart->PanelButtonsTime));

        const std::pair<QString, TSMyButton*> badges[] = {
            {"2 minutes", &chart->ButMin1}, {"5 minutes", &chart->ButMin2},  {"15 minutes", &chart->ButMin3},
            {"1 hour", &chart->ButHou1},    {"3 hours", &chart->ButHou2},    {"6 hours", &chart->ButHou3},
            {"1 day", &chart->ButDay1},     {"7 days", &chart->ButDay2},     {"30 days", &chart->ButDay3},
            {"Now", &chart->ButTimeNow},    {"Set time", &chart->ButTimeSet}};
        QStringList faults;
        std::vector<TApart> apart;
        for (const auto& [what, badge] : badges) {
            if (badge->Glyph().Width() > badge->width())
                faults << QString("Time bar: %1 badge %2 wide on a button %3 wide")
                              .arg(what)
                              .arg(badge->Glyph().Width())
                              .arg(badge->width());
            if (!LabelClearOfTips(*badge)) faults << "Time bar: " + what + " label cut by the badge's tips";
            if (!InsideParent(*badge)) faults << "Time bar: " + what + " cut by its bar";
            for (const auto& [other, neighbour] : badges)
                if (neighbour != badge && what < other)
                    apart.push_back({what + " / " + other, badge, neighbour});
        }
        for (const TApart& pair : apart)
            if (InWindow(*pair.First).intersects(InWindow(*pair.Second)))
                faults << "Time bar: " + pair.What + " overlap";

        // The Set time badge opens its dialog: its calendar, edits and
        // buttons hold their texts.
        int32_t setTimeShown = 0;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* setTime = dynamic_cast<TFormSetTime*>(&form);
            if (setTime == nullptr) return;
            ++setTimeShown;
            CheckTexts(*setTime, "Set time", faults);
            QTest::mouseClick(&setTime->ButCa, Qt::LeftButton);
        });
        QTest::mouseClick(&chart->ButTimeSet, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QCOMPARE(setTimeShown, 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

} // namespace text_room

using text_room::TestTextRoom;
ORVETICA_GUI_TEST_MAIN(TestTextRoom)
#include "tst_TextRoom.moc"
