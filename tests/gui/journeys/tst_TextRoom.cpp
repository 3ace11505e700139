#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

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
#include <QFontMetrics>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <string>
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
