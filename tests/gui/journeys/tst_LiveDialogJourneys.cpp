#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "dialogs/fDenoise.h"
#include "dialogs/fGauss.h"
#include "dialogs/fUMask.h"
#include "documents/uAstroDoc.h"
#include "imaging/GaussFilter.h"
#include "imaging/UnsharpMask.h"
#include "vcl/FormRegistry.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace ov;

namespace live_dialog_journeys {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

// The program, and no live dialog left open after a journey that stopped
// half-way: the next journey could open none.
struct TLiveJourney
{
    test::TProgramFixture program;
    ~TLiveJourney()
    {
        for (TLiveFilterForm* form : vcl::FormsOf<TLiveFilterForm>())
            form->close();
        test::TProgramFixture::Settle();
    }
};

TAstroDocument* OpenStarField(test::TProgramFixture& program)
{
    program.AnswerFile(kStarField);
    if (!program.ClickMenu("Open1") || program.ActiveImage() == nullptr) return nullptr;
    return program.ActiveImage()->GetDocument();
}

// The main plane's pixels, to compare one state of the image with another.
QByteArray Pixels(const TAImage& image)
{
    const TBWImage& plane = *image.Main;
    return QByteArray(reinterpret_cast<const char*>(plane.Data), plane.Count * qsizetype(sizeof(float)));
}

// The image's pixels are Expected's, up to the rounding to whole values of
// an image of whole values.
bool Shows(const QByteArray& pixels, const QByteArray& expected)
{
    if (pixels.size() != expected.size() || pixels.isEmpty()) return false;
    const auto* a = reinterpret_cast<const float*>(pixels.constData());
    const auto* b = reinterpret_cast<const float*>(expected.constData());
    for (qsizetype i = 0; i < pixels.size() / qsizetype(sizeof(float)); ++i)
        if (!(std::abs(a[i] - b[i]) <= 0.5f)) return false;
    return true;
}

// What Operation makes of the image saved when the dialog opened: the
// document's image as a preview of the shown values must hold this.
template <class F> QByteArray Expected(TAstroDocument& document, F&& operation)
{
    const TAImage& source = *document.GetUndoImage();
    TAImage result;
    result.SetSizeRaw(source.Width(), source.Height(), source.IsColor());
    result.SetOutOfRangeValue(document.Image->OutOfRangeValue());
    operation(result, source);
    return Pixels(result);
}

// Clears a number edit and types Text into it, as a user does.
void TypeValue(QWidget& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_End);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
    test::TProgramFixture::Settle();
}

// A press on the track bar at Fraction of its width.
void ClickTrack(QWidget& track, double fraction)
{
    QTest::mouseClick(&track, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(track.width() * fraction), track.height() / 2));
    test::TProgramFixture::Settle();
}

void Press(QWidget& button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
    test::TProgramFixture::Settle();
}

// Pixels of the button's face (inside a 4-pixel border) that stand out from
// the face's own colour: a glyph drawn on the button.
int32_t GlyphPixels(QWidget& button)
{
    const QImage face = test::TProgramFixture::Grab(button).convertToFormat(QImage::Format_RGB32);
    const int32_t background = qGray(face.pixel(face.width() - 5, face.height() / 2));
    int32_t count = 0;
    for (int32_t y = 4; y < face.height() - 4; ++y)
        for (int32_t x = 4; x < face.width() - 4; ++x)
            if (std::abs(qGray(face.pixel(x, y)) - background) > 60) ++count;
    return count;
}

class TestLiveDialogJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Filters › Gauss with Realtime up: a typed Sigma and a slid Sigma only
    // mark the dialog changed; Preview then shows the blur of the Sigma the
    // edit shows, computed again from the image as it was.
    void GaussPreviewFollowsTheTypedAndTheSlidSigma()
    {
        TLiveJourney journey;
        test::TProgramFixture& program = journey.program;
        TAstroDocument* document = OpenStarField(program);
        QVERIFY(document != nullptr);
        QVERIFY(program.ClickMenu("Gauss1"));
        TFormGauss* gauss = vcl::FindForm<TFormGauss>();
        QVERIFY(gauss != nullptr && gauss->isVisible());
        const auto blurOfShownValues = [&] {
            const double sigma = gauss->EdSigma.Value();
            const double mix = 1.0 - gauss->EdTransp.Value() / 100.0;
            return Expected(*document, [&](TAImage& dest, const TAImage& source) {
                GaussFilter(dest, &source, sigma, mix);
            });
        };

        Press(gauss->ButPreview);
        const QByteArray first = Pixels(*document->Image);
        QVERIFY(Shows(first, blurOfShownValues()));

        TypeValue(gauss->EdSigma, "6");
        QCOMPARE(gauss->EdSigma.Value(), 6.0);
        QVERIFY(Pixels(*document->Image) == first);
        Press(gauss->ButPreview);
        const QByteArray typed = Pixels(*document->Image);
        QVERIFY(typed != first);
        QVERIFY(Shows(typed, blurOfShownValues()));

        ClickTrack(gauss->TbSigma, 0.6);
        QVERIFY(gauss->EdSigma.Value() != 6.0);
        QVERIFY(Pixels(*document->Image) == typed);
        Press(gauss->ButPreview);
        const QByteArray slid = Pixels(*document->Image);
        QVERIFY(slid != typed);
        QVERIFY(Shows(slid, blurOfShownValues()));

        // Opacity 0 shows the image as it was.
        TypeValue(gauss->EdTransp, "0");
        Press(gauss->ButPreview);
        QVERIFY(Pixels(*document->Image) == Pixels(*document->GetUndoImage()));

        Press(gauss->ButCa);
        QVERIFY(vcl::FindForm<TFormGauss>() == nullptr);
    }

    // Filters › Unsharp mask: the same with its Sigma and Coefficient.
    void UnsharpMaskPreviewFollowsItsValues()
    {
        TLiveJourney journey;
        test::TProgramFixture& program = journey.program;
        TAstroDocument* document = OpenStarField(program);
        QVERIFY(document != nullptr);
        const QByteArray original = Pixels(*document->Image);
        QVERIFY(program.ClickMenu("Unsharpmask1"));
        TFormUMask* mask = vcl::FindForm<TFormUMask>();
        QVERIFY(mask != nullptr && mask->isVisible());
        const auto sharpenedOfShownValues = [&] {
            const double sigma = mask->EdSigma.Value();
            const double coefficient = mask->EdCoeff.Value();
            const double adaptive = mask->EdAdapt.Value();
            return Expected(*document, [&](TAImage& dest, const TAImage& source) {
                UnsharpMaskFilter(dest, &source, sigma, coefficient, adaptive);
            });
        };

        Press(mask->ButPreview);
        const QByteArray first = Pixels(*document->Image);
        QVERIFY(first != original);
        QVERIFY(Shows(first, sharpenedOfShownValues()));

        TypeValue(mask->EdSigma, "5");
        QVERIFY(Pixels(*document->Image) == first);
        Press(mask->ButPreview);
        const QByteArray typed = Pixels(*document->Image);
        QVERIFY(typed != first);
        QVERIFY(Shows(typed, sharpenedOfShownValues()));

        ClickTrack(mask->TbC, 0.8);
        Press(mask->ButPreview);
        const QByteArray slid = Pixels(*document->Image);
        QVERIFY(slid != typed);
        QVERIFY(Shows(slid, sharpenedOfShownValues()));

        // Cancel: the image as it was.
        Press(mask->ButCa);
        QVERIFY(Pixels(*document->Image) == original);
    }

    // The Realtime button has no caption and Compare names an icon: both
    // show their glyph, or a user could not find them.
    void RealtimeAndCompareShowTheirGlyphs()
    {
        TLiveJourney journey;
        test::TProgramFixture& program = journey.program;
        QVERIFY(OpenStarField(program) != nullptr);
        QVERIFY(program.ClickMenu("Gauss1"));
        TFormGauss* gauss = vcl::FindForm<TFormGauss>();
        QVERIFY(gauss != nullptr);
        QVERIFY(gauss->ButRealtime.isVisible());
        QVERIFY2(GlyphPixels(gauss->ButRealtime) > 10, "Realtime is blank");
        // With no caption, the pointer resting on it names it.
        const QPoint over(gauss->ButRealtime.width() / 2, gauss->ButRealtime.height() / 2);
        QTest::mouseMove(&gauss->ButRealtime, over);
        QHelpEvent help(QEvent::ToolTip, over, gauss->ButRealtime.mapToGlobal(over));
        QApplication::sendEvent(&gauss->ButRealtime, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Realtime preview"));
        QToolTip::hideText();
        QVERIFY(!gauss->ButCompare.isVisible());
        Press(gauss->ButPreview);
        QVERIFY(gauss->ButCompare.isVisible());
        // The glyph sits left of the caption.
        const QImage compare = test::TProgramFixture::Grab(gauss->ButCompare);
        int32_t dark = 0;
        for (int32_t y = 4; y < compare.height() - 4; ++y)
            for (int32_t x = 4; x < 24 && x < compare.width(); ++x)
                if (qGray(compare.pixel(x, y)) < qGray(compare.pixel(compare.width() - 5, y)) - 60) ++dark;
        QVERIFY2(dark > 10, "Compare shows no glyph");
        Press(gauss->ButCa);
    }

    // The dialog sees the keys before its controls, also while one of its
    // lists is dropped: Filters › Denoise, its kernel list dropped, Esc
    // cancels the dialog and gives the image back as it was.
    void EscWithTheDialogsListDroppedCancelsIt()
    {
        TLiveJourney journey;
        test::TProgramFixture& program = journey.program;
        TAstroDocument* document = OpenStarField(program);
        QVERIFY(document != nullptr);
        const QByteArray original = Pixels(*document->Image);
        QVERIFY(program.ClickMenu("Denoise1"));
        TFormDenoise* denoise = vcl::FindForm<TFormDenoise>();
        QVERIFY(denoise != nullptr && denoise->isVisible());
        Press(denoise->ButPreview);
        QVERIFY(Pixels(*document->Image) != original);

        QTest::mouseClick(&denoise->CBKernel, Qt::LeftButton);
        QWidget* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = QApplication::activePopupWidget()) != nullptr, 5000);
        QCOMPARE(list->parentWidget(), &denoise->CBKernel);
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(vcl::FindForm<TFormDenoise>() == nullptr, 5000);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(Pixels(*document->Image) == original);
    }
};

} // namespace live_dialog_journeys

using live_dialog_journeys::TestLiveDialogJourneys;
ORVETICA_GUI_TEST_MAIN(TestLiveDialogJourneys)
#include "tst_LiveDialogJourneys.moc"
