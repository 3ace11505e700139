// The batch windows offscreen: the apply-macro window's list, output and OK
// rules, the progress window's layout and labels, the fill dialog's presets.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/filters/FillValues.h"
#include "app/filters/fAppMacro.h"
#include "app/filters/fFill.h"
#include "app/filters/fPrMacro.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "dialogs/MacroSlots.h"
#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>

using namespace ov;
using namespace ov::vcl;
using ov::test::RunModal;

namespace {

// A temporary folder with the calls the tests make of it.
class TTempFolder
{
public:
    std::string Path() const { return dir_.path().toStdString(); }
    std::string operator/(const std::string& name) const { return Path() + "/" + name; }
    // The file object closes when the method returns, so the content is on disk before a window
    // lists the folder. An open that fails is passed over in silence and shows up only in the
    // comparisons of the test.
    void Write(const std::string& name, const std::string& content) const
    {
        QFile file(QString::fromStdString(*this / name));
        if (file.open(QIODevice::WriteOnly)) file.write(content.c_str());
    }

private:
    // Deletes the folder and its files when the object dies. The tests declare their first folders
    // before the window, so the window is gone by then.
    QTemporaryDir dir_;
};

// Qt Test calls init before and cleanup after each test slot. The options, services, clock,
// commands, macro slots and fill memory are global, so a new test can count on what init sets up
// and on nothing left by its neighbour.
class TestBatchWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;
    // No test moves this clock, so time stands still at 10000 for the code under test.
    platform::TManualClock clock_{10000};

    // The document belongs to the unique_ptr until its view exists, so a failed CreateView frees
    // it and gives null. After that the frame has the view and the caller gets a bare pointer,
    // which the tests do not delete.
    TAstroDocument* Open(int32_t w, int32_t h, const std::string& path)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        document->FilePath = path;
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    // Sends a key press straight to the widget, and it is handled before the call returns. No
    // release follows, so code that waits for the release needs an event of its own, as in the
    // progress window test.
    static void Key(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&widget, &press);
    }

    // The window on its own, shown, with Entries in the image list.
    std::unique_ptr<TFormAppMacro> ApplyWindow(const std::vector<std::string>& entries)
    {
        std::unique_ptr<TFormAppMacro> form(CreateForm<TFormAppMacro>(nullptr));
        // Entries go straight into the list and bypass AddNames with its rule for videos. That is
        // why the label has to be brought up to date by hand afterwards.
        for (const std::string& entry : entries)
            form->LBImages.AddItem(QString::fromStdString(entry));
        form->UpdateImageLabel();
        return form;
    }

