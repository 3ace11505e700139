/*
 * Resolves a typed name or coordinate pair at a chosen moment and leaves the position for callers
 * to read after OK. Edits of the text, the date fields and the UT/LT list lead to
 * TFormGoto::FindObject, which hands the text, the Julian date and the loaded orbits to the free
 * FindObject and copies the answer into the result fields, the labels and the enabled state of OK.
 * One form in a static slot serves the callers, so its text, date and results carry over between
 * showings. PreprocImageName is shared state: it must be set before the dialog opens, since
 * FormShow and UpdateImageButtons read it then.
 */
#include "atlas/fGoto.h"
#include "documents/view/ChildDialogs.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "atlas/FindObject.h"
#include "atlas/IFormOptions.h"
#include "atlas/QtKeySink.h"
#include "atlas/TMinorPlanets.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/Look.h"
#include "ui/OptionsTexts.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/Cursors.h"
#include "vcl/FormRegistry.h"
#include "vcl/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace ov {

namespace {

constexpr int32_t kGotoHelpTopic = 714;

QString GotoText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

QPointer<TFormGoto>& GotoSlot()
{
    // A QPointer becomes null by itself when the form is destroyed, so ShowGotoDialog then makes a
    // new one instead of using a dangling pointer.
    static QPointer<TFormGoto> form;
    return form;
}

// The captions of the on-screen keys, row by row; "" is the blank key.
constexpr const char* kKeyRows[4][11] = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "+"},
    {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"},
    {"L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V"},
    {"W", "X", "Y", "Z", "-", "/", ".", "<", "", nullptr, nullptr},
};

// Digits, signs and the point: after a lone N, M, I or U a blank goes first.
bool IsNumberKey(std::string_view caption)
{
    // The size test comes first because the blank key has an empty caption, and reading caption[0]
    // of it would be out of range. "/" and "<" are single characters too but do not count as
    // number keys.
    return caption.size() == 1 && ((caption[0] >= '0' && caption[0] <= '9') || caption[0] == '+' ||
                                   caption[0] == '-' || caption[0] == '.');
}

// The room the step arrows of a number edit and the arrow of a list take
// beside their text.
constexpr int32_t kGotoEditArrows = 34;
constexpr int32_t kGotoComboArrow = 24;

// Text on two lines, broken at the blank nearest its middle, when it is
// wider than Width on one.
QString TwoLinesToFit(const QFontMetrics& metrics, const QString& text, int32_t width)
{
    if (metrics.horizontalAdvance(text) <= width) return text;
    qsizetype best = -1;
    // The strict "<" keeps the earlier of two equally near blanks. In "Get from image" (14
    // characters, middle 7) the blanks stand at 3 and 8, at distances 4 and 1, so the line breaks
    // at 8 into "Get from" and "image".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    // A single word has no place to break and stays on one line, even when it is wider than the
    // width asked for.
    if (best < 0) return text;
    QString broken = text;
    broken[best] = u'\n';
    return broken;
}

// A document that exists as a regular file, opened for its header alone.
TAstroDocument* OpenImageFile(const std::string& name)
{
    // With an error_code a missing or unreadable path simply counts as no regular file; the
    // overload without it would throw out of the button's handler. ButMPTimeClick, the caller, has
    // to close the document that comes back.
    std::error_code error;
    if (OVMasterImage == nullptr || !std::filesystem::is_regular_file(name, error)) return nullptr;
    return OVMasterImage->OpenFile(name, 0, false);
}

} // namespace

