/*
 * Checks the histogram stretch dialog with the real dialog and commands but fake windows, frame
 * and main form around them. A test opens a document with known pixels, launches the dialog
 * through the command, and then applies, confirms, cancels or closes it. Applying changes the
 * pixels at once; how the dialog ends decides whether the change stays or is taken back. While it
 * is open the main menu bar is disabled. Closed forms are freed by a deferred delete, so pending
 * deletes are flushed before a test looks for the dialog again.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/FakeFrame.h"
#include "core/documents/FakeWindows.h"
#include "core/support/ScriptedAskPrompts.h"
#include "dialogs/LiveDialogFactories.h"
#include "platform/Clock.h"
#include "tools/fHistoFilter.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;

class TestHistoFilter : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    std::unique_ptr<test::TFakeWindowFactory> windows_;
    std::unique_ptr<test::TFakeMDIFrame> frame_;
    std::unique_ptr<test::TFakeMainForm> main_;
    // No test here moves this clock on, so a waiting time that starts in a test never runs out
    // during it.
    platform::TManualClock clock_;

    TAstroDocument* Open()
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(40, 30, false, true);
        // 37 and 1000 share no factor, so the first 1000 pixels take every value from 0 to 999
        // once and the other 200 repeat some of them. The maximum is therefore 999.
        for (int32_t i = 0; i < document->Image->Main->Count; ++i)
            document->Image->Main->Data[i] = static_cast<float>((i * 37) % 1000);
        // The pixels were written straight into the plane, so the stored minimum and maximum must
        // be brought up to date by hand.
        document->Image->UpdateMinMax();
        document->SetDisplayRange(100, 900, 0);
        document->FilePath = "/data/M31.fit";
        // Until the view is in the frame the unique_ptr owns the document, so a view that cannot
        // be made frees it here. After that the raw pointer is handed on.
        if (!document->CreateView(0, false)) return nullptr;
        frame_->Add(document->View);
        return document.release();
    }

    static TFormHistoFilter* Dialog()
    {
        // Null when no dialog is open, which the tests use as the sign that it has closed.
        return dynamic_cast<TFormHistoFilter*>(LiveDialog(TLiveDialog::HistoFilter));
    }

    TFormHistoFilter* Launch(TAstroDocument* document)
    {
        OVMasterLiveFilter->HistogramStretch(document);
        return Dialog();
    }

    static std::vector<float> Pixels(const TAstroDocument& document)
    {
        // Copies the values, so a snapshot stays as it was while the dialog goes on changing the
        // image.
        const TBWImage& plane = *document.Image->Main;
        return std::vector<float>(plane.Data, plane.Data + plane.Count);
    }

    // Carries out deleteLater calls without running the whole event loop. Without it a closed
    // dialog would still be found.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        // The clock and the services are in place before the commands are set up and before a
        // dialog can ask for them. Both are passed as plain pointers, so this class keeps
        // ownership.
        platform::SetClock(&clock_);
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        windows_ = std::make_unique<test::TFakeWindowFactory>();
        frame_ = std::make_unique<test::TFakeMDIFrame>();
        main_ = std::make_unique<test::TFakeMainForm>();
        InitializeCommands();
        InstallLiveDialogs();
    }
    void cleanup()
    {
        // The dialog goes first, while the commands, the fakes and the services it may use on
        // closing still exist; the rest is taken down roughly in reverse order of init.
        if (TFormHistoFilter* form = Dialog()) form->close();
        FlushDeletes();
        SetLiveDialogFactory(TLiveDialog::HistoFilter, nullptr);
        FinalizeCommands();
        main_.reset();
        frame_.reset();
        windows_.reset();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }

    void opensOnTheDocumentAndDrawsItsHistogram()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        QCOMPARE(TFormHistoFilter::Current(), form);
        QVERIFY(!main_->MenuBarEnabled());
        QCOMPARE(form->Document(), document);
        QCOMPARE(form->LabBit.text(), QStringLiteral("10 BIT")); // range 2 x 900 bounded by the maximum 999
        QCOMPARE(form->LabExp.text(), QStringLiteral("LIN"));
        QVERIFY(!form->ButOK.isEnabled());
        // The panel shows the reddish background and some bars.
        const QImage& bitmap = form->PnHist.Bitmap;
        QVERIFY(bitmap.width() > 100);
        // Sampled in the middle of row 1, near the top edge, where the bars do not reach. The mask
        // drops the alpha byte.
        QCOMPARE(bitmap.pixel(bitmap.width() / 2, 1) & 0xFFFFFFu, 0x682020u);
        // The slider has 20000 steps across the view. With Low 0 and Range 1023, for example, a
        // level of 900 gives 17595.3 and so position 17595.
        QCOMPARE(form->TBMax.Value(),
                 static_cast<int32_t>(std::nearbyint((900 - form->View().Low) * 20000 / form->View().Range)));
        // A second launch while it is open does nothing.
        OVMasterLiveFilter->HistogramStretch(document);
        // The same form is still the current one, so the second launch has neither replaced it nor
        // opened another.
        QCOMPARE(Dialog(), form);
    }

    void applyThenOkRecordsHistoryAndEnablesTheMenuBar()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        const int32_t history = document->Image->History.Count();
        // The range is the new upper end of the display; applying maps the image onto it, so the
        // high level becomes 255.
        form->EdRange.SetValue(255);
        form->ButApplyClick();
        QVERIFY(form->ButOK.isEnabled());
        QCOMPARE(document->DisplayHigh(), 255.0f);
        form->ButApplyClick();
        form->ButOKClick();
        FlushDeletes();
        QVERIFY(Dialog() == nullptr);
        QVERIFY(TFormHistoFilter::Current() == nullptr);
        // Two applies and then OK give two entries, one for each apply, and the entry at the old
        // count is the first of them.
        QCOMPARE(document->Image->History.Count(), history + 2);
        QCOMPARE(document->Image->History.GetItem(history)->FilterKind, 102);
        QVERIFY(main_->MenuBarEnabled());
    }

    void cancelRestoresAndTheCloseBoxKeepsTheStretchInTheHistory()
    {
        TAstroDocument* document = Open();
        // Taken before the dialog opens, to prove that cancelling brings back every pixel and not
        // just the display levels.
        const std::vector<float> pixels = Pixels(*document);
        TFormHistoFilter* form = Launch(document);
        form->EdRange.SetValue(255);
        form->ButApplyClick();
        form->ButCaClick();
        FlushDeletes();
        QVERIFY(Dialog() == nullptr);
        QVERIFY(Pixels(*document) == pixels);
        QCOMPARE(document->DisplayHigh(), 900.0f);
        QVERIFY(main_->MenuBarEnabled());

        // The title-bar close and the document closing keep the stretch with
        // its undo level, and the history tells it as OK does.
        for (const bool byDocument : {false, true}) {
            // Cleared for each round, since the first round leaves the document modified and would
            // hide a missing mark in the second.
            document->ClearModified();
            const int32_t history = document->Image->History.Count();
            const int32_t levels = document->UndoLevelCount();
            form = Launch(document);
            QVERIFY(!main_->MenuBarEnabled());
            form->EdRange.SetValue(255);
            // Two real clicks on the button, so the history must gain two entries while the undo
            // list gains one level for the whole session.
            QTest::mouseClick(&form->ButApply, Qt::LeftButton);
            QTest::mouseClick(&form->ButApply, Qt::LeftButton);
            // Taken after the applies and before the close, so the comparison shows that closing
            // neither undoes the stretch nor runs it again.
            const std::vector<float> stretched = Pixels(*document);
            if (byDocument)
                form->DocumentClosing(document);
            else
                form->close();
            FlushDeletes();
            QVERIFY(Dialog() == nullptr);
            QVERIFY(Pixels(*document) == stretched);
            QCOMPARE(document->Image->History.Count(), history + 2);
            QCOMPARE(document->Image->History.GetItem(history + 1)->FilterKind, 102);
            QVERIFY(document->IsModified());
            QCOMPARE(document->UndoLevelCount(), levels + 1);
            QVERIFY(main_->MenuBarEnabled());
        }
    }

    void documentClosingClosesTheDialog()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        TAstroDocument* other = Open();
        // The closing of another document is reported too and must leave the dialog open; the
        // closing of its own document ends it.
        form->DocumentClosing(other);
        QCOMPARE(Dialog(), form);
        form->DocumentClosing(document);
        FlushDeletes();
        QVERIFY(Dialog() == nullptr);
        QVERIFY(main_->MenuBarEnabled());
    }

    void rangeSpinAndMarkedColumns()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        form->EdRange.SetValue(65535);
        // A step moves the range by two bits: 65535 is 16 bits and 262143 is 18. Two steps down
        // from there pass 65535 and end at 16383, 14 bits.
        form->EdRange.StepUp();
        QCOMPARE(form->EdRange.Value(), 262143.0);
        form->EdRange.StepDown();
        form->EdRange.StepDown();
        QCOMPARE(form->EdRange.Value(), 16383.0);

        // Marking a value dots a column; marking it again keeps one set of
        // dots (the old column is taken away first); a mouse move clears it.
        const QImage before = form->PnHist.Bitmap;
        // The middle of the view, so the marked column certainly lies on the panel.
        const double v = form->View().Low + form->View().Range / 2;
        form->MarkValue(v);
        const QImage marked = form->PnHist.Bitmap;
        QVERIFY(marked != before);
        QCOMPARE(form->LabCount.text(), QStringLiteral("CNT = "));
        form->MarkValue(v);
        QVERIFY(form->PnHist.Bitmap == marked);
        form->PnHistMouseMove(5, 5);
        QVERIFY(form->PnHist.Bitmap == before);
        // A value outside the view changes nothing.
        form->MarkValue(form->View().Low - 1000);
        QVERIFY(form->PnHist.Bitmap == before);
    }

    // A click on the count label asks a value; both labels show it, and the
    // mouse leaves them alone for a while.
    void labelsTakeATypedValue()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        test::TScriptedAskPrompts prompts;
        // Queued before the click, because the prompt is raised and answered while the click is
        // being handled.
        prompts.Answers.push_back(test::TScriptedAskPrompts::Ok({250}));
        QTest::mouseClick(&form->LabCount, Qt::LeftButton);
        QCOMPARE(prompts.OneSetups.at(0).Caption, std::string("ADU ? "));
        QCOMPARE(form->LabVal.text(), QStringLiteral("ADU = 250"));
        QVERIFY(form->LabCount.text().startsWith(QStringLiteral("CNT = ")));
        // The manual clock has not moved since the value was typed, so this move falls within the
        // holding time and must not replace it.
        form->PnHistMouseMove(5, 5);
        QCOMPARE(form->LabVal.text(), QStringLiteral("ADU = 250"));
    }

    void equalisationMenuAndTransferFunctionFiles()
    {
        TAstroDocument* document = Open();
        TFormHistoFilter* form = Launch(document);
        // The menu item works as a switch: the first click sets mode 1000 and empties the exponent
        // label, the second returns to mode 0.
        form->Equalized.Click();
        QCOMPARE(document->DisplayMode(), 1000);
        QCOMPARE(form->LabExp.text(), QString());
        form->Equalized.Click();
        QCOMPARE(document->DisplayMode(), 0);

        // The process id in the name keeps runs going on at the same time out of each other's
        // files.
        const QString dir =
            QDir::tempPath() + QStringLiteral("/ov-histofilter-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(dir);
        const std::string file = (dir + QStringLiteral("/a.trf")).toStdString();
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}, 0});
        // Values unlike those set by Open, with a negative mode, so that the sign has to survive
        // the trip through the file too.
        document->SetDisplayRange(12, 345, -4);
        form->SaveTrf.Click();
        // Overwritten after saving, so that the old levels can come back only by reading the file.
        document->SetDisplayRange(0, 1, 0);
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}, 0});
        form->OpenTrf.Click();
        QCOMPARE(document->DisplayLow(), 12.0f);
        QCOMPARE(document->DisplayHigh(), 345.0f);
        QCOMPARE(document->DisplayMode(), -4);

        // A bad file: the error box, the display unchanged.
        QFile bad(dir + QStringLiteral("/bad.trf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("title\r\n1 2 500\r\n");
        // Closed before the dialog reads it, because buffered text reaches the file by then.
        bad.close();
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{bad.fileName().toStdString()}, 0});
        form->OpenTrf.Click();
        // Still the mode from the good file, so the bad one was refused before anything was set.
        QCOMPARE(document->DisplayMode(), -4);
        QVERIFY(!ui_->Boxes.empty());
        QCOMPARE(ui_->Boxes.back().Caption, std::string("ERROR"));
        QVERIFY(ui_->Boxes.back().Text.find("Incompatible file format") != std::string::npos);
        QCOMPARE(ui_->FileDialogs.back().Params.Filter, std::string("Transfer function files  *.trf|*.trf"));
        QDir(dir).removeRecursively();

        // The histogram bitmap onto an emptied clipboard.
        form->CopyClip.Click();
        // One clear before the bitmap is put there, so no older content stays beside it; the width
        // below shows that the panel's own picture was copied.
        QCOMPARE(ui_->ClipboardClears, 1);
        QVERIFY(ui_->ClipboardBitmap != nullptr);
        QCOMPARE(ui_->ClipboardBitmap->Width(), form->PnHist.Bitmap.width());
    }
};

ORVETICA_GUI_TEST_MAIN(TestHistoFilter)
#include "tst_fHistoFilter.moc"
