/*
 * Checks the Qt side of the program's user interface services: message boxes, input, file, folder
 * and colour dialogs, cursors, fonts and the clipboard. Dialogs are not left waiting for a person:
 * TQtUiServices hands each one to a runner function, and the tests pass runners that inspect the
 * dialog, answer it and return its result. Some tests call the services object directly, others
 * install it with SetUiServices and go through free functions such as AppMessageBox. The installed
 * pointer, the main window, the override cursor and the clipboard are shared by the whole program,
 * so tests that change them mostly have to put them back.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "vcl/Application.h"
#include "vcl/Cursors.h"
#include "vcl/FontFaces.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace ov::vcl;

namespace {

// What a box looked like when the runner answered it.
struct TSeenBox
{
    // Stays false when the runner was not called or was given something other than a message box.
    // The tests check it so that the defaults below are not taken for what a box showed.
    bool Found = false;
    QString Title, Text;
    Qt::WindowModality Modality = Qt::NonModal;
    bool OnTop = false;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// A dialog runner that answers a message box without showing it: it notes
// what the box shows and clicks Button, or rejects the box when it has no
// such button.
TDialogRunner ClickBoxButton(QMessageBox::StandardButton button, TSeenBox& seen)
{
    // The button is copied, but seen is held by reference. It has to outlive the services that
    // keep this runner, which is why the tests declare it first.
    return [button, &seen](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) return int(QDialog::Rejected);
        seen.Found = true;
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Modality = box->windowModality();
        seen.OnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.Icon = box->icon();
        // QMessageBox::button returns null for a button the box does not have. The tests use that
        // to play a box that is closed without an answer.
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
        // After a click on a standard button the result is that button's own Qt value, not a
        // Windows id. Turning it into an id is left to the services.
        return box->result();
    };
}

// Qt orders the buttons by the layout rules of the platform, so the ids are sorted to make the
// comparison independent of it.
std::vector<int32_t> ButtonIds(const QMessageBox& box)
{
    std::vector<int32_t> ids;
    for (QAbstractButton* b : box.buttons())
        ids.push_back(ButtonIdOf(box.standardButton(b)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

class TestQtUiServices : public QObject
{
    Q_OBJECT

private slots:
    // The installed services are locals of the test that has just ended, so the global pointer to
    // them must not be kept for the next test.
    void cleanup() { SetUiServices(nullptr); }

    void createMessageBoxFollowsTheFlags_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("icon");
        // The order of the ids has a meaning: the first one is the button expected to be the
        // default. The order of the others does not matter.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("onTop");

        const auto icon = [](QMessageBox::Icon i) { return static_cast<int>(i); };
        // In the rows written as numbers the second hex digit from the right picks the icon: 1
        // Critical, 2 Question, 3 Warning, 4 Information. The last digit picks the buttons: 0
        // gives OK alone and 1 gives OK with Cancel, as in 0x42021.
        QTest::newRow("error box") << 0x42010u << icon(QMessageBox::Critical) << QList<int>{IDOK} << true;
        QTest::newRow("info box") << 0x42040u << icon(QMessageBox::Information) << QList<int>{IDOK} << true;
        QTest::newRow("warning box") << 0x42030u << icon(QMessageBox::Warning) << QList<int>{IDOK} << true;
        QTest::newRow("ok-cancel question")
            << 0x42021u << icon(QMessageBox::Question) << QList<int>{IDOK, IDCANCEL} << true;
        QTest::newRow("plain yes-no-cancel")
            << MB_YESNOCANCEL << icon(QMessageBox::NoIcon) << QList<int>{IDYES, IDNO, IDCANCEL} << false;
        QTest::newRow("abort-retry-ignore")
            << (MB_ABORTRETRYIGNORE | MB_ICONWARNING) << icon(QMessageBox::Warning)
            << QList<int>{IDABORT, IDRETRY, IDIGNORE} << false;
        // Task-modal alone does not put the box on top of other windows. Only the top-most flag
        // does, as the next row shows.
        QTest::newRow("task-modal, not top-most")
            << (MB_TASKMODAL | MB_ICONINFORMATION) << icon(QMessageBox::Information) << QList<int>{IDOK}
            << false;
        QTest::newRow("retry-cancel top-most") << (MB_RETRYCANCEL | MB_TOPMOST) << icon(QMessageBox::NoIcon)
                                               << QList<int>{IDRETRY, IDCANCEL} << true;
    }

    void createMessageBoxFollowsTheFlags()
    {
        QFETCH(uint, flags);
        QFETCH(int, icon);
        QFETCH(QList<int>, ids);
        QFETCH(bool, onTop);

        // The text holds tags on purpose. With Qt's automatic format they would be rendered as
        // bold; the box has to show them as typed.
        const auto box = CreateMessageBox("Caption ä", "Text <b>not bold</b>", flags);
        QCOMPARE(box->windowTitle(), QStringLiteral("Caption ä"));
        QCOMPARE(box->text(), QStringLiteral("Text <b>not bold</b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(static_cast<int>(box->icon()), icon);
        // A copy is sorted, so that ids keeps its order and its front is still the expected
        // default button in the check below.
        std::vector<int32_t> expected(ids.begin(), ids.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ButtonIds(*box), expected);
        QCOMPARE(ButtonIdOf(box->standardButton(box->defaultButton())), ids.front());
        // The box is application-modal whatever the flags say, also in the rows without a
        // task-modal flag.
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    }

    void errorBoxIsShownAndClosedByItsButton()
    {
        TSeenBox seen;
        TQtUiServices services(ClickBoxButton(QMessageBox::Ok, seen));
        SetUiServices(&services);
        // No services object is passed, so the box can reach this test's runner only through the
        // one installed above.
        ShowWriteErrorBox();
        QVERIFY(seen.Found);
        QCOMPARE(seen.Title, QStringLiteral("ERROR"));
        QCOMPARE(seen.Text, QStringLiteral("Cannot write file to disk"));
        QCOMPARE(seen.Modality, Qt::ApplicationModal);
        QVERIFY(seen.OnTop);
        QCOMPARE(seen.Icon, QMessageBox::Critical);
    }

    void pressedButtonIsReturnedAsItsWindowsId_data()
    {
        // These rows run from the pressed Qt button to the Windows id. The numbers 1 and 2 are the
        // ids of OK and Cancel, written out so that the values themselves are tested and not just
        // the names.
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("id");
        QTest::newRow("ok-cancel, OK") << 0x42021u << int(QMessageBox::Ok) << 1;
        QTest::newRow("ok-cancel, Cancel") << 0x42021u << int(QMessageBox::Cancel) << 2;
        QTest::newRow("yes-no-cancel, No") << MB_YESNOCANCEL << int(QMessageBox::No) << IDNO;
        QTest::newRow("yes-no, Yes") << MB_YESNO << int(QMessageBox::Yes) << IDYES;
        QTest::newRow("retry-cancel, Retry") << MB_RETRYCANCEL << int(QMessageBox::Retry) << IDRETRY;
    }

    void pressedButtonIsReturnedAsItsWindowsId()
    {
        QFETCH(uint, flags);
        QFETCH(int, button);
        QFETCH(int, id);
        TSeenBox seen;
        // A test table needs types known to Qt's meta system, so the button travels as an int and
        // is turned back here.
        TQtUiServices services(ClickBoxButton(static_cast<QMessageBox::StandardButton>(button), seen));
        SetUiServices(&services);
        // This goes the whole way: the free function finds the installed services, these build the
        // box, the runner clicks, and the Qt result comes back as an id.
        QCOMPARE(AppMessageBox("Question", "Go on?", flags), id);
        QVERIFY(seen.Found);
    }

    void boxClosedWithoutAButtonAnswersCancel()
    {
        TSeenBox seen;
        // Help is not on the box, so the runner rejects it.
        TQtUiServices services(ClickBoxButton(QMessageBox::Help, seen));
        QCOMPARE(services.MessageBox("Question", "Go on?", MB_OKCANCEL), IDCANCEL);
        QVERIFY(seen.Found);
    }

    void inputBoxShowsItsTextsAndAnswersOrCancels()
    {
        QString title, label, startText;
        Qt::WindowModality modality = Qt::NonModal;
        bool plain = true;
        bool accept = true;
        // The runner captures by reference, so clearing accept further down changes the answer of
        // the same services object without building a second one.
        TQtUiServices services([&](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            if (!input) return int(QDialog::Rejected);
            title = input->windowTitle();
            label = input->labelText();
            startText = input->textValue();
            modality = input->windowModality();
            // The prompt is drawn by a label inside the dialog, which has no accessor of its own,
            // so its text format is read by searching the children. A single label that is not
            // plain makes the result false.
            for (QLabel* l : input->findChildren<QLabel*>())
                plain = plain && l->textFormat() == Qt::PlainText;
            if (!accept) return int(QDialog::Rejected);
            // This stands for the user's typing, so the answer has to be the new text and not the
            // start text M 31.
            input->setTextValue(QStringLiteral("M 42 ä"));
            return int(QDialog::Accepted);
        });
        QCOMPARE(services.InputBox("INPUT", "Target <b>?</b>", "M 31"), std::optional<std::string>("M 42 ä"));
        QCOMPARE(title, QStringLiteral("INPUT"));
        QCOMPARE(label, QStringLiteral("Target <b>?</b>"));
        QCOMPARE(startText, QStringLiteral("M 31"));
        QCOMPARE(modality, Qt::ApplicationModal);
        QVERIFY(plain);
        accept = false;
        // Cancelling gives no value at all, which the caller can tell from an empty text that was
        // confirmed.
        QCOMPARE(services.InputBox("INPUT", "x ?", ""), std::nullopt);
    }

    void aMessageBoxBelongsToTheWindowTheUserWorksIn()
    {
        // The owner gets the focus back when the box closes: a device window
        // that owned its own message stays in front of the main window.
        QWidget main;
        QWidget device;
        main.setWindowTitle(QStringLiteral("main"));
        device.setWindowTitle(QStringLiteral("device"));
        SetApplicationMainWindow(&main);
        main.show();
        device.show();
        // The runner notes the dialog's parent at the moment it is run. Only the address is kept,
        // so it can be compared after the box is gone.
        QWidget* owner = nullptr;
        TQtUiServices services([&owner](QDialog& dialog) {
            owner = dialog.parentWidget();
            return int(QDialog::Accepted);
        });
        device.activateWindow();
        // Activation is carried out by the window system and arrives later as an event. Without
        // the wait the services could still see another window, or none, as the active one.
        QVERIFY(QTest::qWaitForWindowActive(&device));
        services.MessageBox("Exposure", "Too long", 0);
        QCOMPARE(owner, &device);
        // Without a usable active window the main window takes it.
        device.hide();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        services.MessageBox("Exposure", "Too long", 0);
        QCOMPARE(owner, &main);
        // The main window is a local of this test, so the global pointer has to be cleared before
        // it is destroyed.
        SetApplicationMainWindow(nullptr);
    }

    void cursorsOverrideAndRestoreOnlyTheirOwn()
    {
        TQtUiServices services;
        SetUiServices(&services);
        QVERIFY(!QGuiApplication::overrideCursor());
        // Qt keeps override cursors on a stack. Going from wait to start must replace the
        // services' own entry and not add a second, since a single CursorDefault afterwards has to
        // leave the stack empty.
        CursorWait();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        CursorAppStart();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        CursorDefault();
        QVERIFY(!QGuiApplication::overrideCursor());
        // With nothing of its own set, a further call has to do nothing. It may not take off an
        // entry that belongs to someone else, which the part below tries out.
        CursorDefault();
        QVERIFY(!QGuiApplication::overrideCursor());

        // An override someone else set survives a CursorDefault.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        CursorWait();
        CursorDefault();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // The cross was set by the test itself and not by the services, so the test takes it off
        // again.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void destroyedServicesLeaveNoOverrideCursor()
    {
        {
            TQtUiServices services;
            // The cursor is not reset before the scope ends, so only the destructor can take it
            // off. Left behind, it would stay over the whole program.
            services.SetCursor(TCursorKind::Wait);
            QVERIFY(QGuiApplication::overrideCursor());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void filtersTakeQtsForm_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Descriptions and patterns alternate between the bars. Semicolons become spaces, each
        // pattern is given in lower and upper case, and *.* becomes a plain *, which also takes
        // names without a point.
        QTest::newRow("two entries") << "FITS files|*.fit;*.fits;*.fts|All files|*.*"
                                     << QStringList{"FITS files (*.fit *.FIT *.fits *.FITS *.fts *.FTS)",
                                                    "All files (*)"};
        // The parentheses merely repeat the patterns, so they are replaced by Qt's list and do not
        // appear twice.
        QTest::newRow("description with its patterns")
            << "Palettes (*.pal)|*.pal" << QStringList{"Palettes (*.pal *.PAL)"};
        // These parentheses are part of the description and stay; Qt's list follows in a second
        // pair. The space after the semicolon is dropped.
        QTest::newRow("description with other parentheses")
            << "Images (8 bit)|*.bmp; *.png" << QStringList{"Images (8 bit) (*.bmp *.BMP *.png *.PNG)"};
        // The first pattern yields *.cr2 and *.CR2. The second has no letters and yields one form
        // only, and the third adds nothing new, so three patterns remain.
        QTest::newRow("mixed case and no letters")
            << "Raw|*.Cr2;*.255;*.CR2" << QStringList{"Raw (*.cr2 *.CR2 *.255)"};
        // An entry without patterns would match no file, so it is taken to mean all files.
        QTest::newRow("no patterns") << "Anything|" << QStringList{"Anything (*)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filtersTakeQtsForm()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(QtNameFilters(filter.toStdString()), expected);
    }

    // The image filter of the open dialogs finds camera files named in upper
    // case on a case-sensitive file system, as Qt's dialogs match patterns.
    void imageFilterFindsUpperCaseNames()
    {
        ov::TOVOptions options;
        const QStringList filters = QtNameFilters(options.ImageFileFilter(true));
        QCOMPARE(filters.size(), 21);
        // The description keeps its own list, since that is not in parentheses. In the patterns
        // *.fit and *.fits are covered by *.fit*, which is why M31.FITS matches below.
        QCOMPARE(filters.front(),
                 QStringLiteral("FITS  *.fit;*.fts;*.fits;*.fz (*.fit* *.FIT* *.fts *.FTS *.fz *.FZ)"));
        // Taking out the bar and the pattern after it leaves the expected text: All files, two
        // spaces, *.* and then (*).
        QCOMPARE(filters.back(), QStringLiteral("All files,  *.*|*.* (*)").remove(QStringLiteral("|*.*")));
        // Applies one filter as a file dialog would. The patterns are what stands after the last
        // opening parenthesis, less the closing one, separated by spaces. The regular expression
        // made from a pattern covers the whole name and heeds case.
        const auto matches = [&filters](int index, const QString& name) {
            const QString patterns = filters.at(index).section(QLatin1Char('('), -1).chopped(1);
            for (const QString& pattern : patterns.split(QLatin1Char(' ')))
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                        .match(name)
                        .hasMatch())
                    return true;
            return false;
        };
        QVERIFY(matches(0, QStringLiteral("M31.FITS")));
        QVERIFY(matches(0, QStringLiteral("m31.fits")));
        QVERIFY(matches(3, QStringLiteral("IMG_0001.CR2")));
        QVERIFY(matches(3, QStringLiteral("img_0001.cr2")));
        // Only all-lower and all-upper forms are listed, so an ending in mixed case is not found
        // on a file system that heeds case.
        QVERIFY(!matches(3, QStringLiteral("IMG_0001.Cr2")));
        QVERIFY(matches(9, QStringLiteral("DARK.PBM")));
    }

    void servicesKnowTheSystemFonts()
    {
        // The font is registered with the program before the services are asked, so that at least
        // one known family is there to be listed.
        QFontDatabase::addApplicationFont(QStringLiteral(ORVETICA_TEST_FONT));
        TQtUiServices services;
        const std::vector<std::string> fonts = services.FontFamilies();
        QVERIFY(std::find(fonts.begin(), fonts.end(), ov::test::TestFontFamily().toStdString()) !=
                fonts.end());
        // A named face the test program lacks is handed out as its one font, which is no
        // face of that name: windows then take their own fallbacks.
        const std::string bundled = ov::test::TestFontFamily().toStdString();
        QCOMPARE(services.ResolvedFontFamily("Calibri"), bundled);
        QCOMPARE(services.ResolvedFontFamily(bundled), bundled);
        // FontFaceInstalled and InstalledFace take no services object; they ask the installed one.
        SetUiServices(&services);
        QVERIFY(!FontFaceInstalled("Calibri"));
        QVERIFY(FontFaceInstalled(bundled));
        // An absent face is reported as an empty name and not as the font Qt would put in its
        // place.
        QCOMPARE(InstalledFace("Arial"), std::string());
        SetUiServices(nullptr);
    }

    void fileDialogsAreConfiguredFromTheParameters()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TFileDialogParams params;
        params.Title = "Open image";
        params.Filter = "FITS|*.fit|JPEG|*.jpg";
        // Filter indexes count from 1, as in the Windows dialogs, so 2 picks JPEG, the second
        // pair.
        params.FilterIndex = 2;
        params.InitialDir = dir.path().toStdString();
        params.MultiSelect = true;
        // The second argument tells the two kinds apart: false builds an open dialog, true a save
        // dialog.
        auto open = CreateFileDialog(params, false);
        QCOMPARE(open->windowTitle(), QStringLiteral("Open image"));
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(open->nameFilters(), (QStringList{"FITS (*.fit *.FIT)", "JPEG (*.jpg *.JPG)"}));
        QCOMPARE(open->selectedNameFilter(), QStringLiteral("JPEG (*.jpg *.JPG)"));
        // The temporary folder may be reached through a symbolic link, so both sides are resolved
        // before they are compared.
        QCOMPARE(QDir(open->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(open->windowModality(), Qt::ApplicationModal);

        params.MultiSelect = false;
        params.FilterIndex = 7; // out of range: the last filter
        // It differs from the chosen type on purpose. The save dialog takes jpg from its selected
        // filter, while the open dialog further down uses this fit.
        params.DefaultExt = "fit";
        auto save = CreateFileDialog(params, true);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->fileMode(), QFileDialog::AnyFile);
        // A typed name gets the extension of the chosen type, which the
        // question about replacing a file then names.
        QCOMPARE(save->defaultSuffix(), QStringLiteral("jpg"));
        // OverwritePrompt has not been set yet, so Qt must not ask on its own. Once it is set
        // below, the option is gone and the question is asked.
        QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(save->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(save->selectedNameFilter(), QStringLiteral("JPEG (*.jpg *.JPG)"));
        QCOMPARE(CreateFileDialog(params, false)->defaultSuffix(), QStringLiteral("fit"));
        params.OverwritePrompt = true;
        QVERIFY(!CreateFileDialog(params, true)->testOption(QFileDialog::DontConfirmOverwrite));
        // With MultiSelect off an open dialog takes one file that has to exist, while a save
        // dialog accepts a name that is still free.
        QCOMPARE(CreateFileDialog(params, false)->fileMode(), QFileDialog::ExistingFile);
    }

    void aConfirmedChoiceIsCopiedIntoTheParameters()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("m31.fit")));
        // Opening for writing creates the empty file. It has to be there, because an open dialog
        // is meant for files that exist.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TFileDialogParams params;
        params.Filter = "FITS|*.fit|All|*";
        params.InitialDir = dir.path().toStdString();
        params.FileName = "m31.fit";
        auto dialog = CreateFileDialog(params, false);
        // The dialog is not run; changing the filter by hand stands for the user's choice, and the
        // next call reads it back.
        dialog->selectNameFilter(QStringLiteral("All (*)"));
        TakeFileDialogChoice(*dialog, params);
        QCOMPARE(params.Files.size(), size_t{1});
        QCOMPARE(QFileInfo(QString::fromStdString(params.FileName)).fileName(), QStringLiteral("m31.fit"));
        // The first entry of Files and FileName have to name the same file, so a caller that wants
        // one file can use either.
        QCOMPARE(params.Files.front(), params.FileName);
        // All is the second pair, and the index written back counts from 1 just like the one read
        // in, so the same parameters can be used for the next dialog.
        QCOMPARE(params.FilterIndex, 2);
    }

    void dialogsAreAnsweredThroughTheRunner()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("m31.fit")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flats")));
        // The runner plays the person: it picks what each kind of dialog
        // offers and confirms, or cancels while Cancel is set.
        bool cancel = false;
        QStringList shown;
        // The runner serves all six calls of this test. It captures cancel by reference, so the
        // second half can switch to cancelling without new services.
        TQtUiServices services([&](QDialog& dialog) {
            // The entry gets the word visible only if the dialog is on the screen when the runner
            // receives it. The list at the end has no such entry.
            shown << dialog.metaObject()->className() + QStringLiteral(" ") + dialog.windowTitle() +
                         (dialog.isVisible() ? QStringLiteral(" visible") : QString());
            if (cancel) {
                dialog.reject();
                return dialog.result();
            }
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                // Files and folders are both chosen in a QFileDialog, so the mode decides which
                // name is picked.
                const bool folders = files->fileMode() == QFileDialog::Directory;
                files->selectFile(
                    dir.filePath(folders ? QStringLiteral("flats") : QStringLiteral("m31.fit")));
            } else if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) {
                colours->setCurrentColor(QColor(0x11, 0x22, 0x33));
            }
            dialog.done(QDialog::Accepted);
            return dialog.result();
        });

        TFileDialogParams params;
        params.Title = "Open image";
        params.Filter = "FITS|*.fit";
        params.InitialDir = dir.path().toStdString();
        QVERIFY(services.OpenFileDialog(params));
        QCOMPARE(QFileInfo(QString::fromStdString(params.FileName)).fileName(), QStringLiteral("m31.fit"));
        QCOMPARE(params.Files, std::vector<std::string>{params.FileName});
        // The string goes in as the start folder and comes back as the chosen one, so it has to be
        // filled before the call.
        std::string folder = dir.path().toStdString();
        QVERIFY(services.FolderDialog("Flat folder", folder));
        QCOMPARE(QFileInfo(QString::fromStdString(folder)).fileName(), QStringLiteral("flats"));
        TColor color = clBtnFace;
        QVERIFY(services.ColorDialog(color));
        // Red is the low byte of a TColor: 0x11 red, 0x22 green and 0x33 blue give 0x332211, the
        // reverse of the usual web order.
        QCOMPARE(color, TColor{0x332211});

        // Cancelled dialogs leave every answer as it was.
        cancel = true;
        // Fresh parameters are used, so an empty Files list afterwards shows that the cancelled
        // dialog wrote nothing into it.
        TFileDialogParams untouched;
        untouched.Title = "Save image";
        untouched.FileName = "keep.fit";
        QVERIFY(!services.SaveFileDialog(untouched));
        QCOMPARE(untouched.FileName, std::string("keep.fit"));
        QVERIFY(untouched.Files.empty());
        QVERIFY(!services.FolderDialog("Flat folder", folder));
        QCOMPARE(QFileInfo(QString::fromStdString(folder)).fileName(), QStringLiteral("flats"));
        QVERIFY(!services.ColorDialog(color));
        QCOMPARE(color, TColor{0x332211});

        // None of them was ever put on the screen.
        const QStringList expected = {"QFileDialog Open image",    "QFileDialog Flat folder",
                                      "QColorDialog Select Color", "QFileDialog Save image",
                                      "QFileDialog Flat folder",   "QColorDialog Select Color"};
        QCOMPARE(shown, expected);
    }

    void urlsAndLocalPathsOpenAsAddresses()
    {
        // A web address is kept as it is, its fragment included. A plain path becomes a file
        // address, with the step up to the parent folder resolved and the space in the name
        // allowed.
        QCOMPARE(UrlOf("https://example.org/help/index.html#stack"),
                 QUrl("https://example.org/help/index.html#stack"));
        QCOMPARE(UrlOf("/opt/orvetica/help/index.html"), QUrl("file:///opt/orvetica/help/index.html"));
        QCOMPARE(UrlOf("/opt/orvetica/help/../doc/a b.html"),
                 QUrl::fromLocalFile("/opt/orvetica/doc/a b.html"));
    }

    void clipboardTextRoundTripsAndTheScreenHasItsResolution()
    {
        TQtUiServices services;
        services.SetClipboardText("Orvetica ä");
        QCOMPARE(services.ClipboardText(), std::string("Orvetica ä"));
        QCOMPARE(services.PixelsPerInch(), 96);
    }

    void clipboardPictureIsAnOpaqueBitmapWithTheSameRows()
    {
        // Three pixels in a row make the byte offsets tell. A pixel takes four bytes, blue first,
        // then green and red, so the third one starts at byte 8, with its red value 200 at byte
        // 10.
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgba(10, 20, 30, 255));
        image.setPixel(2, 0, qRgba(200, 100, 50, 255));
        image.setPixel(0, 1, qRgba(0, 0, 0, 0));
        const std::unique_ptr<TBitmap> bitmap = BitmapOfImage(image);
        QVERIFY(bitmap != nullptr);
        QCOMPARE(bitmap->Width(), 3);
        QCOMPARE(bitmap->PixelFormat(), TPixelFormat::pf32bit);
        const uint8_t* top = bitmap->ScanLine(0);
        QCOMPARE(top[8], uint8_t(50));
        QCOMPARE(top[9], uint8_t(100));
        QCOMPARE(top[10], uint8_t(200));
        // The fourth byte is 0 although the pixel's alpha was 255: the bitmap does not carry the
        // alpha value over.
        QCOMPARE(top[11], uint8_t(0));
        // Byte 4 is the blue of the second pixel in the lower row, which still has the fill
        // colour. It shows that the row after the first is in its place.
        QCOMPARE(bitmap->ScanLine(1)[4], uint8_t(30));
        // An image without pixels gives no bitmap instead of an empty one, so callers have to test
        // for null.
        QVERIFY(BitmapOfImage(QImage()) == nullptr);

        TQtUiServices services;
        QGuiApplication::clipboard()->clear();
        // The clipboard is emptied first, as an earlier test may have left something in it.
        QVERIFY(services.ClipboardPicture() == nullptr);
        QGuiApplication::clipboard()->setImage(image);
        const std::unique_ptr<TBitmap> pasted = services.ClipboardPicture();
        QVERIFY(pasted != nullptr);
        QCOMPARE(pasted->Height(), 2);
        QCOMPARE(pasted->ScanLine(0)[10], uint8_t(200));
    }

    void ownCopiesAreToldFromForeignPicturesByTheirMarker()
    {
        TQtUiServices services;
        TBitmap bitmap(2, 1, TPixelFormat::pf32bit);
        bitmap.ScanLine(0)[2] = 77; // red of the first pixel
        // The marker is handed back to whoever copies. Comparing it later with the clipboard's
        // marker tells whether this very copy is still there.
        const std::string marker = services.SetClipboardPicture(bitmap);
        QVERIFY(!marker.empty());
        QVERIFY(services.ClipboardHasPicture());
        QCOMPARE(services.ClipboardPictureMarker(), marker);
        QCOMPARE(services.ClipboardPicture()->ScanLine(0)[2], uint8_t(77));
        // A second copy has a marker of its own.
        QVERIFY(services.SetClipboardPicture(bitmap) != marker);

        // Another program's picture has none.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        // Setting an image directly replaces the whole content, so the marker of the earlier copy
        // goes with it.
        QGuiApplication::clipboard()->setImage(image);
        QVERIFY(services.ClipboardHasPicture());
        QCOMPARE(services.ClipboardPictureMarker(), std::string());

        services.ClearClipboard();
        // After clearing, both questions have to be answered with nothing: no picture and an empty
        // marker.
        QVERIFY(!services.ClipboardHasPicture());
        QCOMPARE(services.ClipboardPictureMarker(), std::string());
    }

    void modifiersMapToVirtualKeys()
    {
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        QVERIFY(ModifiersHoldKey(ctrlAlt, VK_CONTROL));
        QVERIFY(ModifiersHoldKey(ctrlAlt, VK_MENU));
        QVERIFY(!ModifiersHoldKey(ctrlAlt, VK_SHIFT));
        QVERIFY(ModifiersHoldKey(Qt::ShiftModifier, VK_SHIFT));
        // The second modifier has no key among those asked for, so it must not be taken for Ctrl.
        QVERIFY(!ModifiersHoldKey(Qt::ShiftModifier | Qt::KeypadModifier, VK_CONTROL));
        QVERIFY(!ModifiersHoldKey(Qt::MetaModifier, VK_CONTROL));
        // The modifiers say nothing about ordinary keys, so the letter A, 0x41, is reported as not
        // held even with three modifiers down.
        QVERIFY(!ModifiersHoldKey(ctrlAlt | Qt::ShiftModifier, 0x41));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestQtUiServices)
#include "tst_QtUiServices.moc"