// Only places the controls and connects their handlers. The lists, the date and the calendar's
// frame follow in FormCreate, which needs the geometry set here.
TFormGoto::TFormGoto(QWidget* parent) : TForm(parent)
{
    setWindowTitle(GotoText("Find"));
    setFixedSize(520, 456);

    LabSearch.SetText(GotoText("Object or RA,DEC"));
    LabSearch.setGeometry(8, 6, 320, 18);
    CBFind.setGeometry(8, 24, 324, 26);
    CBFind.setInsertPolicy(QComboBox::NoInsert);
    // No completion: a key of the on-screen keyboard after "M" must see "M".
    CBFind.setCompleter(nullptr);
    // A key event can arrive at the box or at its inner edit, so both go through the filter;
    // CBFindKey uses the watched object to decide where the replaced key is sent.
    CBFind.installEventFilter(this);
    CBFind.lineEdit()->installEventFilter(this);
    LabSearch.installEventFilter(this);
    ButOK.SetText("OK");
    ButOK.setGeometry(340, 24, 82, 28);
    ButOK.SetDefault(true);
    ButCa.SetText(GotoText("Cancel"));
    ButCa.setGeometry(430, 24, 82, 28);
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    ButHe.SetText(GotoText("Help"));
    ButHe.setGeometry(430, 58, 82, 28);

    GBObject.SetText(GotoText("RA, DEC"));
    GBObject.setGeometry(8, 58, 414, 236);
    LabKind.SetText(GotoText("Coordinates"));
    LabKind.setGeometry(10, 20, 394, 18);
    LabKindExtra.SetText(GotoText("Optional long name"));
    LabKindExtra.setGeometry(10, 38, 394, 18);
    LabKindExtra.setVisible(false);
    vcl::TLabel* results[2][3] = {{&LabRa1, &LabRa2, &LabRa3}, {&LabDe1, &LabDe2, &LabDe3}};
    // Labels 128 wide at steps of 132 leave a gap of 4: the columns start at 10, 142 and 274, and
    // the RA and Dec rows lie at 60 and 80.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
            results[row][column]->setGeometry(10 + column * 132, 60 + row * 20, 128, 18);
    MakeKeyboard();

    GBDate.SetText(GotoText("Date and time"));
    GBDate.setGeometry(8, 298, 414, 88);
    // The date row is as wide as its texts need in the dialog's font.
    const QFontMetrics metrics(GBDate.font());
    const auto widthFor = [&metrics](const char* text, int32_t extra) {
        return metrics.horizontalAdvance(QString::fromLatin1(text)) + extra;
    };
    TNumEdit* edits[] = {&EdY, &EdM, &EdD, &EDhh, &EDmm, &EDss};
    int32_t left = 8;
    for (int32_t i = 0; i < 6; ++i) {
        // The fixed minimum wins with a small font, the measured text with a large one: if "00" is
        // 20 pixels wide, 20 + 34 = 54 beats 46. The wider gap of 6 after the third field sets the
        // date apart from the time.
        const int32_t width = std::max(i == 0 ? 64 : 46, widthFor(i == 0 ? "0000" : "00", kGotoEditArrows));
        edits[i]->setGeometry(left, 22, width, 26);
        left += width + (i == 2 ? 6 : 2);
    }
    dateEdits_.Setup();
    ButCalendar.SetText("...");
    const int32_t calendarWidth = std::max(30, widthFor("...", 12));
    left += 2;
    ButCalendar.setGeometry(left, 22, calendarWidth, 26);
    left += calendarWidth + 2;
    CbUT.AddItem(" UT");
    CbUT.AddItem(" LT");
    CbUT.setGeometry(left, 22, std::max(44, widthFor(" UT ", kGotoComboArrow)), 26);
    ButMPTime.SetText(GotoText("Get from image"));
    ButMPTime.setGeometry(8, 54, 322, 26);
    ButCoordImage.SetText(TwoLinesToFit(metrics, GotoText("Get from image"), 82 - 8));
    ButCoordImage.setGeometry(430, 120, 82, 44);
    ButOpenMPC.SetText(TwoLinesToFit(metrics, GotoText("Open MPCORB"), 82 - 8));
    ButOpenMPC.setGeometry(430, 170, 82, 44);

    GBObs.SetText(GotoText("Observatory"));
    GBObs.setGeometry(8, 390, 414, 58);
    LabName.setGeometry(10, 18, 280, 18);
    LabLon.setGeometry(10, 36, 280, 18);
    ButSetupObs.SetText(GotoText("Setup"));
    ButSetupObs.setGeometry(296, 20, 54, 28);
    ButOpenObs.SetText(GotoText("Open"));
    ButOpenObs.setGeometry(354, 20, 54, 28);

    // Stays hidden until ButCalendarClick shows it on top of the object and date groups.
    GBCalendar.setVisible(false);
    Calendar.setGeometry(8, 20, 398, 250);
    ButCalOK.SetText("OK");
    ButCalOK.setGeometry(236, 278, 82, 28);
    ButCalCancel.SetText(GotoText("Cancel"));
    ButCalCancel.setGeometry(324, 278, 82, 28);

    CBFind.OnChange = [this](vcl::TComponent*) { FindObject(); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButHe.OnClick = [](vcl::TComponent*) { ShowHelpContext(kGotoHelpTopic); };
    ButDelete.OnClick = [this](vcl::TComponent*) { ButDeleteClick(); };
    for (TNumEdit* edit : dateEdits_.Edits())
        edit->OnChange = [this, edit](vcl::TComponent*) {
            // Code also writes these fields, six at a time in SetJulianDate. Without the focus
            // test, a change event from one of them could start a lookup at a half-written date;
            // the code that writes them searches once, when all are in place.
            if (edit->hasFocus()) FindObject();
        };
    dateEdits_.OnStep = [this] { FindObject(); };
    CbUT.OnChange = [this](vcl::TComponent*) {
        // FormCreate selects the first entry before it fills the date fields, so a lookup at that
        // moment would work with a date not yet set.
        if (isVisible()) FindObject();
    };
    ButMPTime.OnClick = [this](vcl::TComponent*) { ButMPTimeClick(); };
    ButCalendar.OnClick = [this](vcl::TComponent*) { ButCalendarClick(); };
    ButCoordImage.OnClick = [this](vcl::TComponent*) { ButCoordImageClick(); };
    ButOpenMPC.OnClick = [this](vcl::TComponent*) { ButOpenMPCClick(); };
    ButSetupObs.OnClick = [this](vcl::TComponent*) { ButSetupObsClick(); };
    ButOpenObs.OnClick = [this](vcl::TComponent*) { ButOpenObsClick(); };
    ButCalOK.OnClick = [this](vcl::TComponent*) { ButCalOKClick(); };
    ButCalCancel.OnClick = [this](vcl::TComponent*) { GBCalendar.setVisible(false); };
}

TFormGoto::~TFormGoto()
{
    // Controls destroyed later would still pass their last events through
    // the filter, which looks at controls already gone.
    CBFind.removeEventFilter(this);
    if (QLineEdit* edit = CBFind.lineEdit()) edit->removeEventFilter(this);
    LabSearch.removeEventFilter(this);
}

void TFormGoto::MakeKeyboard()
{
    // The null entries end the last row after nine keys, which leaves its last two columns free
    // for "<<".
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 11 && kKeyRows[row][column] != nullptr; ++column) {
            const std::string_view caption = kKeyRows[row][column];
            auto* key = new vcl::TButton(&GBObject);
            key->SetText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
            key->setFlat(true);
            // The keys type into the text box, which keeps the focus.
            key->setFocusPolicy(Qt::NoFocus);
            key->Tag = IsNumberKey(caption) ? 1 : 0;
            key->setGeometry(10 + column * 36, 106 + row * 30, 34, 28);
            // The pointer is captured by value because the loop variable is gone when a click
            // arrives. The same handler serves the whole keyboard and tells the keys apart by
            // caption and Tag.
            key->OnClick = [this, key](vcl::TComponent*) { ButsKeyboardClick(*key); };
            KeyboardButtons.push_back(key);
        }
    ButDelete.SetText("<<");
    ButDelete.setFlat(true);
    ButDelete.setFocusPolicy(Qt::NoFocus);
    // Column 9 starts at 10 + 9 * 36 = 334, row 3 at 106 + 3 * 30 = 196, and the width of 70
    // covers two columns (36 + 34).
    ButDelete.setGeometry(10 + 9 * 36, 196, 70, 28);
}