private slots:
    void init()
    {
        // The options and the document unit are reset first, then services and clock are in place
        // before the frame, commands and slots are built on them.
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        InitializeCommands();
        CreateMacroSlots();
        // The fill dialog remembers its last answers here beyond the life of a form. Without the
        // reset, the values of one test would be the starting values of the next.
        FillMemory() = {};
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init. The clock and services pointers are
        // cleared last, and before the next init replaces ui_, so the global does not keep
        // pointing at a deleted object.
        FreeMacroSlots();
        FinalizeCommands();
        frame_.reset();
        windows_.reset();
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void okNeedsImagesAndAUsableEntry()
    {
        auto form = ApplyWindow({});
        form->LBSel.AddItem("[ None ]");
        form->LBSel.AddItem("Macro 1");
        // Row 0 needs no macro steps, so here the empty image list alone holds OK back, and the
        // two names added below release it.
        form->LBSel.SetItemIndex(0);
        QVERIFY(!form->ButOk.isEnabled());
        form->AddNames({"/d/a.fit", "/d/b.fit"});
        QVERIFY(form->ButOk.isEnabled());
        QCOMPARE(form->LabImage.Text(), QString("Images 2"));
        // An empty slot cannot be applied; one with steps can.
        form->LBSel.SetItemIndex(1);
        QVERIFY(!form->ButOk.isEnabled());
        // The row number in the list is also the slot number, so row 1 looks at MacroSlots(1). The
        // step is added behind the window's back, hence the explicit UpdateOkButton.
        MacroSlots(1)->Add(std::make_unique<TIPFilter>(0));
        form->UpdateOkButton();
        QVERIFY(form->ButOk.isEnabled());
        // A video is processed alone.
        form->AddNames({"/v/Jupiter.ser"});
        // The video has replaced both images added earlier instead of becoming a third entry, and
        // the label drops its number.
        QCOMPARE(form->ImageEntries(), std::vector<std::string>{"/v/Jupiter.ser"});
        QCOMPARE(form->LabImage.Text(), QString("Images"));
    }

    void outputControlsFollowSaveImages()
    {
        auto form = ApplyWindow({"/d/a.fit"});
        form->UpdateOutputControls();
        QVERIFY(!form->RBDisk.isEnabled());
        QVERIFY(!form->CBFileFormat.isEnabled());
        // No update call follows this change or the one of CBRename, so both check boxes must pass
        // their state on to the dependent controls by themselves. After RBFolder the test makes
        // the call.
        form->CBSaveImages.SetChecked(true);
        QVERIFY(form->RBDisk.isEnabled());
        QVERIFY(!form->CBFileFormat.isEnabled()); // "Memory" chosen
        form->RBFolder.SetChecked(true);
        form->UpdateOutputControls();
        QVERIFY(form->CBFileFormat.isEnabled());
        QVERIFY(form->EdFileFolder.isEnabled());
        // The sequence field needs two choices: the folder as output, which is made by now, and
        // renaming, which follows.
        QVERIFY(!form->EdFileSeq.isEnabled());
        form->CBRename.SetChecked(true);
        QVERIFY(form->EdFileSeq.isEnabled());
    }

    void overwriteQuestionAsksForAMiddleEntryInTheOutputFolder()
    {
        TTempFolder in, out;
        // Only the middle entry lies in the output folder, so a check of just the first or last
        // entry would miss it. None of the three files is created: the question depends on the
        // folders in the names, not on files found on disk.
        auto form = ApplyWindow({in / "a.fit", out / "b.fit", in / "c.fit"});
        form->CBSaveImages.SetChecked(true);
        form->RBFolder.SetChecked(true);
        form->EdFileFolder.SetText(QString::fromStdString(out.Path()));
        // The answer is queued before the click, because the recording services take it from here
        // when the box comes up.
        ui_->Answers.push_back(IDCANCEL);
        form->ButOkClick();
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
        // The box names the first entry of the list followed by dots, a.fit here, and not b.fit,
        // the one that clashes.
        QVERIFY(ui_->Boxes[0].Text.starts_with("Overwrite same files ?\r\r" + in / "a.fit" + " ..."));
        QCOMPARE(form->ModalResult(), mrNone);
        // With new names nothing is asked, and the choices are stored.
        form->CBRename.SetChecked(true);
        form->CBFileFormat.SetItemIndex(3);
        // This click is made inside a modal run, so the result is the one the window really closes
        // with. The box count of 1 checked after it is still the box from before.
        const TModalResult result = RunModal(*form, [&] { form->ButOkClick(); });
        QCOMPARE(result, mrOk);
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
        QCOMPARE(GlobalOptions.Files.AppMacroWriteDir, out.Path());
        QCOMPARE(GlobalOptions.Files.AppMacroWriteFormat, 3);
        // A missing output folder keeps the window open, without a box.
        form->EdFileFolder.SetText(QString::fromStdString(out / "missing"));
        // Removes the mrOk of the run before, so that the check below can only reflect this click.
        form->SetModalResult(mrNone);
        form->ButOkClick();
        QCOMPARE(form->ModalResult(), mrNone);
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
    }

    void fileListKeysAndFieldKeys()
    {
        TTempFolder folder;
        folder.Write("a.fit", "x");
        folder.Write("b.fit", "x");
        auto form = ApplyWindow({});
        form->SetInputFolder(folder.Path());
        QCOMPARE(form->LBFiles.ItemCount(), 2);
        form->LBFiles.setFocus();
        form->LBFiles.SetItemIndex(0);
        // Return adds the file of the current row to the image list, with its full path.
        Key(form->LBFiles, Qt::Key_Return);
        QCOMPARE(form->ImageEntries(), std::vector<std::string>{folder / "a.fit"});
        // Delete on a listed file takes it off the image list ...
        form->LBFiles.SetItemIndex(0);
        Key(form->LBFiles, Qt::Key_Delete);
        QVERIFY(form->ImageEntries().empty());
        // ... and on another file marks it, so that it is never added.
        Key(form->LBFiles, Qt::Key_Delete);
        // Both rows are selected, but a.fit carries the mark from the second Delete, so only b.fit
        // arrives. The mark leaves the file in the list and merely keeps it from being added.
        form->LBFiles.SetSelected(0, true);
        form->LBFiles.SetSelected(1, true);
        form->AddSelectedFiles();
        QCOMPARE(form->ImageEntries(), std::vector<std::string>{folder / "b.fit"});

        form->EdFileSeq.SetText("");
        form->EdFileSeq.setFocus();
        // Of the six characters M, 3 and 1 are kept; the star, the space and the question mark are
        // refused with one beep each, which makes 3.
        QTest::keyClicks(&form->EdFileSeq, "M*3 1?");
        QCOMPARE(form->EdFileSeq.Text(), QString("M31"));
        QCOMPARE(ui_->Beeps, 3);
        form->EdFileNum.SetText("");
        // The letter is dropped and the field is full after six digits, so 7, 8 and 9 are lost as
        // well.
        QTest::keyClicks(&form->EdFileNum, "12a3456789");
        QCOMPARE(form->EdFileNum.Text(), QString("123456"));
    }

    void fileListShowsItsPositionAndLongNamesWhole()
    {
        TTempFolder folder;
        const std::string longName = "NGC7000_North_America_Ha_300s_bin1_gain139_offset21_frame0001.fit";
        folder.Write("a.fit", "x");
        folder.Write(longName, "x");
        auto form = ApplyWindow({});
        form->SetInputFolder(folder.Path());
        // At this width the long name no longer fits while a.fit still does. The hint panel
        // depends on that difference.
        form->LBFiles.resize(120, form->LBFiles.height());
        // The row is looked up by name, so the test does not depend on how the list sorts the two
        // files.
        QListWidgetItem* small = form->LBFiles.findItems(QStringLiteral("a.fit"), Qt::MatchExactly).value(0);
        QVERIFY(small != nullptr);
        const int32_t row = form->LBFiles.row(small);
        form->LBFiles.SetItemIndex(row);
        emit form->LBFiles.itemClicked(form->LBFiles.item(row));
        // The title carries the position, the count and the name, such as "1/2 a.fit". Only the
        // part after the position is compared, since the row is not fixed.
        QVERIFY(form->windowTitle().endsWith(QStringLiteral("/2 a.fit")));
        QEvent leave(QEvent::Leave);
        // Mouse events of an item view arrive at its viewport, so the leave event goes there and
        // not to the list itself.
        QCoreApplication::sendEvent(form->LBFiles.viewport(), &leave);
        QVERIFY(!form->windowTitle().contains(QStringLiteral("a.fit")));

        QListWidgetItem* wide =
            form->LBFiles.findItems(QString::fromStdString(longName), Qt::MatchExactly).value(0);
        QVERIFY(wide != nullptr);
        emit form->LBFiles.itemEntered(wide);
        QVERIFY(!form->PanHint.isHidden());
        QCOMPARE(form->PanHint.Text(), QString::fromStdString(longName));
        // Entering an item whose name fits hides the hint left by the long one.
        emit form->LBFiles.itemEntered(form->LBFiles.item(row));
        QVERIFY(form->PanHint.isHidden());
        emit form->LBFiles.itemEntered(wide);
        // One wheel notch down. Scrolling moves other items under the pointer, so a hint for the
        // earlier item has to go.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form->LBFiles.viewport(), &wheel);
        QVERIFY(form->PanHint.isHidden());
    }

    void aSingleDroppedFolderAddsItsFiles()
    {
        TTempFolder folder;
        folder.Write("x.fit", "x");
        folder.Write("y.fit", "x");
        auto form = ApplyWindow({});
        QMimeData data;
        // The single URL is the folder itself; its two files are expected in the image list, x
        // before y.
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Path()))});
        // A drag over the image list reaches its viewport, at the viewport's
        // own position, which read as the window's lies off the image list.
        QWidget* viewport = form->LBImages.viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(form->ImageEntries(), (std::vector<std::string>{folder / "x.fit", folder / "y.fit"}));
        // The file and folder lists take no drops: one landing there reaches
        // the window, at the window's position, and only moves the folder.
        TTempFolder other;
        other.Write("z.fit", "x");
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other / "z.fit"))});
        // The position is mapped from the file list to the window, because the window is the one
        // that receives this drop.
        QDropEvent onFiles(form->LBFiles.mapTo(form.get(), form->LBFiles.rect().center()), Qt::CopyAction,
                           &data, Qt::LeftButton, Qt::NoModifier);
        // QWidget declares event() protected, while QObject has it public. The cast makes the call
        // possible, and being virtual it still runs the window's own handler.
        static_cast<QObject&>(*form).event(&onFiles);
        QCOMPARE(form->LBFiles.Directory(), other.Path());
        QCOMPARE(form->ImageEntries().size(), size_t{2});
    }

    void progressWindowLayoutAndLabels()
    {
        std::unique_ptr<TFormProgMacro> form(CreateForm<TFormProgMacro>(nullptr));
        // Creating the form is enough to make it the one that FormProgMacro() returns.
        QCOMPARE(FormProgMacro(), static_cast<IFormProgMacro*>(form.get()));
        // Setup moves these controls, so the designed positions are read before the first call.
        const int designedTop = form->GaTot.y();
        const int designedFile = form->LabNameIn.y();
        form->Setup(10, 3, false);
        // The total gauge runs to files times steps, 10 * 3 = 30. Without a gauge for the single
        // file, the controls move up by 12 to close the gap.
        QCOMPARE(form->GaTot.MaxValue(), 30);
        QVERIFY(!form->GaFil.isVisibleTo(form.get()));
        QVERIFY(!form->LabFil.isVisibleTo(form.get()));
        QCOMPARE(form->GaTot.y(), designedTop - 12);
        QCOMPARE(form->LabNameIn.y(), designedFile - 12);
        form->Setup(4, 2, true);
        // The second Setup starts again from the designed position; the shift of the first does
        // not add up.
        QCOMPARE(form->GaTot.y(), designedTop);
        form->Step();
        form->Step();
        // The total is now 4 * 2 = 8, and two steps of it are 25 %.
        QCOMPARE(form->LabTot.Text(), QString("25 %"));
        form->SetTexts("/very/long/folder/name/that/will/not/fit/the/label/at/all/M31_0001.fit",
                       "Add constant");
        // A path too long for the label is shortened with dots, but its end stays readable.
        QVERIFY(form->LabNameIn.Text().contains("..."));
        QVERIFY(form->LabNameIn.Text().endsWith(".fit"));
        // Escape released, or Cancel, cancels until the next setup.
        form->ShowWindow();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &release);
        QVERIFY(form->Cancelled());
        // Once cancelled, Progress answers false, which is how the caller learns that it should
        // stop.
        QVERIFY(!form->Progress(10, 5, 0, 0));
        // The close box does nothing; the batch closes the window.
        form->close();
        QVERIFY(form->isVisible());
        form->CloseWindow();
        QVERIFY(!form->isVisible());
        form->Setup(1, 1, true);
        QVERIFY(!form->Cancelled());
    }

    void fillPresetsLimitsAndMask()
    {
        struct TCase
        {
            double P3, P8;
            int Mode;
            bool Outside;
        };
        // The third value counts modes from 1 and the list from 0, so the row is the value less 1,
        // held within 0 to 2: 3 gives 2, 7 is limited to 2, 0 is raised to 0, and 2 gives 1. The
        // eighth value sets the check box for outside.
        const TCase cases[] = {{3, 0, 2, false}, {7, 1, 2, true}, {0, 0, 0, false}, {2, 1, 1, true}};
        for (const TCase& c : cases) {
            std::unique_ptr<TFormFill> form(CreateForm<TFormFill>(nullptr));
            // The memory holds the opposite of the expected state, so the check box can only be
            // right if it follows the values passed in.
            FillMemory().Outside = !c.Outside;
            form->SetValues({5, 1, c.P3, 1, 2, 3, 4, c.P8});
            const TModalResult result = RunModal(*form, [&] {
                QCOMPARE(form->CBMode.ItemIndex(), c.Mode);
                QCOMPARE(form->CBOutside.Checked(), c.Outside);
                QCOMPARE(form->EdX2.GetValue(), 3.0);
                form->ButCa.Click();
            });
            QCOMPARE(result, mrCancel);
            // Cancel still remembers what was shown.
            QCOMPARE(FillMemory().ModeIndex, c.Mode);
            QCOMPARE(FillMemory().Value, 5.0);
        }

        // No values are set on this form: the coordinates start at 0, but the mode comes from the
        // memory.
        std::unique_ptr<TFormFill> none(CreateForm<TFormFill>(nullptr));
        const TModalResult ok = RunModal(*none, [&] {
            QCOMPARE(none->EdX1.GetValue(), 0.0);
            QCOMPARE(none->EdY2.GetValue(), 0.0);
            // No image is behind this dialog, and 30000 comes back without being cut to any size.
            none->EdX2.SetValue(30000);
            none->EdV.SetValue(42);
            none->ButOk.Click();
        });
        QCOMPARE(ok, mrOk);
        QCOMPARE(none->GetValues()[3 + 2], 30000.0);
        QCOMPARE(none->GetValues()[0], 42.0);
        // The mode of the question before was remembered.
        QCOMPARE(none->GetValues()[2], 2.0);

        TAstroDocument* masked = Open(40, 30, "/d/m.fit");
        masked->Image->Mask.Allocate();
        masked->Image->Mask.SetValue(1, 1, 65535);
        // The mask was changed pixel by pixel, so its stored bounds are marked as out of date and
        // have to be found again.
        masked->Image->Mask.BoundsValid = false;
        std::unique_ptr<TFormFill> form(CreateForm<TFormFill>(nullptr));
        const int height = form->height();
        // The mask box takes the place of the taller rectangle box, and the window must lose
        // exactly this difference. Both heights are read before Execute changes the layout.
        const int shrink = form->GBRec.height() - form->GBMask.height();
        SetModalHook([&](TForm& shown) {
            if (&shown != form.get()) return;
            QVERIFY(!form->GBRec.isVisibleTo(form.get()));
            QVERIFY(form->GBMask.isVisibleTo(form.get()));
            QCOMPARE(form->height(), height - shrink);
            form->CBMaskOutside.SetChecked(true);
            form->ButOk.Click();
        });
        QCOMPARE(form->Execute(masked), mrOk);
        // The hook refers to local variables of this test and must not outlive them.
        SetModalHook(nullptr);
        // The check box of the mask box feeds the same eighth value as CBOutside does for a
        // rectangle.
        QCOMPARE(form->GetValues()[7], 1.0);
        // X2 is the last column of the image, 40 - 1 = 39, although the rectangle box was hidden.
        QCOMPARE(form->GetValues()[5], 39.0); // the rectangle comes back too
    }
};

} // namespace

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
ORVETICA_GUI_TEST_MAIN(TestBatchWindows)
#include "tst_BatchWindows.moc"
