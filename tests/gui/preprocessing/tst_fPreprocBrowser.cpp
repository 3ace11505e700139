// The preprocessing window's file browser offscreen, over FITS files the
// test writes: every key of the file list, the series double click and the
// right-button selection, marks, drops from the desktop, favourites, recent
// lists, and image lists with their section choice.

#include "gui/support/GuiTestMain.h"
#include "gui/support/PreprocWindowFixture.h"

#include "base/image/TAImage.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/view/ImaPanel.h"
#include "platform/Clock.h"
#include "preprocessing/PreprocBrowserRules.h"
#include "preprocessing/TPPRecent.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/fPreproc.h"
#include "ui/ListClicks.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_fpreprocbrowser {

// A 4 x 4 16-bit FITS file of zeros.
std::string WriteFits(const std::string& folder, const std::string& name)
{
    std::string header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                    4",
                             "NAXIS2  =                    4", "END"}) {
        std::string line = card;
        line.resize(80, ' ');
        header += line;
    }
    header.resize(2880, ' ');
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << header << std::string(2880, '\0');
    return path;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A clock whose pause notes what Look sees at that moment.
class TPauseWatch final : public platform::IClock
{
public:
    explicit TPauseWatch(std::function<QColor()> look) : look_(std::move(look)) {}

    std::vector<QColor> Seen;

    double MsClock() const override { return 0; }
    uint32_t TickCount() const override { return 0; }
    uint64_t TickCount64() const override { return 0; }
    void SleepMs(uint32_t) override { Seen.push_back(look_()); }

private:
    std::function<QColor()> look_;
};

} // namespace ov::test::tst_fpreprocbrowser

using ov::test::tst_fpreprocbrowser::TPauseWatch;
using ov::test::tst_fpreprocbrowser::WriteFits;
using ov::test::tst_fpreprocbrowser::WriteText;

class TestFormPreprocBrowser : public QObject, ov::test::TPreprocWindowFixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::vector<std::string> frames_;
    std::string flat_;

    std::string Folder() const { return dir_->path().toStdString(); }

    // Shown without a modal loop over the folder of m31_001 ... m31_010 and
    // m31_flat, the list focused on its first file.
    TFormPreproc& ShownForm()
    {
        TFormPreproc& form = ov::test::TPreprocWindowFixture::ShownForm();
        form.ChangeFolder(Folder());
        form.LBFiles.setFocus();
        form.LBFiles.SetItemIndex(0);
        return form;
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&form_->LBFiles, key, modifiers);
    }

    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < form_->LBFiles.ItemCount(); ++i)
            if (form_->LBFiles.Selected(i)) rows.push_back(i);
        return rows;
    }

    void Drop(QWidget& onto, const std::vector<std::string>& names)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names)
            urls << QUrl::fromLocalFile(QString::fromStdString(name));
        data.setUrls(urls);
        // The drop arrives at the window, in its own coordinates.
        const QPoint at = onto.mapTo(form_.get(), QPoint(onto.width() / 2, onto.height() / 2));
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject&>(*form_).event(&event);
    }

