#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "astrometry/fFindStars.h"
#include "astrometry/fPhotom.h"
#include "base/history/HistoryCodes.h"
#include "base/options/TOVOptions.h"
#include "dialogs/fGauss.h"
#include "dialogs/fMultiScale.h"
#include "dialogs/fWavelet.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fSave.h"
#include "tools/fHeader.h"
#include "tools/fHistoChild.h"
#include "tools/fStats.h"
#include "vcl/FormRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace ov;

namespace {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

// The image as the image window shows it.
QImage Shown(test::TProgramFixture& program)
{
    TMainChild* child = program.ActiveImage();
    return child == nullptr ? QImage() : test::TProgramFixture::Grab(*child->ImPanel);
}

QString ActiveTitle(test::TProgramFixture& program)
{
    QMdiSubWindow* window = program.Main().MdiArea.activeSubWindow();
    return window == nullptr ? QString() : window->windowTitle();
}

// File › Open with the dialog answered by Path.
bool OpenByMenu(test::TProgramFixture& program, const std::string& path)
{
    program.AnswerFile(path);
    return program.ClickMenu("Open1") && program.ActiveImage() != nullptr;
}

// Clears a number edit and types Text into it, as a user does.
void TypeInto(QWidget& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_End);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
    test::TProgramFixture::Settle();
}

class TestImageJourneys : public QObject
{
    Q_OBJECT

private slots:
    // File › Open: the image's commands become available in the menus, on
    // the toolbars and by their keys.
    void OpeningAnImageEnablesItsCommands()
    {
        test::TProgramFixture program;
        TMainForm& main = program.Main();
        QVERIFY(!main.Item("Gauss1").Enabled());
        QVERIFY(!program.ClickMenu("Histogram1"));

        QVERIFY(OpenByMenu(program, kStarField));
        QVERIFY2(ActiveTitle(program).contains("a8280271.fits"), qPrintable(ActiveTitle(program)));
        for (const char* name :
             {"Gauss1", "Save16bit1", "SaveView1", "Histogram1", "Header1", "Statistics1", "ZoomPlus",
              "ZoomMinus", "FindStars1", "Photometry1", "Duplicate1", "FileClose1", "WindowCascade1"})
            QVERIFY2(main.Item(name).Enabled(), name);
        for (const char* name :
             {"Save16bit1", "Histogram1", "Statistics1", "Header1", "ZoomPlus", "Highpass1", "FindStars1"})
            QVERIFY2(main.ButtonOf(name)->Action().isEnabled(), name);
        QVERIFY(!main.Item("Undo1").Enabled());

        // Ctrl+H shows the histogram, Ctrl+F the header.
        program.Key(Qt::Key_H, Qt::ControlModifier);
        TFormHistoChild* histogram = vcl::FindForm<TFormHistoChild>();
        QVERIFY(histogram != nullptr && histogram->isVisible());
        test::TProgramFixture::Activate(main);
        program.Key(Qt::Key_F, Qt::ControlModifier);
        TFormHeader* header = vcl::FindForm<TFormHeader>();
        QVERIFY(header != nullptr && header->isVisible());

        // Closing the last image greys the commands again.
        test::TProgramFixture::Activate(main);
        QVERIFY(program.ClickMenu("FileClose1"));
        QCOMPARE(main.MDIChildCount(), 0);
        QVERIFY(!main.Item("Gauss1").Enabled());
        QVERIFY(!main.ButtonOf("Histogram1")->Action().isEnabled());
    }