void TFormGoto::FormCreate()
{
    QKLang1.TranslateOwner();
    CbUT.SetItemIndex(0);
    LoadFindList();
    // The calendar lies over the object group down to the date group's bottom.
    GBCalendar.setGeometry(GBObject.x(), GBObject.y(), GBObject.width(),
                           GBDate.y() + GBDate.height() - GBObject.y());
    LastMinorPlanetIndex() = -1;
    // The UT/LT choice and this offset must both be set before SetJulianDate, which converts with
    // them.
    LocalOffset = LocalUTCOffset();
    SetJulianDate(NowUTCJulian());
    PrepareLook();
}

void TFormGoto::LoadFindList()
{
    const TAtlasOptions& atlas = GlobalOptions.Atlas;
    CBFind.ClearItems();
    // Empty texts are added as well, so the box holds four items; ButOKClick reads four back.
    // Selecting item 0 puts LastFind1 into the text box.
    for (const std::string* text : {&atlas.LastFind1, &atlas.LastFind2, &atlas.LastFind3, &atlas.LastFind4})
        CBFind.AddItem(QString::fromStdString(*text));
    CBFind.SetItemIndex(0);
}

void TFormGoto::FormShow()
{
    CBFind.setFocus();
    // The text may be left from an earlier showing, while the date, the orbits or the site have
    // changed since, so it is resolved anew before OK can be pressed.
    FindObject();
    ShowObservatory();
    UpdateImageButtons();
    // Both flags tell the caller what happened during this showing alone, so they are reset here
    // and not when the dialog closes, after which they are still read.
    OrbitsLoaded = false;
    ObservatoryChanged = false;
    if (GlobalMinorPlanets.IsEmpty()) {
        ButOpenMPC.setVisible(true);
        ButOpenMPC.SetEnabled(true);
    } else {
        // Loaded orbits are offered again only when their files have changed.
        const bool changed = TMinorPlanets::OrbitFilesSize(GlobalOptions.Atlas.MPCOrbDir) !=
                             GlobalMinorPlanets.OrbitFilesSizeAtLoad;
        ButOpenMPC.setVisible(changed);
        ButOpenMPC.SetEnabled(changed);
    }
    if (!PreprocImageName().empty()) {
        ButMPTime.SetText(GotoText("Get from image") + " - " + GotoText("Preprocessing"));
        // The longer caption gets the group's full width, 414 - 16 = 398, and so runs on below the
        // calendar button and the UT/LT list; the short one ends flush with the seconds field.
        ButMPTime.setGeometry(8, 54, GBDate.width() - 16, 26);
    } else {
        ButMPTime.SetText(GotoText("Get from image"));
        ButMPTime.setGeometry(8, 54, EDss.x() + EDss.width() - 8, 26);
    }
    SetCalendarColors(Calendar);
}

