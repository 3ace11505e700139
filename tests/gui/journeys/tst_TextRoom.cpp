#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "app/mainwindow/MainMenuItems.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fSetTime.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "documents/view/ImaPanel.h"
#include "preprocessing/fPreproc.h"
#include "tools/ToolWindowForm.h"
#include "tools/fStats.h"
#include "ui/TBiButton.h"
#include "ui/TNumEdit.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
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

// A control and the room its text needs in its own font: the widest line of
// Text plus Extra (the control's frame and margins, and for a number edit
// its step arrows).
struct TTextRoom
{
    QString What;
    QWidget* Control;
    int32_t Need;
};

int32_t LinesWidth(const QWidget& control, const QString& text)
{
    const QFontMetrics metrics(control.font());
    int32_t widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// A push button shows its caption.
TTextRoom Caption(const QString& what, QAbstractButton& button)
{
    return {what, &button, LinesWidth(button, button.text()) + 6};
}

// A number edit shows Digits beside its step arrows.
TTextRoom Digits(const QString& what, TNumEdit& edit, const QString& digits)
{
    const TBiButton* arrows = edit.findChild<TBiButton*>();
    return {what, &edit, LinesWidth(edit, digits) + (arrows != nullptr ? arrows->width() : 0) + 8};
}

// A radio button shows its indicator and its text.
TTextRoom Radio(const QString& what, QAbstractButton& button)
{
    return {what, &button, button.sizeHint().width()};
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

QString Describe(const QWidget& control, const QString& text)
{
    const QString name =
        control.objectName().isEmpty() ? control.metaObject()->className() : control.objectName();
    return QString("%1 \"%2\"").arg(name, text.left(40));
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
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        int32_t room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 4 -
                       edit->textMargins().left() - edit->textMargins().right();
        // Step arrows and other controls laid inside the box, where the
        // text's margin does not keep the text clear of them already.
        for (const QWidget* inside : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (inside->isVisibleTo(edit) && !inside->isWindow())
                room -= std::max(0, inside->geometry().intersected(edit->rect()).width() -
                                        edit->textMargins().right());
        return TShownText{&control, text, TextNeed(control, text), room};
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

// Every fault of Window's texts: a text wider than the room its control
// gives it, a "&&" a label or a group title shows as it is, a control cut by
// its parent, and two texts that cover each other; on every page of its page
// controls, each chosen by a click on its tab as a user does.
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

void CheckShownTexts(QWidget& window, const QString& where, QStringList& faults)
{
    std::vector<TShownText> shown;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // A control of no size shows nothing.
        if (!control->isVisibleTo(&window) || control->isWindow() || control->window() != &window ||
            control->width() == 0 || control->height() == 0 || InsideItemView(*control, window))
            continue;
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
        if (!text->Text.isEmpty() && !InsideParent(*control))
            faults << QString("%1: %2 cut by its parent").arg(where, Describe(*control, text->Text));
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
            QTest::mouseClick(&preproc->ButCa, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("PreProcess1"));
        QCOMPARE(preprocessingShown, 1);

        std::vector<TTextRoom> rooms{
            Caption("Camera: Filter wheel", camera->ButWheel),
            Caption("Camera: Telescope", camera->ButTel),
            Caption("Camera: Options", camera->ButOptions),
            Caption("Camera: Other", camera->ButOther),
            Caption("Camera: +10", camera->ButExpo2),
            Caption("Camera: -10", camera->ButExpo1),
            Caption("Camera: +.1", camera->ButExpo6),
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
            if (room.Control->width() < room.Need)
                faults << QString("%1: %2 wide, needs %3")
                              .arg(room.What)
                              .arg(room.Control->width())
                              .arg(room.Need);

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
        // A window is looked at once, the first time it shows.
        const auto look = [&](QWidget& window, const QString& from) {
            if (!checked.insert(typeid(window).name()).second) return;
            CheckTexts(window, from + " › " + window.windowTitle(), faults);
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
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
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
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

} // namespace text_room

using text_room::TestTextRoom;
ORVETICA_GUI_TEST_MAIN(TestTextRoom)
#include "tst_TextRoom.moc"
