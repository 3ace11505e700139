/*
 * Checks the undo picker from its list lines down to the pixels that come back. Documents are
 * given undo levels and history entries, the master command or the form factory brings up the
 * picker, and a modal hook plays the person by clicking a line and then OK. The picker turns the
 * clicked line into a number of levels, and the tests compare the document's pixels with copies
 * taken earlier.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/LiveDialogGuiFixture.h"

#include "app/commands/TOVMasterImage.h"
#include "base/history/THistoryList.h"
#include "dialogs/UndoPicker.h"
#include "dialogs/fUndo.h"
#include "vcl/FormFactory.h"

#include <QtTest>

#include <vector>

using namespace ov;

namespace undo_picker_test {

std::vector<float> PixelsOf(const TAstroDocument& document)
{
    // The copy is taken by value, so it survives later changes to the plane and even the
    // document's closing.
    const TBWImage& plane = *document.Image->Main;
    return std::vector<float>(plane.Data, plane.Data + plane.Count);
}

QStringList LinesOf(const TFormUndo& form)
{
    QStringList lines;
    for (int32_t i = 0; i < form.LBUndo.ItemCount(); ++i)
        lines << form.LBUndo.Item(i);
    return lines;
}

// A click on line Index of the list, as a person's.
void ClickLine(TFormUndo& form, int32_t index)
{
    // A real mouse click on the line's middle goes through the list's own selection handling,
    // which is what enables the OK button.
    const QRect rect = form.LBUndo.visualItemRect(form.LBUndo.item(index));
    QTest::mouseClick(form.LBUndo.viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace undo_picker_test

using undo_picker_test::ClickLine;
using undo_picker_test::LinesOf;
using undo_picker_test::PixelsOf;

class TestUndoPicker : public QObject, public test::TLiveDialogGuiFixture
{
    Q_OBJECT

    // A document after three operations, each with its undo level and
    // history entry; Before[i] holds the pixels before operation i.
    TAstroDocument* ThreeOperations(std::vector<std::vector<float>>& before)
    {
        TAstroDocument* document = Open(12, 8);
        for (int32_t op = 0; op < 3; ++op) {
            before.push_back(PixelsOf(*document));
            // The undo level has to be taken before the pixels change, since it holds the state to
            // return to. The additions differ by operation, 10 to 12, then 20 to 22, then 30 to
            // 32, so each state can be told from the others.
            document->PrepareUndo();
            for (int32_t i = 0; i < document->Image->Main->Count; ++i)
                document->Image->Main->Data[i] += static_cast<float>(10 * (op + 1) + i % 3);
            document->History().AddEvent(10, false, std::to_string(op) + ",0");
        }
        return document;
    }

private slots:
    void init()
    {
        // Init, with a capital, is the fixture's; Qt Test calls the lower-case slot before each
        // test. The level limits of 10 leave room for the three levels the tests make.
        Init();
        GlobalOptions.Misc.UndoLevels64 = 10;
        GlobalOptions.Misc.UndoLevels32 = 10;
        InstallFormUndo();
    }
    void cleanup()
    {
        // The form made by the factory is released before its maker is removed and before the
        // fixture cleans up.
        vcl::TFormFactory<IFormUndo>::Release();
        vcl::TFormFactory<IFormUndo>::Install(nullptr);
        Cleanup();
    }

    // The second line undoes two levels: the image before the second
    // operation comes back, bit for bit.
    void secondLineUndoesTwoLevels()
    {
        std::vector<std::vector<float>> before;
        TAstroDocument* document = ThreeOperations(before);
        const int32_t levels = document->UndoLevelCount();
        QCOMPARE(levels, 3);
        QStringList shown;
        bool okBeforeClick = true, okAfterClick = false;
        int32_t level = 0;
        // The hook runs while UndoList is waiting for its dialog, so what it sees is stored in
        // locals and checked after the command returns.
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormUndo&>(f);
            Activate(form);
            shown = LinesOf(form);
            okBeforeClick = form.ButOk.isEnabled();
            ClickLine(form, 1);
            okAfterClick = form.ButOk.isEnabled();
            level = form.GetLevel();
            form.ButOk.Click();
        });
        OVMasterImage->UndoList(document);
        QCOMPARE(shown.size(), levels);
        QVERIFY(!okBeforeClick);
        QVERIFY(okAfterClick);
        QCOMPARE(level, 2);
        // One line per level, each naming its own operation.
        for (const QString& line : shown)
            QVERIFY(!line.startsWith(QStringLiteral("?")));
        QVERIFY(shown[0] != shown[1]);
        QVERIFY(PixelsOf(*document) == before[1]);
    }

    void emptyHistoryShowsQuestionMarks()
    {
        TAstroDocument* document = Open(6, 4);
        // An undo level is made with no history event beside it, so the list has a line to show
        // but no operation to name on it.
        document->PrepareUndo();
        document->Image->Main->Data[0] = 5;
        TFormUndo* form = dynamic_cast<TFormUndo*>(vcl::TFormFactory<IFormUndo>::Ensure());
        QVERIFY(form != nullptr);
        form->SetDocument(document);
        QVERIFY(form->LBUndo.ItemCount() >= 1);
        QCOMPARE(form->LBUndo.Item(0), QString::fromLatin1(kUnknownUndoLine));
        QCOMPARE(form->LBUndo.Item(0), QStringLiteral("?          ?"));
        QVERIFY(!form->ButOk.isEnabled());
        QCOMPARE(form->LBUndo.ItemIndex(), -1);
        // Levels are held between 1 and 1000, so no selection at all, -1, still gives 1.
        QCOMPARE(UndoPickerLevel(-1), 1);
        QCOMPARE(UndoPickerLevel(5000), 1000);
    }

    // A document closed while the picker is up (a script, a remote link):
    // nothing is undone and nothing reaches the freed document.
    void documentClosedDuringThePickerUndoesNothing()
    {
        std::vector<std::vector<float>> before;
        TAstroDocument* document = ThreeOperations(before);
        TAstroDocument* other = Open(6, 4);
        const std::vector<float> otherPixels = PixelsOf(*other);
        vcl::SetModalHook([&](vcl::TForm& f) {
            auto& form = dynamic_cast<TFormUndo&>(f);
            Activate(form);
            ClickLine(form, 2);
            // The document is freed while UndoList still waits on the dialog. FlushDeletes makes
            // that happen before OK is clicked, and the second document shows that the undo
            // doesn't land on another image.
            document->Close();
            FlushDeletes();
            form.ButOk.Click();
        });
        OVMasterImage->UndoList(document);
        QVERIFY(PixelsOf(*other) == otherPixels);
        QCOMPARE(other->UndoLevelCount(), 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestUndoPicker)
#include "tst_fUndo.moc"