void TFormGoto::FormClose(vcl::TCloseAction&)
{
    // A name left here would make a later showing from another window take its time from the wrong
    // image.
    PreprocImageName().clear();
}

bool TFormGoto::IsLocalTime() const
{
    return CbUT.ItemIndex() == 1;
}

double TFormGoto::GetJulianDate() const
{
    // The offset counts only in " LT". With LocalOffset = 2/24, a field time of 22:00 is 20:00 UT;
    // SetJulianDate goes the other way with the same offset. Switching the list leaves the digits
    // alone and changes the moment they stand for.
    return JulianFromDateFields(dateEdits_.Read(), IsLocalTime() ? LocalOffset : 0.0);
}

void TFormGoto::SetJulianDate(double jd)
{
    dateEdits_.Write(DateFieldsFromJulian(jd, IsLocalTime() ? LocalOffset : 0.0));
}

void TFormGoto::FindObject()
{
    // The "ov::" is needed: inside the class the plain name finds this method, not the free
    // function. The results are overwritten even when nothing is found, so no index of an earlier
    // object stays behind.
    const TFindResult r = ov::FindObject(CBFind.Text().toStdString(), GetJulianDate(), GlobalMinorPlanets);
    ResultRA = r.RA;
    ResultDec = r.Dec;
    DeepSkyIndex = r.DeepSkyIndex;
    MinorPlanetIndex = r.MinorPlanetIndex;
    VariableStarIndex = r.VariableStarIndex;
    SolarSystemFound = r.SolarSystemFound;
    PlutoFound = r.PlutoFound;
    CoordinatesTyped = r.CoordinatesTyped;
    RememberMinorPlanet(r);
    LabKindExtra.setVisible(!r.LongName.empty());
    LabKindExtra.SetText(QString::fromStdString(r.LongName));
    const std::array<std::string, 6> texts = FindResultTexts(r);
    // Texts 0 to 2 go to the RA row and 3 to 5 to the Dec row. The loop runs over the texts, so
    // this array needs an entry for each of the six.
    vcl::TLabel* labels[] = {&LabRa1, &LabRa2, &LabRa3, &LabDe1, &LabDe2, &LabDe3};
    for (size_t i = 0; i < texts.size(); ++i)
        labels[i]->SetText(QString::fromStdString(texts[i]));
    // This state also governs the Enter key, which CBFindKey turns into a click only while OK is
    // enabled.
    ButOK.SetEnabled(r.Found);
    LabKind.SetText(QString::fromStdString(r.Kind));
}