    // Filters › Gauss: Preview shows the blur of the shown Sigma, Realtime
    // follows the slider and typing; OK keeps the result; Edit › Undo brings
    // the image back and Redo the result.
    void AGaussPreviewFollowsSigmaAndOkCanBeUndone()
    {
        test::TProgramFixture program;
        TMainForm& main = program.Main();
        QVERIFY(OpenByMenu(program, kStarField));
        const QImage original = Shown(program);

        QVERIFY(program.ClickMenu("Gauss1"));
        TFormGauss* gauss = vcl::FindForm<TFormGauss>();
        QVERIFY(gauss != nullptr && gauss->isVisible());
        QCOMPARE(gauss->windowTitle(), QString("Gauss"));
        QTest::mouseClick(&gauss->ButPreview, Qt::LeftButton);
        test::TProgramFixture::Settle();
        const QImage first = Shown(program);
        QVERIFY(first != original);

        // A typed Sigma waits for the next Preview...
        TypeInto(gauss->EdSigma, "8");
        QCOMPARE(Shown(program), first);
        QTest::mouseClick(&gauss->ButPreview, Qt::LeftButton);
        test::TProgramFixture::Settle();
        const QImage typed = Shown(program);
        QVERIFY(typed != first);
        // ... while with Realtime down the preview follows the slider and
        // the typed values at once.
        QTest::mouseClick(&gauss->ButRealtime, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QTest::mouseClick(&gauss->TbSigma, Qt::LeftButton, Qt::NoModifier,
                          QPoint(gauss->TbSigma.width() / 5, gauss->TbSigma.height() / 2));
        test::TProgramFixture::Settle();
        const QImage slid = Shown(program);
        QVERIFY(gauss->EdSigma.text() != QString("8"));
        QVERIFY(slid != typed);
        TypeInto(gauss->EdSigma, "20");
        const QImage realtime = Shown(program);
        QVERIFY(realtime != slid);

        QTest::mouseClick(&gauss->ButOK, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(vcl::FindForm<TFormGauss>() == nullptr);
        QCOMPARE(Shown(program), realtime);
        QVERIFY(main.Item("Undo1").Enabled());
        QVERIFY(main.ButtonOf("Undo1")->Action().isEnabled());

        QVERIFY(program.ClickMenu("Undo1"));
        QCOMPARE(Shown(program), original);
        // Undo/Redo: F9 again brings the result back.
        QVERIFY(main.Item("Undo1").Enabled());
        program.Key(Qt::Key_F9);
        QCOMPARE(Shown(program), realtime);
    }

    // Filters › Multiscale high pass with Shift held, while the extra marks
    // are on, opens the wavelet dialog: a raised gain sharpens the preview,
    // OK keeps it with a "Wavelet" history entry and Edit › Undo brings the
    // image back. Without Shift the item opens its own dialog.
    void ShiftOnMultiscaleHighPassOpensTheWaveletDialog()
    {
        test::TProgramFixture program;
        QVERIFY(OpenByMenu(program, kStarField));
        const QImage original = Shown(program);
        GlobalOptions.TestSwitch1 = true;

        QVERIFY(program.ClickMenu("MultiScale1"));
        TFormMultiScaleHP* multiscale = vcl::FindForm<TFormMultiScaleHP>();
        QVERIFY(multiscale != nullptr && multiscale->isVisible());
        QVERIFY(vcl::FindForm<TFormWavelet>() == nullptr);
        QTest::mouseClick(&multiscale->ButCa, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(vcl::FindForm<TFormMultiScaleHP>() == nullptr);

        QVERIFY(program.ClickMenu("MultiScale1", Qt::ShiftModifier));
        TFormWavelet* wavelet = vcl::FindForm<TFormWavelet>();
        QVERIFY(wavelet != nullptr && wavelet->isVisible());
        QVERIFY(vcl::FindForm<TFormMultiScaleHP>() == nullptr);
        QCOMPARE(wavelet->windowTitle(), QString("Wavelet"));
        // The values of a first use leave the image as it is.
        QTest::mouseClick(&wavelet->ButPreview, Qt::LeftButton);
        QCOMPARE(Shown(program), original);
        TypeInto(wavelet->EdGain1, "60");
        QTest::mouseClick(&wavelet->ButPreview, Qt::LeftButton);
        const QImage sharpened = Shown(program);
        QVERIFY(sharpened != original);

        QTest::mouseClick(&wavelet->ButOK, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(vcl::FindForm<TFormWavelet>() == nullptr);
        QCOMPARE(Shown(program), sharpened);
        const THistoryList& history = program.ActiveImage()->GetDocument()->History();
        const THistoryItem* last = history.GetItem(history.Count() - 1);
        QVERIFY(last != nullptr);
        QCOMPARE(HistoryKindName(last->Kind), std::string("Wavelet"));
        QCOMPARE(last->Text, std::string("0  0  0  0    60  0  0  0    100"));

        QVERIFY(program.ClickMenu("Undo1"));
        QCOMPARE(Shown(program), original);
    }

    // File › Save 16/32 bit as FITS and as PNG-FITS; each file reopens
    // through File › Open with the image's size and values.
    void SavedAsFitsAndPngTheImageReopens()
    {
        test::TProgramFixture program;
        QVERIFY(OpenByMenu(program, kStarField));
        const TAImage& source = *program.ActiveImage()->GetDocument()->Image;
        const int32_t width = source.Width(), height = source.Height();
        const float pixel = source.Main->GetPixel(30, 40);

        const std::string fits = program.Path("saved.fit");
        program.AnswerFile(fits, "FITS, *.fit");
        QVERIFY(program.ClickMenu("Save16bit1"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(fits)));
        QVERIFY2(ActiveTitle(program).contains("saved.fit"), qPrintable(ActiveTitle(program)));
        const std::string png = program.Path("saved.png");
        program.AnswerFile(png, "PNG-FITS");
        QVERIFY(program.ClickMenu("Save16bit1"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(png)));
        QVERIFY(program.UnansweredDialogs().empty());

        QVERIFY(program.ClickMenu("FileClose1"));
        QCOMPARE(program.Main().MDIChildCount(), 0);
        for (const std::string& file : {fits, png}) {
            QVERIFY(OpenByMenu(program, file));
            const std::string name = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
            QVERIFY2(ActiveTitle(program).contains(QString::fromStdString(name)), name.c_str());
            const TAImage& reopened = *program.ActiveImage()->GetDocument()->Image;
            QCOMPARE(reopened.Width(), width);
            QCOMPARE(reopened.Height(), height);
            QCOMPARE(reopened.Main->GetPixel(30, 40), pixel);
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // View › Histogram, FITS Header and Statistics show their windows on the
    // active image.
    void TheToolWindowsOpenFromTheViewMenu()
    {
        test::TProgramFixture program;
        QVERIFY(OpenByMenu(program, kStarField));
        QVERIFY(program.ClickMenu("Histogram1"));
        TFormHistoChild* histogram = vcl::FindForm<TFormHistoChild>();
        QVERIFY(histogram != nullptr && histogram->isVisible());
        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu("Header1"));
        TFormHeader* header = vcl::FindForm<TFormHeader>();
        QVERIFY(header != nullptr && header->isVisible());
        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu("Statistics1"));
        TFormStats* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(statistics != nullptr && statistics->isVisible());
    }

    // Tools › Find stars marks the stars; Tools › Photometry asks for its
    // calibration.
    void FindStarsAndPhotometryFromTheToolsMenu()
    {
        test::TProgramFixture program;
        QVERIFY(OpenByMenu(program, kStarField));
        const QImage before = Shown(program);
        std::vector<QString> asked;
        program.AnswerForms([&asked](vcl::TForm& form) {
            asked.push_back(form.windowTitle());
            if (auto* find = dynamic_cast<TFormFindStars*>(&form))
                QTest::mouseClick(&find->ButOk, Qt::LeftButton);
            if (auto* photometry = dynamic_cast<TFormPhotom*>(&form))
                QTest::mouseClick(&photometry->ButCancel, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("FindStars1"));
        QVERIFY(program.ActiveImage()->GetDocument()->Stars.Count() > 0);
        QVERIFY(Shown(program) != before);
        QVERIFY(program.ClickMenu("Photometry1"));
        QVERIFY(std::find(asked.begin(), asked.end(), QString("Photometry")) != asked.end());
    }

    // View › Zoom +/- and the zoom sub-menu, the + and - keys in the image
    // and the Zoom + button all change what the image window shows.
    void ZoomByMenuKeyAndButton()
    {
        test::TProgramFixture program;
        QVERIFY(OpenByMenu(program, kStarField));
        TAstroDocument* document = program.ActiveImage()->GetDocument();
        QVERIFY(program.ClickMenu("ZN2001"));
        QCOMPARE(document->ZoomFactor(), 2.0);
        QVERIFY(program.ClickMenu("ZN1001"));
        QCOMPARE(document->ZoomFactor(), 1.0);
        const QImage shown = Shown(program);

        QVERIFY(program.ClickMenu("ZoomPlus"));
        QVERIFY(document->ZoomFactor() > 1.0);
        QVERIFY(Shown(program) != shown);
        QVERIFY(program.ClickMenu("ZoomMinus"));
        QCOMPARE(document->ZoomFactor(), 1.0);
        QCOMPARE(Shown(program), shown);

        // The keys go to the image window the user clicked.
        QTest::mouseClick(program.ActiveImage()->ImPanel->PBox, Qt::LeftButton);
        program.Key(Qt::Key_Plus);
        QCOMPARE(document->ZoomFactor() > 1.0, true);
        program.Key(Qt::Key_Minus);
        QCOMPARE(document->ZoomFactor(), 1.0);

        QVERIFY(program.ClickButton("ZoomPlus"));
        QVERIFY(document->ZoomFactor() > 1.0);
        QVERIFY(program.ClickButton("ZoomMinus"));
        QCOMPARE(document->ZoomFactor(), 1.0);
    }

    // Exit with a changed image: the save question comes, "Don't save" is
    // chosen and the program ends without writing the file.
    void ExitWithUnsavedChangesAsksThenEnds()
    {
        test::TProgramFixture program;
        const std::string copy = program.Path("copy.fits");
        QVERIFY(QFile::copy(QString::fromStdString(kStarField), QString::fromStdString(copy)));
        const QDateTime written = QFileInfo(QString::fromStdString(copy)).lastModified();
        QVERIFY(OpenByMenu(program, copy));
        QVERIFY(program.ClickMenu("Gauss1"));
        TFormGauss* gauss = vcl::FindForm<TFormGauss>();
        QVERIFY(gauss != nullptr);
        QTest::mouseClick(&gauss->ButOK, Qt::LeftButton);
        test::TProgramFixture::Settle();

        std::vector<QString> asked;
        program.AnswerForms([&asked](vcl::TForm& form) {
            asked.push_back(form.windowTitle());
            if (auto* save = dynamic_cast<TFormSave*>(&form))
                QTest::mouseClick(&save->ButDontSave, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("Exit1"));
        QCOMPARE(asked.size(), size_t(1));
        QVERIFY(program.Ended());
        QVERIFY(!program.Main().isVisible());
        QCOMPARE(QFileInfo(QString::fromStdString(copy)).lastModified(), written);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestImageJourneys)
#include "tst_ImageJourneys.moc"
