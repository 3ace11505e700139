/*
 * Lets the user complete one 80-column observation line and hands the fields back through getters.
 * Callers fill it with the setters before showing it, and FormShow then brings in the last used
 * object name, normalises it and matches the magnitude edits to their check box. The name is
 * shared with the rest of the program through LastFoundMinorPlanet, which is updated as the text
 * changes. The installer for both report dialogs is at the end.
 */
#include "astrometry/fMPC80.h"

#include "app/HelpTopics.h"
#include "astrometry/MpcDesignation.h"
#include "astrometry/ReportDialogEdits.h"
#include "astrometry/fMPCAdes.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <QFocusEvent>

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kMpc80HelpTopic = 713;

QString TrText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace

TFormMPC80::TFormMPC80(QWidget* parent) : TForm(parent)
{
    setWindowTitle("MPC  80-COL");
    setFixedSize(420, 300);
    GroupDate.setTitle(TrText("&Date and Time  [ UT ] "));
    GroupDate.setGeometry(8, 8, 404, 60);
    TNumEdit* date[] = {&EdYear, &EdMonth, &EdDay, &EdH, &EdM, &EdS};
    // Each row is minimum, maximum and start value, in the order of the edits above. The seconds
    // are whole numbers here, up to 59.
    const double limits[][3] = {{0, 4000, 2000}, {1, 12, 1}, {1, 31, 1}, {0, 23, 0}, {0, 59, 0}, {0, 59, 0}};
    for (int32_t i = 0; i < 6; ++i) {
        SetupDialogNumber(*date[i], limits[i][0], limits[i][1], limits[i][2], 0);
        date[i]->setGeometry(8 + i * 64, 24, i == 0 ? 62 : 56, 24);
    }
    GroupObject.setTitle(TrText("&Object, Mag"));
    GroupObject.setGeometry(8, 74, 404, 60);
    EdName.setGeometry(8, 24, 140, 24);
    EdName.setMaxLength(14);
    EdMCode.setGeometry(154, 24, 36, 24);
    EdMCode.setMaxLength(2);
    EdMCode.SetText("C");
    CBMag.SetText(TrText("Mag"));
    CBMag.setGeometry(198, 26, 60, 20);
    CBMag.SetChecked(true);
    SetupDialogNumber(EdMag, -40, 40, 20, 1);
    EdMag.setGeometry(260, 24, 80, 24);
    EdBand.setGeometry(346, 24, 40, 24);
    EdBand.setMaxLength(1);
    EdBand.SetText("V");
    GroupRa.setTitle("R.A.");
    GroupRa.setGeometry(8, 140, 200, 90);
    // The maximum stays just below 360 degrees, because a full turn is the same right ascension as
    // 0.
    SetupDialogNumber(EdRa, 0, 359.999995, 270, 1);
    EdRa.setGeometry(8, 24, 184, 24);
    EdRaSex.setGeometry(8, 54, 184, 24);
    EdRaSex.setMaxLength(12);
    GroupDec.setTitle("DEC.");
    GroupDec.setGeometry(212, 140, 200, 90);
    SetupDialogNumber(EdDec, -90, 90, 45, 1);
    EdDec.setGeometry(8, 24, 184, 24);
    EdDecSex.setGeometry(8, 54, 184, 24);
    EdDecSex.setMaxLength(12);
    // These texts match the start values in degrees: 270 / 15 is 18 hours, and the declination is
    // 45. They are set before the edits are bound together below.
    EdRaSex.SetText("18 00 00.000");
    EdDecSex.SetText("+45 00 00.00");
    ButOK.SetText("OK");
    ButOK.setGeometry(150, 260, 80, 28);
    ButOK.ModalResult = vcl::mrOk;
    ButOK.SetDefault(true);
    ButCa.SetText(TrText("Cancel"));
    ButCa.setGeometry(240, 260, 80, 28);
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    ButHelp.SetText(TrText("Help"));
    ButHelp.setGeometry(330, 260, 80, 28);
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kMpc80HelpTopic); };

    EdName.OnChange = [this](vcl::TComponent*) { LastFoundMinorPlanet() = EdName.Text().toStdString(); };
    // Normalising waits until editing is finished, so a half-typed designation is not rewritten
    // under the cursor.
    connect(&EdName, &QLineEdit::editingFinished, this, [this] { EdNameExit(); });
    BindCoordinateEdits(EdRa, EdRaSex, EdDec, EdDecSex);
    CBMag.OnClick = [this](vcl::TComponent*) { CBMagClick(); };
}

void TFormMPC80::FormShow()
{
    EdName.SetText(QString::fromStdString(LastFoundMinorPlanet()));
    EdNameExit();
    CBMagClick();
}

void TFormMPC80::EdNameExit()
{
    const std::string normal = NormalizeDesignation(EdName.Text().toStdString());
    // The text is replaced only if normalising changed it, which avoids a needless change of the
    // edit.
    if (normal != EdName.Text().toStdString()) EdName.SetText(QString::fromStdString(normal));
}

void TFormMPC80::CBMagClick()
{
    EdBand.SetEnabled(CBMag.Checked());
    EdMag.SetEnabled(CBMag.Checked());
}

void TFormMPC80::SetRaDec(double ra, double dec)
{
    EdRa.SetValue(ra);
    EdDec.SetValue(dec);
}

void TFormMPC80::SetDate(double date)
{
    // The date goes through a Julian date to be split into fields, and Date puts the fields
    // together again. Only whole seconds survive the trip.
    const TMpcDateFields f = SplitMpcDate(DateTimeToJulian(date));
    EdYear.SetValue(f.Year);
    EdMonth.SetValue(f.Month);
    EdDay.SetValue(f.Day);
    EdH.SetValue(f.Hour);
    EdM.SetValue(f.Minute);
    EdS.SetValue(f.Second);
}

void TFormMPC80::SetMagnitude(bool hasMagnitude, double magnitude)
{
    CBMag.SetChecked(hasMagnitude);
    // Without a magnitude the edit keeps its former number and is merely disabled, so callers
    // should ask MagnitudeChecked before using Magnitude.
    if (hasMagnitude) EdMag.SetValue(magnitude);
    CBMagClick();
}

void TFormMPC80::SetDocument(TAstroDocument* document, bool combined)
{
    // The note is adapted once per change of document. Further calls with the same one return
    // here, keeping what the user typed and ignoring the combined argument. The pointer is only
    // compared, never dereferenced.
    if (document == lastDocument_) return;
    lastDocument_ = document;
    EdMCode.SetText(QString::fromStdString(AdaptMpcNote(EdMCode.Text().toStdString(), combined)));
}

double TFormMPC80::Ra() const
{
    return EditNumber(EdRa);
}

double TFormMPC80::Dec() const
{
    return EditNumber(EdDec);
}

double TFormMPC80::Magnitude() const
{
    return EditNumber(EdMag);
}

double TFormMPC80::Date() const
{
    const TMpcDateFields f{EditWhole(EdYear), EditWhole(EdMonth), EditWhole(EdDay),
                           EditWhole(EdH),    EditWhole(EdM),     EditWhole(EdS)};
    return MpcDateTime(f);
}

} // namespace ov

namespace ov {

void InstallReportDialogs()
{
    InstallDialogFactory<IFormMPC80, TFormMPC80>();
    InstallDialogFactory<IFormMPCAdes, TFormMPCAdes>();
}

} // namespace ov
