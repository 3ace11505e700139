// The preprocessing window offscreen: its controls as made, the rules that
// only a person's change triggers, the default buttons, the lists' captions,
// adding from the browser by key, OK and the command that opens it.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"
#include "gui/support/PreprocWindowFixture.h"

#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/DetachDocumentFromForms.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "preprocessing/PreprocActiveOptions.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "preprocessing/fPreproc.h"
#include "vcl/ControlColors.h"
#include "vcl/FormFactory.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace ov;

namespace ov::test::tst_fpreproc {

// The file holds just the byte "x", so it is no readable image. That is enough here, because these
// tests check names, lists and missing-file reports, not pixels. The path is joined with "/" and
// later compared text for text with the list entries.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so it is complete on disk before its path is handed out.
    std::ofstream(path) << "x";
    return path;
}

} // namespace ov::test::tst_fpreproc

using ov::test::tst_fpreproc::WriteFile;

// QObject has to stay the first base, as moc requires. The fixture, inherited privately, supplies
// Form() for a window not yet shown, ShownForm() for a shown one, and the clock and recorded
// dialogs the tests steer.
class TestFormPreproc : public QObject, ov::test::TPreprocWindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function and finds them by these
    // lower-case names, so the fixture's own methods need these forwarding slots.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // The starting values are read first, since the range checks further down overwrite EdRjRound
    // and EdResizeX.
    void controlsStartWithTheirValues()
    {
        TFormPreproc& form = Form();
        QCOMPARE(form.PageControl1.PageCount(), 4);
        QCOMPARE(form.PageControl1.ActivePageIndex(), TFormPreproc::kPageFiles);
        QVERIFY(form.CBRemoveNegative.Checked());
        QVERIFY(form.CBFractional.Checked());
        QVERIFY(form.RBNoneAlign.Checked());
        QVERIFY(!form.CBMT.Checked());
        QCOMPARE(form.EdRjRound.GetValue(), 0.8);
        QCOMPARE(form.EdRjFwhm.GetValue(), 6.5);
        QCOMPARE(form.EdRjPla.GetValue(), 80.0);
        QCOMPARE(form.EdWeightRoun.GetValue(), 25.0);
        QCOMPARE(form.EdSigmaImages.GetValue(), 4.0);
        QCOMPARE(form.EdResizeX.GetIntValue(), 640);
        QCOMPARE(form.EdResizeY.GetIntValue(), 480);
        QCOMPARE(form.EdDfoAdu.GetValue(), 3000.0);
        QCOMPARE(form.CBNormalizeMethodFlats.ItemIndex(), 2);
        QCOMPARE(form.CBDefectMapMode.Item(1), QString("Spectrum X"));
        // Out of range values are limited.
        form.EdRjRound.SetValue(3);
        // 3 comes back as 1.0, so the edit clips to its upper bound; had it refused the value, the
        // 0.8 read above would still be there.
        QCOMPARE(form.EdRjRound.GetValue(), 1.0);
        form.EdResizeX.SetValue(30000);
        QCOMPARE(form.EdResizeX.GetIntValue(), 24000);
        // Kept controls carry the store's tag, the others do not.
        QCOMPARE(form.CBShowMasters.Tag, AutosaveTag);
        QCOMPARE(form.EdRjPSNR.Tag, AutosaveTag);
        QCOMPARE(form.EdBU.Tag, AutosaveTag);
        // okKeepsTheKeptControls depends on this missing tag: it switches CBDfoIm on before OK and
        // expects it off in the next window.
        QVERIFY(form.CBDfoIm.Tag != AutosaveTag);
        QVERIFY(form.CBImDrizzle.Tag != AutosaveTag);
        QCOMPARE(form.LBDark.Tag, 11);
        QCOMPARE(form.ButImagesMode.Text(), QString("Average"));
        // The cast turns the form's address into that of its interface base, so both sides of the
        // comparison have the same pointer type.
        QCOMPARE(FormPreproc(), static_cast<IFormPreproc*>(&form));
        // The ADU edit has the window colour only while its box is on; the
        // bias list while a scaled-dark box is on without it.
        form.CBDfoIm.SetChecked(true);
        // Only CBDfoIm is on at this point, so the bias list is in use and the ADU edit is greyed.
        // Switching CBDfoAdu on below swaps the two colours while CBDfoIm stays on.
        QCOMPARE(vcl::ControlColor(form.EdDfoAdu), vcl::clBtnFace);
        QCOMPARE(vcl::ControlColor(form.LBBias), vcl::clWindow);
        form.CBDfoAdu.SetChecked(true);
        QCOMPARE(vcl::ControlColor(form.EdDfoAdu), vcl::clWindow);
        QCOMPARE(vcl::ControlColor(form.LBBias), vcl::clBtnFace);
        // A box set by code still reaches the session; what code does not trigger is the mutual
        // exclusion tested in bordersExcludeEachOtherByHandOnly.
        QVERIFY(PreprocSession().CBDfoAdu);
    }

    // Nothing rebuilds the memo until the window is shown; with nothing on
    // the memo is empty and its caption plain.
    void memoWaitsForTheFirstShow()
    {
        TFormPreproc& form = Form();
        QVERIFY(form.MemoSuspended());
        form.CBAsk.SetChecked(true);
        QVERIFY(form.MemoOpt.Text().isEmpty());
        // Called for its effect only: it shows the window that form already refers to, which ends
        // the suspension of the memo.
        ShownForm();
        // The first line comes from a box that is on from the start, the second from CBAsk, set
        // while the memo was suspended. A change made before the first show is therefore picked
        // up, not lost.
        QCOMPARE(form.MemoOpt.Text(), QString("Remove negative pixels\nConfirm all images"));
        QCOMPARE(form.MemoOpt2.Text(), form.MemoOpt.Text());
        // The number is the count of memo lines, and the trailing space belongs to the caption, so
        // the comparison fails without it.
        QCOMPARE(form.GBActive.Text(), QString("Active options 2 "));
        form.CBAsk.SetChecked(false);
        form.CBRemoveNegative.SetChecked(false);
        form.CBMT.SetChecked(false);
        // The expected count is computed from the session as it now stands rather than typed in,
        // which holds the memo to whatever options are still on.
        const std::vector<std::string> lines =
            UpdateActiveOptions(PreprocSession(), CurrentPreprocOptionTexts());
        QCOMPARE(form.MemoOpt.LineCount(), static_cast<int32_t>(lines.size()));
    }

    // A session sets both border boxes; only a click by hand makes them
    // exclude each other.
    void bordersExcludeEachOtherByHandOnly()
    {
        TFormPreproc& form = ShownForm();
        TPreprocSession& session = PreprocSession();
        QVERIFY(session.LoadSession(
            "#PREPROCESSING\r\nAlignMethod=3\r\nAlignCopyBorders=1\r\nAlignCutBorders=1\r\n", nullptr));
        form.SessionToControls();
        QVERIFY(form.CBCopyMissingBorders.Checked());
        QVERIFY(form.CBCutMissingBorders.Checked());
        // Besides showing that a change by code leaves the other box alone, this switches the cut
        // box off, so that the click below turns it on.
        form.CBCutMissingBorders.SetChecked(false);
        QVERIFY(form.CBCopyMissingBorders.Checked());
        form.PageControl1.SetActivePageIndex(TFormPreproc::kPageOptions);
        // The point lies near the left edge. Without one QTest clicks the widget's centre, which
        // in a wide check box can fall beyond the text, where a click does not toggle it.
        QTest::mouseClick(&form.CBCutMissingBorders, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(form.CBCutMissingBorders.Checked());
        QVERIFY(!form.CBCopyMissingBorders.Checked());
        QVERIFY(!session.CBCopyMissingBorders);
        QVERIFY(session.CBCutMissingBorders);
    }

    void defaultButtonsLeaveTheRestAlone()
    {
        TFormPreproc& form = ShownForm();
        const std::string frame = "/nowhere/l1.fit";
        // The path need not exist: this test never opens the frame, it only checks that both
        // default buttons leave the entry in place.
        PreprocSession().Lists[kListImages] = {frame};
        PreprocSession().AlignMode = kAlignManual;
        form.SessionToControls();
        form.CBAsk.SetChecked(true);
        form.CBRjFwhm.SetChecked(true);
        form.EdRjFwhm.SetValue(9);
        form.CBMT.SetChecked(false);
        form.ButDefaultOptions.Click();
        QVERIFY(!form.CBAsk.Checked());
        // The button's default depends on the build: on where pointers have 8 bytes, off where
        // they have 4. controlsStartWithTheirValues finds this box off, so on a 64-bit build the
        // default is not the starting state.
        QCOMPARE(form.CBMT.Checked(), sizeof(void*) == 8);
        QVERIFY(form.RBManualAlign.Checked());
        QVERIFY(form.CBRjFwhm.Checked());
        QCOMPARE(form.EdRjFwhm.GetValue(), 9.0);
        QCOMPARE(form.LBImages.ItemCount(), 1);

        // The options button has just cleared this box, so it is set again to show that the
        // quality button does not touch it.
        form.CBAsk.SetChecked(true);
        form.ButDefaultQuality.Click();
        QVERIFY(!form.CBRjFwhm.Checked());
        QCOMPARE(form.EdRjFwhm.GetValue(), 6.5);
        QVERIFY(form.CBAsk.Checked());
        QVERIFY(form.RBManualAlign.Checked());
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{frame});
    }

    // A caption carries a number only from two frames up: one gives "Images", three give "Images
    // 3". The test writes to the session directly, so it calls ShowList to bring rows and caption
    // up to date.
    void listCaptionsAndClosingDocuments()
    {
        TFormPreproc& form = Form();
        TPreprocSession& session = PreprocSession();
        session.Lists[kListImages] = {"/d/a.fit"};
        form.ShowList(kListImages);
        QCOMPARE(form.LabImages.Text(), QString("Images"));
        // The second entry takes a row but is not counted as a frame: four entries give "Images
        // 3", and after the document is removed three rows give "Images 2".
        session.Lists[kListImages] = {"/d/a.fit", "_._o_._2", "/d/b.fit", "[ #7 M42 ]"};
        session.Lists[kListFlat] = {"[ #7 M42 ]", "/d/f.fit"};
        form.ShowList(kListImages);
        form.ShowList(kListFlat);
        QCOMPARE(form.LabImages.Text(), QString("Images 3"));
        QCOMPARE(form.LabFlat.Text(), QString("Flat Fields 2"));
        // The name is passed without the brackets it has in the lists. One call clears it from
        // both, and the flat list, down to one entry, loses its number.
        form.RemoveDocumentEntry("#7 M42");
        QCOMPARE(form.LBImages.ItemCount(), 3);
        QCOMPARE(form.LabImages.Text(), QString("Images 2"));
        QCOMPARE(form.LabFlat.Text(), QString("Flat Fields"));
        form.LBImages.SetItemIndex(2);
        form.LBImages.SetSelected(2, true);
        // Row 2 is the third row, yet the title says 2/2, because position and total both leave
        // out the entry that is not a frame.
        QCOMPARE(form.Text(), QString("2/2 /d/b.fit"));
    }

    // An image window that closes takes its entry out of every list.
    void closingDocumentLeavesTheLists()
    {
        TFormPreproc& form = Form();
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(8, 8, false, true);
        const std::string entry = document->MakeDocumentEntry();
        PreprocSession().Lists[kListImages] = {"/d/a.fit", entry, "/d/b.fit"};
        PreprocSession().Lists[kListDark] = {entry};
        form.SessionToControls();
        // The document is still alive here, so the test covers the detaching itself and does not
        // depend on the destructor.
        DetachDocumentFromForms(*document);
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{"/d/a.fit", "/d/b.fit"}));
        QVERIFY(PreprocSession().Lists[kListDark].empty());
        QCOMPARE(form.LBImages.ItemCount(), 2);
        QCOMPARE(form.LabImages.Text(), QString("Images 2"));
    }

    void modesAndTheirNames()
    {
        TFormPreproc& form = Form();
        form.ChooseMode(kListImages, kImagesSigmaSum);
        QCOMPARE(form.ButImagesMode.Text(), QString("Sigma+Sum"));
        QCOMPARE(form.ImagesCombineModeName(), std::string("Sigma+Sum"));
        form.ChooseMode(kListFlat, kMasterSigma);
        QCOMPARE(form.ButFlatMode.Text(), QString("Sigma"));
        // The mode is stored as a plain integer per list kind, hence the cast of the constant.
        QCOMPARE(PreprocSession().MasterMode[kListFlat], static_cast<int32_t>(kMasterSigma));
    }

    // A second click within 400 ms does not open the menu again; the menu
    // ticks the button's choice.
    void modeButtonIgnoresAQuickSecondClick()
    {
        TFormPreproc& form = ShownForm();
        int popups = 0;
        // One counter serves both buttons, as the dark and flat lists share this menu.
        form.PMenuDarkFlat.OnPopup = [&popups] { ++popups; };
        form.ChooseMode(kListDark, kMasterMedian);
        form.ButDarkMode.Click();
        QCOMPARE(popups, 1);
        // Menu items are looked up by the mode constants, so the order of the items must match the
        // order of those constants.
        QVERIFY(form.PMenuDarkFlat.Items().Items(kMasterMedian)->Checked());
        QVERIFY(!form.PMenuDarkFlat.Items().Items(kMasterAverage)->Checked());
        clock_.AdvanceMs(300);
        form.ButDarkMode.Click();
        QCOMPARE(popups, 1);
        // This makes 800 ms since the click that opened the menu and 500 ms since the ignored one,
        // so the limit of 400 ms is passed whichever of the two it is measured from.
        clock_.AdvanceMs(500);
        form.ButDarkMode.Click();
        QCOMPARE(popups, 2);
        // Another button is no repeat.
        form.ButFlatMode.Click();
        QCOMPARE(popups, 3);
        // The choice goes to the button that opened the shared menu last, here the flat one; the
        // dark list keeps its median.
        form.PMenuDarkFlat.Items().Items(kMasterNone)->Click();
        QCOMPARE(form.ButFlatMode.Text(), QString("None"));
        QCOMPARE(PreprocSession().MasterMode[kListDark], static_cast<int32_t>(kMasterMedian));
    }

    // Keys 2 and Enter in the file list add its selected files, or the
    // current one when none is selected.
    void browserKeysAddFiles()
    {
        QTemporaryDir dir;
        const std::string a = WriteFile(dir, "a.fit");
        const std::string b = WriteFile(dir, "b.fit");
        const std::string c = WriteFile(dir, "c.fit");
        TFormPreproc& form = ShownForm();
        form.ChangeFolder(dir.path().toStdString());
        form.CBFilter.SetFilter("All files|*.*");
        // Reads the folder again under the new filter, because the rest of the test addresses the
        // files by row number.
        form.LBFiles.ReadFileNames();
        QCOMPARE(form.LBFiles.ItemCount(), 3);
        form.LBFiles.setFocus();
        for (int32_t i = 0; i < 3; ++i)
            form.LBFiles.SetSelected(i, true);
        // Sent without the keypad modifier, which matters: the 2 of the number pad moves the
        // current row instead of adding files.
        QTest::keyClick(&form.LBFiles, Qt::Key_2);
        QCOMPARE(PreprocSession().Lists[kListDark], (std::vector<std::string>{a, b, c}));
        QCOMPARE(form.LBDark.ItemCount(), 3);

        form.LBFiles.clearSelection();
        // NoUpdate moves the current row without selecting it. A plain setCurrentRow would select
        // row 1 as well, and the case with nothing selected would go untested.
        form.LBFiles.setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QTest::keyClick(&form.LBFiles, Qt::Key_Return);
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{b});
    }

    void okClosesOnlyWithFrames()
    {
        QTemporaryDir dir;
        TFormPreproc& form = Form();
        PreprocSession().Lists[kListBias] = {WriteFile(dir, "bias.fit")};
        form.SessionToControls();
        // The click runs inside the modal loop, and RunModal returns the form's result. With a
        // bias frame but no image, OK ends as Cancel and, as the next line checks, shows no
        // message.
        QCOMPARE(test::RunModal(form, [&] { form.ButOK.Click(); }), vcl::mrCancel);
        QVERIFY(ui_->Boxes.empty());

        PreprocSession().Lists[kListImages] = {WriteFile(dir, "l1.fit")};
        form.SessionToControls();
        QCOMPARE(test::RunModal(form, [&] { form.ButOK.Click(); }), vcl::mrOk);
        // The bias-only set-up was stored too, before it closed as Cancel.
        QCOMPARE(form.CBRecent.ItemCount(), 3);
        // Two stored set-ups and the row at index 0 make three items. The newest stands at index
        // 1, named after its first image without the extension.
        QCOMPARE(form.CBRecent.Item(1), QString("l1[1+1]"));
    }

    // OK stores the kept controls; a window made later starts with them,
    // and with the others as a fresh set-up has them.
    void okKeepsTheKeptControls()
    {
        QTemporaryDir dir;
        TFormPreproc& form = Form();
        PreprocSession().Lists[kListImages] = {WriteFile(dir, "l1.fit")};
        form.SessionToControls();
        form.CBAsk.SetChecked(true);
        form.EdRjFwhm.SetValue(9.5);
        form.CBNormalizeMethodFlats.SetItemIndex(0);
        form.CBDfoIm.SetChecked(true);
        form.EdResizeX.SetValue(1000);
        QCOMPARE(test::RunModal(form, [&] { form.ButOK.Click(); }), vcl::mrOk);

        // Destroying the window makes the next Form() build a new one, and resetting the session
        // removes the other copy of the values, so what comes back can only come from the store.
        form_.reset();
        ResetPreprocSession();
        TFormPreproc& again = Form();
        QVERIFY(again.CBAsk.Checked());
        QCOMPARE(again.EdRjFwhm.GetValue(), 9.5);
        QCOMPARE(again.CBNormalizeMethodFlats.ItemIndex(), 0);
        QCOMPARE(again.EdResizeX.GetIntValue(), 1000);
        QVERIFY(!again.CBDfoIm.Checked());
        // The restored controls must also fill the fresh session, or the window would show one
        // set-up while the session held another.
        QVERIFY(PreprocSession().CBAsk);
        QCOMPARE(PreprocSession().CBNormalizeMethod[kListFlat], 0);
    }

    // Files dropped from the desktop onto a list's panel go into that list;
    // a lone folder brings its files; onto the browser they only move it.
    void desktopDropsTargetTheirPanel()
    {
        QTemporaryDir dir;
        const std::string f1 = WriteFile(dir, "f1.fit");
        const std::string f2 = WriteFile(dir, "f2.fit");
        // The bias panel shows in the normal arrangement only.
        GlobalOptions.Preprocessing.LayoutModeNormal = 0;
        TFormPreproc& form = ShownForm();
        const auto drop = [&form](QWidget& onto, const std::vector<std::string>& names) {
            // The drop event keeps only a pointer to this data, so the data has to live until the
            // event call at the end of the lambda returns.
            QMimeData data;
            QList<QUrl> urls;
            for (const std::string& name : names)
                urls << QUrl::fromLocalFile(QString::fromStdString(name));
            data.setUrls(urls);
            // The window receives the event in its own coordinates and finds the target panel from
            // them, so a point just inside the panel is mapped to the window.
            const QPoint at = onto.mapTo(&form, QPoint(2, 2));
            QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window: without a drag in progress the
            // application delivers no drop.
            static_cast<QObject&>(form).event(&event);
        };
        drop(form.LabFlat, {dir.path().toStdString()});
        QCOMPARE(PreprocSession().Lists[kListFlat], (std::vector<std::string>{f1, f2}));
        drop(form.LabBias, {f2});
        QCOMPARE(PreprocSession().Lists[kListBias], std::vector<std::string>{f2});
        // Moves the browser away first; otherwise the folder check below could pass without the
        // drop having done anything.
        form.ChangeFolder("/");
        drop(form.LBFiles, {f1});
        QCOMPARE(form.LBDir.Directory(), dir.path().toStdString());
        QVERIFY(PreprocSession().Lists[kListImages].empty());
    }

    // The open button loads a session file, reporting its missing files,
    // or an image list by its extension.
    void openButtonLoadsSessionsAndImageLists()
    {
        QTemporaryDir dir;
        const std::string light = WriteFile(dir, "l1.fit");
        const std::string gone = dir.path().toStdString() + "/gone.fit";
        const std::string session = dir.path().toStdString() + "/set.txt";
        std::ofstream(session) << "#PREPROCESSING\r\nImage=" << light << "\r\nDark=" << gone
                               << "\r\nConfirmAll=1\r\n";
        TFormPreproc& form = ShownForm();
        // The answer must be queued before the click, because the recording service hands it to
        // the file dialog that the button opens.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{session}});
        form.ButOpenPre.Click();
        QCOMPARE(form.LBImages.ItemCount(), 1);
        // The missing file is reported but keeps its place in the dark list.
        QCOMPARE(form.LBDark.ItemCount(), 1);
        QVERIFY(form.CBAsk.Checked());
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Preprocessing"));
        QCOMPARE(ui_->Boxes[0].Text, "Cannot find file\n" + gone);
        QVERIFY(form.MemoOpt.Text().contains("Confirm all images"));

        // The upper-case extension shows that the choice between session and image list ignores
        // case.
        const std::string ilp = dir.path().toStdString() + "/list.ILP";
        std::ofstream(ilp) << "#ILP\r\n" << light << "\r\n#bias\r\n" << light << "\r\n";
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{ilp}});
        form.ButOpenPre.Click();
        QCOMPARE(PreprocSession().Lists[kListBias], std::vector<std::string>{light});
        // Loading the image list also empties lists it has no section for: the missing dark frame
        // from the session is gone, so no second message appears.
        QVERIFY(PreprocSession().Lists[kListDark].empty());
        QCOMPARE(form.LBBias.ItemCount(), 1);
        QCOMPARE(ui_->Boxes.size(), size_t{1});
    }

    // The preprocessing command makes the window on its first use, shows it
    // modally and runs nothing when it is cancelled; the window stays.
    void runShowsTheWindowOnce()
    {
        InstallFormPreproc();
        int shown = 0;
        // The hook runs for each form shown modally, so other forms are passed over. Clicking
        // ButCa ends the modal run without a person.
        vcl::SetModalHook([&shown](vcl::TForm& form) {
            if (dynamic_cast<TFormPreproc*>(&form) == nullptr) return;
            ++shown;
            dynamic_cast<TFormPreproc&>(form).ButCa.Click();
        });
        TPreprocessor first(PreprocSession());
        // The cancelled run returns 1. The window it made is kept, and the second run below must
        // find the same pointer.
        QCOMPARE(first.Run(0, true, {}), 1);
        IFormPreproc* window = FormPreproc();
        QVERIFY(window != nullptr);
        TPreprocessor second(PreprocSession());
        second.Run(1, true, {});
        QCOMPARE(FormPreproc(), window);
        QCOMPARE(shown, 2);
        // The title belongs to the run, not to the making of the window: the reused window carries
        // the text for the second run, started with 1 instead of 0.
        QCOMPARE(dynamic_cast<TFormPreproc*>(window)->Text(), QString("Preprocessing + Batch photometry"));
    }
};

// Supplies the program's main function. The .moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
ORVETICA_GUI_TEST_MAIN(TestFormPreproc)
#include "tst_fPreproc.moc"