void TFormGoto::ShowObservatory()
{
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    LabName.SetText(site.Origin.empty() ? GotoText("Name") + " ?" : QString::fromStdString(site.Origin));
    // The stored longitude and latitude are shown only when UseCoordinatesParallax is on;
    // otherwise zeros appear, whatever the site holds.
    LabLon.SetText(
        site.UseCoordinatesParallax
            ? QString::fromStdString(FormatSignedFloat(site.Lon, 5) + "   " + FormatSignedFloat(site.Lat, 5))
            : QStringLiteral("+000.00000   +00.00000"));
}

void TFormGoto::UpdateImageButtons()
{
    // A preprocessing image replaces the active document as the source of the time. It is not
    // opened here to look for one; ButMPTimeClick leaves the fields alone if there is none.
    if (!PreprocImageName().empty()) {
        ButMPTime.SetEnabled(true);
        ButCoordImage.SetEnabled(false);
        return;
    }
    const TAstroDocument* document = ActiveDocument();
    // The values are read only to learn whether they exist and are then dropped. A right ascension
    // below zero counts as missing, hence the start value of -1.
    double jd = 0.0, ra = -1.0, dec = -1.0;
    ButMPTime.SetEnabled(document != nullptr && document->GetObservationTime(jd));
    ButCoordImage.SetEnabled(document != nullptr && document->GetTargetCoordinates(ra, dec) && ra >= 0.0);
}

void TFormGoto::ButOKClick()
{
    std::vector<std::string> list;
    for (int32_t i = 0; i < CBFind.ItemCount(); ++i)
        list.push_back(CBFind.Item(i).toStdString());
    // Copied first because LoadFindList empties the box and selects its first item; the text is
    // put back after that.
    const std::string text = CBFind.Text().toStdString();
    // The assignments below read list[0] to list[3], so four entries must be there; LoadFindList
    // supplied them.
    PushRecentText(list, text, 4);
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    atlas.LastFind1 = list[0];
    atlas.LastFind2 = list[1];
    atlas.LastFind3 = list[2];
    atlas.LastFind4 = list[3];
    LoadFindList();
    CBFind.SetText(QString::fromStdString(text));
    SetModalResult(vcl::mrOk);
}

