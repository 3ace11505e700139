#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"
#include "base/image/TAImage.h"
#include "dialogs/fDeMacro.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace {

constexpr int32_t kFrameWidth = 12;
constexpr int32_t kFrameHeight = 8;

// Frame N: every pixel tells its column, row and frame.
float FrameValue(int32_t x, int32_t y, int32_t n)
{
    return static_cast<float>(1000 + 100 * n + 10 * y + x);
}

void WriteFrame(const std::string& path, int32_t n)
{
    TAImage image;
    image.Resize(kFrameWidth, kFrameHeight, false);
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x)
            image.Main->SetPixel(x, y, FrameValue(x, y, n));
    QVERIFY(image.SaveToFits(path, false));
}

// Clicks the row of a list that shows Text; false when no row does.
bool ClickRow(QListWidget& list, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text() == text) {
            list.scrollToItem(list.item(row));
            QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                              list.visualItemRect(list.item(row)).center());
            return true;
        }
    return false;
}

// Replaces the text of an edit as a user does: everything selected, typed over.
void TypeOver(QWidget& edit, const QString& text)
{
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

// A macro defined in the macro window and applied to a folder of frames
// through the apply window: every frame comes out flipped, under its own
// name, in the chosen folder.
class TestMacroFolder : public QObject
{
    Q_OBJECT

private slots:
    void AMacroFlipsEveryFrameOfAFolder()
    {
        test::TProgramFixture program;
        const std::string frames = program.Path("frames");
        const std::string flipped = program.Path("flipped");
        QVERIFY(QDir().mkpath(QString::fromStdString(frames)));
        QVERIFY(QDir().mkpath(QString::fromStdString(flipped)));
        const std::vector<std::string> names = {"m42_001.fit", "m42_002.fit", "m42_003.fit"};
        for (size_t i = 0; i < names.size(); ++i)
            WriteFrame(frames + "/" + names[i], static_cast<int32_t>(i));

        // Macro › Define Macro: "Flip horizontal" into slot 1, named "Flip".
        bool defined = false;
        program.AnswerForms([&defined](vcl::TForm& form) {
            auto* definer = dynamic_cast<TFormDefMacro*>(&form);
            if (definer == nullptr) return;
            TypeOver(definer->EdFilter, QStringLiteral("flip"));
            QListWidget& operations = definer->LBFilters;
            for (int row = 0; row < operations.count(); ++row)
                if (operations.item(row)->text() == QStringLiteral("Flip horizontal")) {
                    const QPoint at = operations.visualItemRect(operations.item(row)).center();
                    QTest::mouseClick(operations.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                    QTest::mouseDClick(operations.viewport(), Qt::LeftButton, Qt::NoModifier, at);
                }
            QCOMPARE(definer->CurrentList().count(), 1);
            // The name field offers the default as a hint only.
            QCOMPARE(definer->Edits[0]->text(), QString());
            TypeOver(*definer->Edits[0], QStringLiteral("Flip"));
            QTest::mouseClick(&definer->ButOk, Qt::LeftButton);
            defined = definer->ModalResult() == vcl::mrOk;
        });
        QVERIFY(program.ClickMenu("DefineMacro1"));
        QVERIFY(defined);
        QCOMPARE(program.Main().Item("Macro11").Caption(), QStringLiteral("Flip"));

        // Macro › Apply Macro: the frames of the folder, macro "Flip", saved
        // to the selected folder.
        bool applied = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* apply = dynamic_cast<TFormAppMacro*>(&form);
            if (apply == nullptr) return;
            // The input folder through the window's folder button.
            program.AnswerFile(frames);
            QTest::mouseClick(&apply->ButInputDir, Qt::LeftButton);
            QCOMPARE(apply->LBFiles.count(), 3);
            QVERIFY(ClickRow(apply->LBFiles, QString::fromStdString(names[0])));
            QVERIFY(ClickRow(apply->LBFiles, QString::fromStdString(names[2]), Qt::ShiftModifier));
            QTest::keyClick(&apply->LBFiles, Qt::Key_Return);
            QCOMPARE(apply->LBImages.count(), 3);
            QVERIFY(ClickRow(apply->LBSel, QStringLiteral("Flip")));
            if (!apply->CBSaveImages.Checked()) QTest::mouseClick(&apply->CBSaveImages, Qt::LeftButton);
            QTest::mouseClick(&apply->RBFolder, Qt::LeftButton);
            QVERIFY(apply->RBFolder.Checked());
            TypeOver(apply->EdFileFolder, QString::fromStdString(flipped));
            QVERIFY(apply->ButOk.isEnabled());
            QTest::mouseClick(&apply->ButOk, Qt::LeftButton);
            applied = apply->ModalResult() == vcl::mrOk;
        });
        QVERIFY(program.ClickMenu("ApMacro1"));
        QVERIFY(applied);
        for (int i = 0; i < 100 && !QFileInfo::exists(QString::fromStdString(flipped + "/" + names[2])); ++i)
            program.Wait(200);

        // Each frame on disk, mirrored left to right, its values kept.
        for (size_t i = 0; i < names.size(); ++i) {
            TAImage image;
            const std::string path = flipped + "/" + names[i];
            QVERIFY2((OpenImageFile(path, 0, nullptr, image) & kStatusLoaded) != 0, path.c_str());
            QCOMPARE(image.Width(), kFrameWidth);
            QCOMPARE(image.Height(), kFrameHeight);
            for (int32_t y = 0; y < kFrameHeight; ++y)
                for (int32_t x = 0; x < kFrameWidth; ++x)
                    QCOMPARE(image.GetPixel(x, y),
                             FrameValue(kFrameWidth - 1 - x, y, static_cast<int32_t>(i)));
        }
        // The frames themselves are untouched.
        TAImage original;
        QVERIFY((OpenImageFile(frames + "/" + names[1], 0, nullptr, original) & kStatusLoaded) != 0);
        QCOMPARE(original.GetPixel(0, 0), FrameValue(0, 0, 1));
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestMacroFolder)
#include "tst_MacroFolder.moc"
