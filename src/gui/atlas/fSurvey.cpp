/*
 * Collects the centre, field, size, survey and format of a sky picture and starts its download.
 * The survey options fill the controls at creation, and the Download button writes them back
 * before it passes them on. Closing only hides the window, so its values last as long as the
 * object. FormCreate registers the window as the current survey form and the destructor withdraws
 * it. InstallSurveyWindow supplies the function that builds it around the main window's download
 * object.
 */
#include "atlas/fSurvey.h"

#include "atlas/SurveyQuery.h"
#include "base/options/TOVOptions.h"
#include "documents/view/IMainWindow.h"
#include "ui/Translate.h"
#include "vcl/FormRegistry.h"
#include "vcl/TMainWindowForm.h"

namespace ov {

namespace {

QString SurveyText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

constexpr double kSurveyDefaultWidth = 600.0;
constexpr double kSurveyDefaultHeight = 400.0;

} // namespace

TFormSurvey::TFormSurvey(TBinaryDownload& download, QWidget* parent) : TForm(parent), download_(download)
{
    setWindowTitle(SurveyText("Survey download"));
    setFixedSize(456, 268);
    GroupImage.SetText(SurveyText("Image"));
    GroupImage.setGeometry(8, 8, 440, 212);

    LabCoords.SetText(SurveyText("Center (RA-DEC or Object)"));
    LabCoords.setGeometry(12, 22, 250, 18);
    // Holds only until FormCreate, where LoadFromOptions replaces it with the last centre used.
    EdCoords.SetText("21 39 51.4 -22 28 25");
    EdCoords.setGeometry(12, 42, 250, 26);
    ButImage.SetText(SurveyText("Current image"));
    ButImage.setGeometry(272, 40, 156, 28);
    ButAtlas.SetText(SurveyText("Star atlas"));
    ButAtlas.setGeometry(272, 72, 156, 28);

    LabField.SetText(SurveyText("Horizontal field (arcminutes)"));
    LabField.setGeometry(12, 78, 250, 18);
    // The limits are set in the constructor so that they are in place before LoadFromOptions
    // brings in the stored numbers.
    EdField.MinValue = 1.0;
    EdField.MaxValue = 120.0;
    EdField.Increment = 1.0;
    EdField.setGeometry(12, 98, 90, 26);

    LabSize.SetText(SurveyText("Image size"));
    LabSize.setGeometry(12, 132, 120, 18);
    for (TNumEdit* edit : {&EdSizeX, &EdSizeY}) {
        edit->MinValue = 50.0;
        edit->MaxValue = 2048.0;
        edit->Increment = 1.0;
        edit->AlwaysInteger = true;
    }
    EdSizeX.ErrValue = kSurveyDefaultWidth;
    EdSizeY.ErrValue = kSurveyDefaultHeight;
    EdSizeX.setGeometry(12, 152, 80, 26);
    LabX.SetText("x");
    LabX.setGeometry(98, 156, 12, 18);
    EdSizeY.setGeometry(112, 152, 80, 26);

    LabSurvey.SetText(SurveyText("Survey"));
    LabSurvey.setGeometry(208, 132, 100, 18);
    CBSurvey.SetStyle(vcl::csDropDownList);
    // The names are string views, so the length is passed along instead of relying on a
    // terminating zero. They are added without SurveyText, unlike the formats below.
    for (std::string_view name : kSurveyNames)
        CBSurvey.AddItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    CBSurvey.setGeometry(208, 152, 100, 26);
    LabFormat.SetText(SurveyText("Format"));
    LabFormat.setGeometry(316, 132, 112, 18);
    CBFormat.SetStyle(vcl::csDropDownList);
    // The options keep the position in this list, 0 to 2, and not the text: a new order would
    // change the meaning of a saved format.
    for (const char* format : {"FITS, 16 bit", "FITS, 32 bit", "GIF, 8 bit"})
        CBFormat.AddItem(SurveyText(format));
    CBFormat.setGeometry(316, 152, 112, 26);

    ButDownload.SetText(SurveyText("Download"));
    ButDownload.setGeometry(8, 230, 100, 28);
    ButStop.SetText(SurveyText("Stop"));
    ButStop.setGeometry(116, 230, 100, 28);
    ButHelp.SetText(SurveyText("Help"));
    ButHelp.setGeometry(240, 230, 100, 28);
    ButClose.SetText(SurveyText("Close"));
    ButClose.setGeometry(348, 230, 100, 28);

    ButImage.OnClick = [this](vcl::TComponent*) { ButImageClick(); };
    ButDownload.OnClick = [this](vcl::TComponent*) { ButDownloadClick(); };
    ButClose.OnClick = [this](vcl::TComponent*) { Close(); };
}

TFormSurvey::~TFormSurvey()
{
    // Clears the registration only if it is still this window's, so that destroying an older form
    // cannot withdraw a newer one.
    if (FormSurvey() == this) SetFormSurvey(nullptr);
}

void TFormSurvey::FormCreate()
{
    ButStop.SetEnabled(false);
    LoadFromOptions();
    QKLang1.TranslateOwner();
    PrepareLook();
    // Registered last, when the controls already hold their values.
    SetFormSurvey(this);
}

void TFormSurvey::FormClose(vcl::TCloseAction& action)
{
    // The one window is kept with its values for the next use.
    action = vcl::caHide;
}

void TFormSurvey::Show()
{
    // The qualified call reaches the base version; a plain Show() would call this method again
    // without end. The two calls after it bring forward a window that is already open behind
    // others.
    vcl::TForm::Show();
    raise();
    activateWindow();
}

void TFormSurvey::LoadFromOptions()
{
    const TSurveyOptions& survey = GlobalOptions.Survey;
    EdCoords.SetText(QString::fromStdString(survey.LastCoords));
    EdField.SetValue(survey.Field);
    EdSizeX.SetValue(survey.SizeX);
    EdSizeY.SetValue(survey.SizeY);
    // A stored index need not fit the present list, hence the clamping setters for both boxes.
    CBSurvey.SetIndexClamped(survey.Index);
    CBFormat.SetIndexClamped(survey.Format);
}

// Run by the Download button but not on closing, so values changed without a download stay in the
// controls alone.
void TFormSurvey::SaveToOptions()
{
    TSurveyOptions& survey = GlobalOptions.Survey;
    survey.LastCoords = EdCoords.Text().toStdString();
    survey.Field = EdField.GetValue();
    survey.SizeX = EdSizeX.GetIntValue();
    survey.SizeY = EdSizeY.GetIntValue();
    survey.Index = CBSurvey.ItemIndex();
    survey.Format = CBFormat.ItemIndex();
}

void TFormSurvey::ButImageClick()
{
    std::string centre;
    // The centre is filled in by the call and used only when it returns true; otherwise the typed
    // text stays.
    if (SurveyCentreFromActiveImage(ButImage.Text().toStdString(), centre))
        EdCoords.SetText(QString::fromStdString(centre));
}

void TFormSurvey::ButDownloadClick()
{
    // Must come first: the download takes its values from the options, not from the controls, and
    // would otherwise request the previous ones. The survey's name goes separately, as the options
    // hold only its index.
    SaveToOptions();
    StartSurveyDownload(download_, GlobalOptions.Survey, CBSurvey.Text().toStdString());
}

void InstallSurveyWindow()
{
    // Stores a function and makes no window yet. The main window is looked up when the function
    // runs, so this may be called before one exists.
    FormSurveyMaker() = [] {
        // Owned by the main window, so it never outlives the download object.
        vcl::TMainWindowForm* main = vcl::FindForm<vcl::TMainWindowForm>();
        // A null main window gives a null cast as well, and then nothing is made. The new form's
        // pointer can be dropped, because FormCreate registers it.
        if (auto* window = dynamic_cast<IMainWindow*>(main))
            vcl::CreateForm<TFormSurvey>(window->BinaryDownload(), main);
    };
}

} // namespace ov