void TFormGoto::ButsKeyboardClick(vcl::TButton& key)
{
    if (!isActiveWindow()) return;
    // The on-screen keys never take the focus, so it may still be in a date field or on a button.
    // From the places tested here it moves to the text box; if it is elsewhere, the next check
    // drops the click, since the key would be typed into the wrong control.
    const QWidget* focused = QApplication::focusWidget();
    if (dateEdits_.Holds(focused) || focused == &ButMPTime || focused == &ButOpenMPC || focused == &ButHe)
        CBFind.setFocus();
    if (!CBFind.hasFocus() && !CBFind.lineEdit()->hasFocus()) return;
    const std::string caption = key.Text().toStdString();
    const std::string text = CBFind.Text().toStdString();
    // With "M" in the box, the key "3" sends a blank first and yields "M 3"; after "NG" or "M 3"
    // none is added. The text is read before anything is sent, so the blank cannot affect the
    // test.
    if (key.Tag == 1 && (text == "N" || text == "M" || text == "I" || text == "U"))
        SendKeyTextToFocus("SPACE");
    SendKeyTextToFocus(caption == "<" ? "BACKSPACE" : caption.empty() ? "SPACE" : caption);
}

void TFormGoto::ButDeleteClick()
{
    CBFind.SetText(QString());
    // Switches OK off whether or not setting the text raises the change event that would look it
    // up.
    ButOK.SetEnabled(false);
}

void TFormGoto::ButMPTimeClick()
{
    TAstroDocument* document = ActiveDocument();
    TAstroDocument* temporary = nullptr;
    const std::string& name = PreprocImageName();
    if (!name.empty()) {
        // A name with "#" means an image that is open already; anything else is a file opened just
        // for its time. If neither is found, the document is null and the active one is not used
        // in its place.
        if (name.starts_with("#")) {
            document = OVMasterImages != nullptr ? OVMasterImages->FindByDisplayName(name) : nullptr;
        } else {
            temporary = OpenImageFile(name);
            document = temporary;
        }
    }
    double jd = 0.0;
    if (document != nullptr && document->GetObservationTime(jd)) {
        SetJulianDate(jd);
        FindObject();
    }
    // Only a document opened here is closed; an image found by name stays open. Pending messages
    // are handled while the temporary document still exists.
    if (temporary != nullptr) {
        vcl::ProcessMessages();
        temporary->Close();
    }
}

void TFormGoto::ButCoordImageClick()
{
    const TAstroDocument* document = ActiveDocument();
    double ra = -1.0, dec = -1.0;
    if (document == nullptr || !document->GetTargetCoordinates(ra, dec)) return;
    // The coordinates go in as text and through the normal lookup, so the results, labels and OK
    // are set just as for typed coordinates.
    CBFind.SetText(QString::fromStdString(RAToTextS1(ra) + " " + DecToTextS0(dec)));
    FindObject();
}

void TFormGoto::ButOpenMPCClick()
{
    bool loaded = false;
    {
        // The inner block ends the hourglass before the error box can appear. After a failed load
        // the button stays enabled for another try and OrbitsLoaded stays false.
        vcl::THourglass hourglass;
        loaded = GlobalMinorPlanets.LoadFromFolder(GlobalOptions.Atlas.MPCOrbDir);
    }
    if (!loaded) {
        vcl::ShowErrorBox(Translate("Catalog"),
                          "MPCORB.dat - " + Translate("Not found") + ". " + GlobalOptions.Atlas.MPCOrbDir);
        return;
    }
    UpdateImageButtons();
    FindObject();
    ButOpenMPC.SetEnabled(false);
    OrbitsLoaded = true;
}

void TFormGoto::ButSetupObsClick()
{
    vcl::FindForm<IFormOptions>()->ShowObservatoryPage();
    ObservatoryChanged = true;
    ShowObservatory();
    FindObject();
}

void TFormGoto::ButOpenObsClick()
{
    if (vcl::FindForm<IFormOptions>()->LoadObservatoryFile(GlobalOptions.Observatory, false))
        ObservatoryChanged = true;
    ShowObservatory();
    FindObject();
}

void TFormGoto::ButCalendarClick()
{
    const TDateFields f = dateEdits_.Read();
    const QDate date(f.Year, f.Month, f.Day);
    // Fields that form no real date, such as 30 February, leave the calendar's earlier selection
    // in place.
    if (date.isValid()) Calendar.setSelectedDate(date);
    GBCalendar.setVisible(true);
    GBCalendar.raise();
}