private slots:
    void init()
    {
        Init();
        ResetListClickTime();
        dir_ = std::make_unique<QTemporaryDir>();
        frames_.clear();
        for (int32_t i = 1; i <= 10; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "m31_%03d.fit", i);
            frames_.push_back(WriteFits(Folder(), name));
        }
        flat_ = WriteFits(Folder(), "m31_flat.fit");
    }
    void cleanup()
    {
        Cleanup();
        dir_.reset();
    }

    void listsTheFolderSorted()
    {
        TFormPreproc& form = ShownForm();
        QCOMPARE(form.LBFiles.ItemCount(), 11);
        QCOMPARE(form.LBFiles.Item(0), QString("m31_001.fit"));
        QCOMPARE(form.LBFiles.Item(10), QString("m31_flat.fit"));
        QCOMPARE(form.BrowserItemPath(2), frames_[2]);
    }

    void selectionKeys()
    {
        TFormPreproc& form = ShownForm();
        Key(Qt::Key_Space);
        QCOMPARE(form.LBFiles.SelCount(), 11);
        Key(Qt::Key_Space);
        QCOMPARE(form.LBFiles.SelCount(), 0);

        // A and numpad "+" select and step; Z and numpad "-" deselect and step.
        Key(Qt::Key_A);
        Key(Qt::Key_Plus, Qt::KeypadModifier);
        Key(Qt::Key_A);
        QCOMPARE(Selected(), (std::vector<int32_t>{0, 1, 2}));
        QCOMPARE(form.LBFiles.ItemIndex(), 3);
        QCOMPARE(form.Preview.LastPath, frames_[3]);
        form.LBFiles.SetItemIndex(1);
        Key(Qt::Key_Z);
        QCOMPARE(Selected(), (std::vector<int32_t>{0, 2}));
        Key(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(Selected(), (std::vector<int32_t>{0}));
        QCOMPARE(form.LBFiles.ItemIndex(), 3);

        // Numpad 2 and 8 step without touching the selection.
        Key(Qt::Key_2, Qt::KeypadModifier);
        Key(Qt::Key_2, Qt::KeypadModifier);
        QCOMPARE(form.LBFiles.ItemIndex(), 5);
        Key(Qt::Key_8, Qt::KeypadModifier);
        QCOMPARE(form.LBFiles.ItemIndex(), 4);
        QCOMPARE(form.Preview.LastPath, frames_[4]);
        QCOMPARE(Selected(), (std::vector<int32_t>{0}));
        // Nothing was added by the numpad digits.
        QVERIFY(PreprocSession().Lists[kListDark].empty());

        // Esc and numpad "/" clear the selection; Esc does not close the window.
        Key(Qt::Key_Escape);
        QCOMPARE(form.LBFiles.SelCount(), 0);
        QVERIFY(form.isVisible());
        Key(Qt::Key_A);
        Key(Qt::Key_Slash, Qt::KeypadModifier);
        QCOMPARE(form.LBFiles.SelCount(), 0);
    }

    // "2" adds the three selected files; with none selected the current
    // one; afterwards the next file is current and selected.
    void addingKeys()
    {
        TFormPreproc& form = ShownForm();
        for (int32_t i : {2, 3, 4})
            form.LBFiles.SetSelected(i, true);
        form.LBFiles.SetItemIndex(4);
        Key(Qt::Key_2);
        QCOMPARE(PreprocSession().Lists[kListDark],
                 (std::vector<std::string>{frames_[2], frames_[3], frames_[4]}));
        QCOMPARE(form.LabDark.Text(), QString("Dark frames 3"));
        QCOMPARE(Selected(), (std::vector<int32_t>{5}));
        QCOMPARE(form.LBFiles.ItemIndex(), 5);

        form.LBFiles.clearSelection();
        form.LBFiles.SetItemIndex(7);
        Key(Qt::Key_3);
        QCOMPARE(PreprocSession().Lists[kListFlat], std::vector<std::string>{frames_[7]});
        Key(Qt::Key_Return);
        Key(Qt::Key_1);
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[8], frames_[9]}));
        // Enter went to the list, not to the window's OK.
        QVERIFY(form.isVisible());
        // At the last file the current one stays.
        Key(Qt::Key_5);
        QCOMPARE(PreprocSession().Lists[kListBias], std::vector<std::string>{flat_});
        QCOMPARE(form.LBFiles.ItemIndex(), 10);
        form.LBFiles.SetItemIndex(9);
        form.LBFiles.clearSelection();
        Key(Qt::Key_4);
        QCOMPARE(PreprocSession().Lists[kListFDark], std::vector<std::string>{frames_[9]});

        form.LBFiles.SetItemIndex(10);
        Key(Qt::Key_6);
        QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{flat_});
        QCOMPARE(form.PageControl1.ActivePageIndex(), TFormPreproc::kPageExtra);
    }

    // X and Del mark the current file (struck through, never added); Shift
    // clears every mark; Del on a file of the images list takes it out
    // there instead, with the reject cross for 100 ms.
    void marksAndDel()
    {
        TFormPreproc& form = ShownForm();
        form.LBFiles.SetItemIndex(1);
        Key(Qt::Key_X);
        QVERIFY(form.BrowserItemMarked(1));
        form.LBFiles.SetItemIndex(2);
        form.LBFiles.SetSelected(2, true);
        Key(Qt::Key_Delete);
        QVERIFY(form.BrowserItemMarked(2));
        // The item keeps its selection.
        QVERIFY(form.LBFiles.Selected(2));
        form.LBFiles.SetItemIndex(3);
        Key(Qt::Key_0, Qt::KeypadModifier);
        QVERIFY(form.BrowserItemMarked(3));
        Key(Qt::Key_0, Qt::KeypadModifier);
        QVERIFY(!form.BrowserItemMarked(3));

        // Marked files are skipped when added by key.
        for (int32_t i : {0, 1, 2, 3})
            form.LBFiles.SetSelected(i, true);
        Key(Qt::Key_2);
        QCOMPARE(PreprocSession().Lists[kListDark], (std::vector<std::string>{frames_[0], frames_[3]}));

        form.LBFiles.clearSelection();
        form.LBFiles.SetItemIndex(1);
        Key(Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(!form.BrowserItemMarked(1));
        QVERIFY(!form.BrowserItemMarked(2));

        // Del on an images entry.
        form.LBFiles.SetItemIndex(5);
        Key(Qt::Key_Return);
        form.LBFiles.SetItemIndex(6);
        Key(Qt::Key_Return);
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[5], frames_[6]}));
        form.LBFiles.SetItemIndex(5);
        const uint32_t before = clock_.Ms();
        Key(Qt::Key_Delete);
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{frames_[6]});
        QCOMPARE(form.LBImages.ItemCount(), 1);
        QVERIFY(!form.BrowserItemMarked(5));
        QCOMPARE(clock_.Ms() - before, 100u);
    }

    // In preview, Del on a file of the images list shows the reject cross
    // during the pause and paints it away afterwards; Shift+Del clearing
    // the marks takes a marked file's cross away too.
    void delCrossesOutThePreview()
    {
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.LBFiles.setFocus();
        form.LBFiles.SetItemIndex(4);
        Key(Qt::Key_Return);
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{frames_[4]});
        form.LBFiles.SetItemIndex(4);
        QCOMPARE(form.Preview.LastPath, frames_[4]);
        const QColor cross(224, 128, 80);
        const auto middle = [&form] {
            const QImage& buffer = form.ImgPanel->PBox->Buffer();
            return buffer.pixelColor(buffer.width() / 2, buffer.height() / 2);
        };
        form.RepaintPreview();
        QVERIFY(middle() != cross);

        TPauseWatch pause([&] { return middle(); });
        platform::SetClock(&pause);
        Key(Qt::Key_Delete);
        platform::SetClock(&clock_);
        QVERIFY(PreprocSession().Lists[kListImages].empty());
        QCOMPARE(pause.Seen, (std::vector<QColor>{cross}));
        QVERIFY(middle() != cross);

        // Marked, the shown file is crossed out until the marks are cleared.
        Key(Qt::Key_Delete);
        QVERIFY(form.BrowserItemMarked(4));
        QCOMPARE(middle(), cross);
        Key(Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(!form.BrowserItemMarked(4));
        QVERIFY(middle() != cross);
    }

    // Each step through the browser loads its file once, however the step
    // is made: keys, adding by key, a click.
    void aStepPreviewsOnce()
    {
        TFormPreproc& form = ShownForm();
        form.ButPreview.Click();
        form.LBFiles.setFocus();
        int32_t loads = 0;
        // The counter lives no longer than this test: the form's end resets the model too.
        QObject counting;
        QObject::connect(form.LBHeader.model(), &QAbstractItemModel::modelReset, &counting,
                         [&loads] { ++loads; });
        const auto step = [&](const std::function<void()>& make, const std::string& shown) {
            loads = 0;
            make();
            QCOMPARE(form.Preview.LastPath, shown);
            QCOMPARE(loads, 1);
        };
        step([&] { form.LBFiles.SetItemIndex(1); }, frames_[1]);
        step([&] { Key(Qt::Key_2, Qt::KeypadModifier); }, frames_[2]);
        step([&] { Key(Qt::Key_A); }, frames_[3]);
        step([&] { Key(Qt::Key_8, Qt::KeypadModifier); }, frames_[2]);
        step([&] { Key(Qt::Key_3); }, frames_[3]);
        const QPoint sixth = form.LBFiles.visualItemRect(form.LBFiles.item(5)).center();
        step([&] { QTest::mouseClick(form.LBFiles.viewport(), Qt::LeftButton, {}, sixth); }, frames_[5]);
        QVERIFY(form.Preview.Image()->HasSize(4, 4));
    }

    // A double click picks the numbered series; a right press toggles one
    // item, two within 400 ms toggle all.
    void mouseSelection()
    {
        TFormPreproc& form = ShownForm();
        QWidget* viewport = form.LBFiles.viewport();
        const QPoint third = form.LBFiles.visualItemRect(form.LBFiles.item(2)).center();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, third);
        QCOMPARE(form.LBFiles.SelCount(), 10);
        QVERIFY(!form.LBFiles.Selected(10));
        const QPoint flat = form.LBFiles.visualItemRect(form.LBFiles.item(10)).center();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, flat);
        QCOMPARE(Selected(), std::vector<int32_t>{10});

        form.LBFiles.clearSelection();
        ResetListClickTime();
        QTest::mousePress(viewport, Qt::RightButton, {}, third);
        QCOMPARE(Selected(), std::vector<int32_t>{2});
        clock_.AdvanceMs(1000);
        QTest::mousePress(viewport, Qt::RightButton, {}, flat);
        QCOMPARE(Selected(), (std::vector<int32_t>{2, 10}));
        clock_.AdvanceMs(1000);
        QTest::mousePress(viewport, Qt::RightButton, {}, third);
        clock_.AdvanceMs(200);
        QTest::mousePress(viewport, Qt::RightButton, {}, third);
        QCOMPARE(form.LBFiles.SelCount(), 11);
    }

    // A click shows "Preprocessing" and previews the file.
    void clickPreviews()
    {
        TFormPreproc& form = ShownForm();
        form.SetCaption("x");
        const QPoint fourth = form.LBFiles.visualItemRect(form.LBFiles.item(3)).center();
        QTest::mouseClick(form.LBFiles.viewport(), Qt::LeftButton, {}, fourth);
        QCOMPARE(form.Text(), QString("Preprocessing"));
        QCOMPARE(form.Preview.LastPath, frames_[3]);
        QVERIFY(!form.PanHint.isVisible());
    }

    // A name wider than the list shows whole in the hint, over the panels
    // beside the list; leaving the list hides it.
    void longNameHintIsOnTop()
    {
        const std::string name = "m31_" + std::string(80, 'w') + ".fit";
        WriteFits(Folder(), name);
        TFormPreproc& form = ShownForm();
        const int32_t index = form.LBFiles.IndexOf(QString::fromStdString(name));
        QVERIFY(index >= 0);
        form.LBFiles.scrollToItem(form.LBFiles.item(index));
        const QPoint at = form.LBFiles.visualItemRect(form.LBFiles.item(index)).center();
        QTest::mouseClick(form.LBFiles.viewport(), Qt::LeftButton, {}, at);
        QVERIFY(form.PanHint.isVisible());
        const QRect hint = form.PanHint.geometry();
        QVERIFY(hint.intersects(form.PanImages.geometry()));
        const QPoint over = hint.intersected(form.PanImages.geometry()).center();
        QCOMPARE(form.TabFiles.childAt(over), static_cast<QWidget*>(&form.PanHint));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&form.LBFiles, &leave);
        QVERIFY(!form.PanHint.isVisible());
    }

    // Desktop drops: a folder on the flat panel brings its files; on the
    // Extra page the defect group takes one; an image list dropped on a
    // panel is loaded as such; the browser only changes its folder.
    void desktopDrops()
    {
        TFormPreproc& form = ShownForm();
        QTemporaryDir flats;
        const std::string f1 = WriteFits(flats.path().toStdString(), "f1.fit");
        const std::string f2 = WriteFits(flats.path().toStdString(), "f2.fit");
        Drop(form.LabFlat, {flats.path().toStdString()});
        QCOMPARE(PreprocSession().Lists[kListFlat], (std::vector<std::string>{f1, f2}));
        QCOMPARE(form.LabFlat.Text(), QString("Flat Fields 2"));

        Drop(form.LBDir, {f1});
        QCOMPARE(form.LBDir.Directory(), flats.path().toStdString());
        QVERIFY(PreprocSession().Lists[kListImages].empty());

        const std::string ilp = Folder() + "/drop.ilp";
        WriteText(ilp, "#ILP\r\n" + frames_[0] + "\r\n#bias\r\n" + frames_[1] + "\r\n");
        Drop(form.LabImages, {ilp});
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{frames_[0]});
        QCOMPARE(PreprocSession().Lists[kListBias], std::vector<std::string>{frames_[1]});

        // A lone text file that begins "#PRE" is a session.
        const std::string session = Folder() + "/night.txt";
        WriteText(session, "#PREPROCESSING\r\nDark=" + frames_[4] + "\r\nConfirmAll=1\r\n");
        Drop(form.LabDark, {session});
        QCOMPARE(PreprocSession().Lists[kListDark], std::vector<std::string>{frames_[4]});
        QVERIFY(PreprocSession().Lists[kListImages].empty());
        QVERIFY(form.CBAsk.Checked());

        form.PageControl1.SetActivePageIndex(TFormPreproc::kPageExtra);
        Drop(form.LabDefectMethod, {frames_[2], frames_[3]});
        QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{frames_[3]});
        Drop(form.LBDefect, {frames_[5]});
        QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{frames_[5]});

        // The option pages take no drops, not even at the place of the
        // hidden defect group.
        for (int32_t page : {TFormPreproc::kPageOptions, TFormPreproc::kPageQuality}) {
            form.PageControl1.SetActivePageIndex(page);
            Drop(form.LBDefect, {frames_[6]});
            Drop(form.LabDefectMethod, {frames_[7]});
            QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{frames_[5]});
        }
    }

    void imageListWithOneSection()
    {
        TFormPreproc& form = ShownForm();
        const std::string ilp = Folder() + "/one.ilp";
        WriteText(ilp, "#ILP\r\n#light\r\n" + frames_[0] + "\r\n\r\n" + frames_[1] + "\r\n#darkframe\r\n" +
                           frames_[2] + "\r\n");
        PreprocSession().Lists[kListDefect] = {flat_};
        PreprocSession().Lists[kListFlat] = {frames_[9]};
        QVERIFY(form.LoadImageListFile(ilp));
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[0], frames_[1]}));
        QCOMPARE(PreprocSession().Lists[kListDark], std::vector<std::string>{frames_[2]});
        QVERIFY(PreprocSession().Lists[kListFlat].empty());
        QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{flat_});
        QVERIFY(!form.PanelILP.isVisible());
        QVERIFY(ui_->Boxes.empty());
    }

    // Three filter sections: the choice offers them, the first loaded; the
    // second chosen by hand reloads all five lists from it; "Close" hides
    // the choice and forgets the file.
    void imageListWithThreeSections()
    {
        TFormPreproc& form = ShownForm();
        const std::string gone = Folder() + "/gone.fit";
        const std::string ilp = Folder() + "/rgb.ilp";
        WriteText(ilp, "#ILP\r\n#filter R\r\n" + frames_[0] + "\r\n" + frames_[1] + "\r\n#filter G\r\n" +
                           frames_[2] + "\r\n" + gone + "\r\n#filter B\r\n" + frames_[4] + "\r\n#bias\r\n" +
                           frames_[5] + "\r\n");
        QVERIFY(form.LoadImageListFile(ilp));
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[0], frames_[1]}));
        QVERIFY(form.PanelILP.isVisible());
        QCOMPARE(form.LabILP.Text(), QString("ILP Filter ?"));
        QCOMPARE(form.LBFilterILP.ItemCount(), 3);
        QCOMPARE(form.LBFilterILP.Item(1), QString("filter G"));
        QCOMPARE(form.LBFilterILP.ItemIndex(), 0);
        QCOMPARE(vcl::ControlColor(form.PanelILP), ImageListPanelColor());
        const int32_t centred = (form.TabFiles.height() - form.PanelILP.height()) / 2;
        QVERIFY(form.PanelILP.y() > centred);

        form.LBFilterILP.setFocus();
        form.LBFilterILP.setCurrentRow(1);
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[2], gone}));
        QCOMPARE(PreprocSession().Lists[kListBias], std::vector<std::string>{frames_[5]});
        QCOMPARE(form.LBImages.ItemCount(), 2);
        // One warning for the missing file of that section.
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QVERIFY(ui_->Boxes[0].Text.find(gone) != std::string::npos);
        // The choice stays as it was.
        QVERIFY(form.PanelILP.isVisible());
        QCOMPARE(form.LBFilterILP.ItemIndex(), 1);

        form.ButILPClose.Click();
        QVERIFY(!form.PanelILP.isVisible());
        QVERIFY(form.Lists.ImageListFileName.empty());
        // Shown again, the window hides the choice.
        QVERIFY(form.LoadImageListFile(ilp));
        QVERIFY(form.PanelILP.isVisible());
        form.hide();
        form.show();
        QVERIFY(!form.PanelILP.isVisible());
    }

    // A list that names itself is loaded once and never again from its
    // own lines: among frames its name is skipped by the file types, alone
    // in a section it stays an entry like any other name.
    void imageListNamingItself()
    {
        TFormPreproc& form = ShownForm();
        const std::string ilp = Folder() + "/self.ilp";
        WriteText(ilp, "#ILP\r\n" + ilp + "\r\n" + frames_[0] + "\r\n#darkframe\r\n" + ilp + "\r\n");
        Drop(form.LabImages, {ilp});
        QCOMPARE(PreprocSession().Lists[kListImages], std::vector<std::string>{frames_[0]});
        QCOMPARE(PreprocSession().Lists[kListDark], std::vector<std::string>{ilp});
        QVERIFY(!form.PanelILP.isVisible());
    }

    // A favourite folder that is gone beeps and changes nothing.
    void favourites()
    {
        TFormPreproc& form = ShownForm();
        QTemporaryDir other;
        const std::string gone = other.path().toStdString() + "/gone";
        form.Favourites.Add(gone);
        form.Favourites.Add(other.path().toStdString());
        form.Favourites.UpdateMenu();
        form.PMFav.Items().Items(1)->Click();
        QCOMPARE(ui_->Beeps, 1);
        QCOMPARE(form.LBDir.Directory(), Folder());
        form.PMFav.Items().Items(0)->Click();
        QCOMPARE(form.LBDir.Directory(), other.path().toStdString());
        QCOMPARE(ui_->Beeps, 1);
    }

    // The recent lists show only with stored captions; a caption chosen by
    // hand refills the five frame lists.
    void recentLists()
    {
        TFormPreproc& form = ShownForm();
        QVERIFY(!form.CBRecent.isVisible());
        PreprocSession().Lists[kListImages] = {frames_[0], frames_[1]};
        PreprocSession().Lists[kListDark] = {frames_[2]};
        PreprocSession().Lists[kListDefect] = {flat_};
        form.SessionToControls();
        form.ButOKClick();
        QVERIFY(form.CBRecent.isVisible());
        QCOMPARE(form.CBRecent.ItemCount(), 2);
        PreprocSession().Lists[kListImages] = {frames_[5]};
        PreprocSession().Lists[kListDark].clear();
        form.SessionToControls();
        form.CBRecent.setFocus();
        QTest::keyClick(&form.CBRecent, Qt::Key_Down);
        QCOMPARE(form.CBRecent.ItemIndex(), 1);
        QCOMPARE(PreprocSession().Lists[kListImages], (std::vector<std::string>{frames_[0], frames_[1]}));
        QCOMPARE(PreprocSession().Lists[kListDark], std::vector<std::string>{frames_[2]});
        QCOMPARE(PreprocSession().Lists[kListDefect], std::vector<std::string>{flat_});
        QCOMPARE(form.LBImages.ItemCount(), 2);
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormPreprocBrowser)
#include "tst_fPreprocBrowser.moc"
