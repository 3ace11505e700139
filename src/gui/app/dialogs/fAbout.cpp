/*
 * Builds the About box with fixed geometry and shows it modally. The constructor lays out the
 * texts, links and OK button from top to bottom; FormCreate then translates them and centres the
 * links again, as their widths may have changed. Escape and the OK button end the box the same
 * way. A key and mouse gesture on the icon compares the box's place with that of the main window
 * and, when the conditions hold, opens the diagnostics dialog and closes the box.
 */
#include "app/dialogs/fAbout.h"

#include "app/dialogs/fDebugOpt.h"
#include "app/mainwindow/HelpMenu.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/ProgramIcon.h"
#include "base/options/TOVOptions.h"
#include "ui/FormHelpers.h"
#include "vcl/KeyCodes.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdlib>
#include <memory>

namespace ov {

namespace {

constexpr int32_t kAboutWidth = 440;
constexpr int32_t kGestureReach = 8;
constexpr const char* kOpenNgcAddress = "https://github.com/mattiaverga/OpenNGC";

void PlaceAboutText(vcl::TLabel& label, const QString& text, int32_t top, int32_t height)
{
    label.SetText(text);
    label.setWordWrap(true);
    label.setGeometry(16, top, kAboutWidth - 32, height);
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : vcl::TForm(parent)
{
    setWindowTitle("About Orvetica");
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    ProgramIcon.setGeometry(16, 16, 48, 48);
    ProgramIcon.OnPaint = [this](vcl::TComponent*) {
        // The ov:: is needed: inside the class the plain name means the paint box, not the
        // function that returns the icon.
        ProgramIcon.Canvas().Draw(0, 0, ov::ProgramIcon().pixmap(48, 48).toImage());
    };
    ProgramIcon.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                     int32_t, int32_t) { ProgramIconMouseDown(button, shift); };
    LabTitle.SetText(QApplication::applicationName());
    LabTitle.setGeometry(80, 24, kAboutWidth - 96, 28);
    QFont title = LabTitle.font();
    title.setPointSize(10);
    title.setBold(true);
    LabTitle.setFont(title);
    PlaceAboutText(Label1,
                   "Astronomical imaging and observatory control. This program is provided as it is, "
                   "without warranty of any kind.",
                   76, 36);
    PlaceAboutText(
        LabJpeg,
        "This program uses FreeImage, an open source imaging library, DCRaw and LibRAW for opening "
        "DSLR images, CFitsIO for opening compressed FITS, LibDeflate for fast ZLIB, and JPEG from "
        "the Independent JPEG Group.",
        118, 60);
    PlaceAboutText(
        Label2,
        "To cite the catalogs used in the star atlas, see the readme files in the folder \"Catalogs\" "
        "in the installation folder, or \"Catalogs/OpenNGC\" for the OpenNGC catalog. See also the "
        "window \"Options\" of the star atlas.",
        184, 60);
    const std::pair<TmUrlLabel*, QString> links[] = {{&LabWeb1, QString::fromUtf8(kProductWebSite)},
                                                     {&LabWeb2, QString::fromUtf8(kProductWebSiteMirror)},
                                                     {&LabWeb3, kOpenNgcAddress}};
    // The links sit at 250, 272 and 294, which leaves top at 316: the button goes to 326 and the
    // form becomes 364 high. A further link moves both down by 22.
    int32_t top = 250;
    for (const auto& [label, address] : links) {
        label->SetText(address);
        label->SetURL(address);
        label->adjustSize();
        label->move((kAboutWidth - label->width()) / 2, top);
        top += 22;
    }
    ButOk.SetText("OK");
    ButOk.setGeometry((kAboutWidth - 84) / 2, top + 10, 84, 26);
    ButOk.ModalResult = vcl::mrOk;
    ButOk.Cancel = true;
    QFont small = ButOk.font();
    small.setPointSize(8);
    ButOk.setFont(small);
    setFixedSize(kAboutWidth, top + 48);
    // Looked up at the time of the press, not when the box is built.
    MainWindow = []() -> QWidget* { return MainForm(); };
}

void TFormAbout::FormCreate()
{
    QKLang1.TranslateOwner();
    SetLabelsFontSize({&Label1, &LabJpeg, &Label2}, 8);
    for (TmUrlLabel* label : {&LabWeb1, &LabWeb2, &LabWeb3}) {
        label->adjustSize();
        label->move((width() - label->width()) / 2, label->y());
    }
    PrepareLook();
}

void TFormAbout::paintEvent(QPaintEvent* event)
{
    // The background picture: a night-sky gradient stretched over the box.
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0xE8, 0xEE, 0xF8));
    sky.setColorAt(1, QColor(0xC4, 0xD0, 0xE6));
    painter.fillRect(rect(), sky);
    vcl::TForm::paintEvent(event);
}

void TFormAbout::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    // Zeroing the key marks it as handled, so the focused control does not get the Escape as well;
    // KeyPreview lets the form see it first.
    key = 0;
    ButOk.setFocus();
    ButOk.Click();
}

void TFormAbout::ProgramIconMouseDown(vcl::TMouseButton, vcl::TShiftState shift)
{
    // Both modifiers must be held; which mouse button was pressed does not matter.
    if (!shift.Contains(vcl::ssCtrl) || !shift.Contains(vcl::ssShift)) return;
    if (!GlobalOptions.TestSwitch1 && !GlobalOptions.TestSwitch2) return;
    const QWidget* main = MainWindow ? MainWindow() : nullptr;
    if (main == nullptr) return;
    const QPoint mine = frameGeometry().topLeft();
    const QPoint theirs = main->frameGeometry().topLeft();
    // Each axis is checked on its own, with the window frames included: an offset of (8, -8) still
    // passes, (9, 0) does not. The box opens centred on the main window, so it normally has to be
    // dragged there first.
    if (std::abs(mine.x() - theirs.x()) > kGestureReach || std::abs(mine.y() - theirs.y()) > kGestureReach)
        return;
    // The dialog is modeless, so it stays open while this box ends its modal loop.
    ShowDiagnostics();
    SetModalResult(vcl::mrOk);
}

void ShowAbout()
{
    std::unique_ptr<TFormAbout> about(vcl::CreateForm<TFormAbout>(nullptr));
    about->ShowModal();
}

} // namespace ov