void TFormGoto::ButCalOKClick()
{
    const QDate date = Calendar.selectedDate();
    // Only the day changes; the time fields keep their values. The lookup waits until year, month
    // and day are all written.
    EdY.SetValue(date.year());
    EdM.SetValue(date.month());
    EdD.SetValue(date.day());
    GBCalendar.setVisible(false);
    FindObject();
}

bool TFormGoto::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == &CBFind || watched == CBFind.lineEdit()) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return CBFindKey(watched, static_cast<QKeyEvent&>(*event));
    if (watched == &LabSearch && event->type() == QEvent::MouseButtonPress) LabSearchMouseDown();
    return TForm::eventFilter(watched, event);
}

bool TFormGoto::CBFindKey(QObject* watched, QKeyEvent& key)
{
    // The replaced key sent below comes back through this filter. A blank would match the test
    // again and be replaced without end, so it is let through while the flag is set.
    if (forwardingKey_) return false;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Enter acts on release; its press is swallowed, so the default button cannot answer it as
    // well and press OK twice.
    if (key.type() == QEvent::KeyRelease) {
        if (enter && ButOK.isEnabled()) ButOK.Click();
        return enter;
    }
    if (enter) return true;
    const QString text = key.text();
    // Returning false lets the edit handle the key itself: digits, capitals, arrows and the like
    // pass unchanged. "m" is replaced by "M" and "*" by a blank, and the original event is then
    // swallowed.
    if (text.size() != 1 || !(text[0] == u'*' || text[0] == u' ' || (text[0] >= u'a' && text[0] <= u'z')))
        return false;
    // The text box holds upper case, and "*" stands for a blank. Blanks go
    // straight to the edit: the drop-down box would take them for itself.
    const QChar typed = text[0] == u'*' ? QChar(u' ') : text[0].toUpper();
    QKeyEvent replaced(QEvent::KeyPress, typed == u' ' ? int(Qt::Key_Space) : int(typed.unicode()),
                       key.modifiers(), QString(typed));
    forwardingKey_ = true;
    QApplication::sendEvent(watched == &CBFind ? static_cast<QObject*>(CBFind.lineEdit()) : watched,
                            &replaced);
    forwardingKey_ = false;
    return true;
}

void TFormGoto::LabSearchMouseDown()
{
    const Qt::KeyboardModifiers held = QApplication::keyboardModifiers();
    // Needs Shift and Ctrl together. The click then recalculates the loaded orbits and puts the
    // rounded time this took into the window title.
    if (!held.testFlag(Qt::ShiftModifier) || !held.testFlag(Qt::ControlModifier)) return;
    const double start = platform::MsClock();
    GlobalMinorPlanets.CalculateAll();
    setWindowTitle(QString::number(std::lround(platform::MsClock() - start)));
}

TFormGoto* FormGoto()
{
    return GotoSlot().data();
}

vcl::TModalResult ShowGotoDialog(QWidget* owner, double jd, double localOffset)
{
    if (!GotoSlot()) GotoSlot() = vcl::CreateForm<TFormGoto>(nullptr);
    TFormGoto* form = GotoSlot().data();
    form->CenterOnForm(owner);
    if (jd != 0.0) {
        // The offset goes first because SetJulianDate converts with it when the list stands at "
        // LT".
        form->LocalOffset = localOffset;
        form->SetJulianDate(jd);
    }
    return form->ShowModal();
}

void InstallChildGoto()
{
    ChildDialogs().AskGoto = [](QWidget* owner, double& ra, double& dec) {
        // When the dialog is not closed with OK, ra and dec keep the caller's values. The zero
        // date keeps the one the dialog already shows.
        if (ShowGotoDialog(owner, 0.0, 0.0) != vcl::mrOk) return false;
        ra = FormGoto()->GetRA();
        dec = FormGoto()->GetDec();
        return true;
    };
}

std::string& PreprocImageName()
{
    static std::string name;
    return name;
}

} // namespace ov
