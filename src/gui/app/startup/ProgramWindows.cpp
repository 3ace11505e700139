#include "app/startup/ProgramWindows.h"
#include "app/startup/ProgramParameters.h"

#include "app/commands/TOVMaster.h"
#include "app/dialogs/AskPromptsDialogs.h"
#include "app/dialogs/TAskManyf.h"
#include "app/dialogs/fHelp.h"
#include "app/dialogs/fPref.h"
#include "app/dialogs/fSelect.h"
#include "app/dialogs/fWait.h"
#include "app/filters/fAppMacro.h"
#include "app/filters/fFill.h"
#include "app/filters/fPrMacro.h"
#include "app/link/fLink.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/TDeviceBridge.h"
#include "app/startup/fSplash.h"
#include "astrometry/TFormStars.h"
#include "astrometry/fAstrom.h"
#include "astrometry/fBatchPhotometry.h"
#include "astrometry/fEditStar.h"
#include "astrometry/fFindCenter.h"
#include "astrometry/fFindStars.h"
#include "astrometry/fMPC80.h"
#include "astrometry/fPhotom.h"
#include "astrometry/fText.h"
#include "atlas/fAnnoFromChart.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fOptionsChart.h"
#include "atlas/fSurvey.h"
#include "devices/AscomChooserDialog.h"
#include "devices/DevicePollDelivery.h"
#include "devices/LongCallWindow.h"
#include "devices/TelescopeSimulator.h"
#include "devices/fGUITelSimu.h"
#include "devicewindows/TAskStr.h"
#include "devicewindows/fGUIAutofocus.h"
#include "devicewindows/fGUIAutoguide.h"
#include "devicewindows/fGUICenter.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISubFocus.h"
#include "devicewindows/fGUISubGuide.h"
#include "dialogs/LiveDialogFactories.h"
#include "dialogs/TAsk2f.h"
#include "dialogs/fAlign.h"
#include "dialogs/fBorder.h"
#include "dialogs/fCMYSynth.h"
#include "dialogs/fDeMacro.h"
#include "dialogs/fFlip.h"
#include "dialogs/fHistory.h"
#include "dialogs/fLRGB.h"
#include "dialogs/fNew.h"
#include "dialogs/fRecPol.h"
#include "dialogs/fResize.h"
#include "dialogs/fTrichro.h"
#include "dialogs/fUndo.h"
#include "documents/annotations/AnnotationCanvas.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/view/fSave.h"
#include "imagefiles/fJpeg.h"
#include "imaging/fDemosaic.h"
#include "preprocessing/fPreConfirm.h"
#include "preprocessing/fPreReport.h"
#include "preprocessing/fPreproc.h"
#include "script/fScript.h"
#include "tools/TAsk1f.h"
#include "tools/fAnnotate.h"
#include "tools/fBlink.h"
#include "tools/fBlink3.h"
#include "tools/fBlinkFull.h"
#include "tools/fEdPixel.h"
#include "tools/fEqualize.h"
#include "tools/fGCurve.h"
#include "tools/fGraph.h"
#include "tools/fGraph3d.h"
#include "tools/fHeader.h"
#include "tools/fHistoChild.h"
#include "tools/fMaskTools.h"
#include "tools/fPrint.h"
#include "tools/fRect.h"
#include "tools/fSelectMulti.h"
#include "tools/fStats.h"
#include "tools/fZoom.h"
#include "ui/MessagePump.h"
#include "ui/TDMFile.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"

#include <QApplication>

namespace ov {

TProgramWindows::TProgramWindows(const std::vector<std::string>& parameters)
{
    ProgramParameters() = parameters;
    InitializeCommands();
    SetMessagePump(vcl::ProcessMessages);
    InstallFormSelect();
    InstallFormAlign();
    InstallFormBorder();
    InstallFormCMYSynth();
    InstallFormFlip();
    InstallFormNew();
    InstallFormRecPol();
    InstallFormResample();
    InstallFormEqualize();
    InstallFormMask();
    InstallFormAnnotate();
    InstallFormEdPixel();
    InstallStatisticsWindow();
    InstallHistoryWindow();
    InstallStarsWindow();
    InstallZoomWindow();
    InstallHeaderWindow();
    InstallHistogramWindow();
    InstallGrowCurveWindow();
    InstallProfileWindow();
    InstallView3dWindow();
    InstallFormRect();
    InstallFormUndo();
    InstallFormDefMacro();
    InstallTelescopeSimulatorWindow();
    InstallAscomChooser();
    InstallLongCallWait();
    InstallDevicePollDelivery();
    InstallFormGUIMain();
    InstallDeviceBridge();
    InstallFormGUIAutoguide();
    InstallFormGUIAutofocus();
    InstallFormGUICenter();
    InstallFormGUISubFocus();
    InstallFormGUISubGuide();
    InstallLiveDialogs();
    InstallFormTric();
    InstallDemosaicDialog();
    InstallFormPrint();
    InstallBlinkWindow();
    InstallBlink3Window();
    InstallBlinkImageSelection();
    InstallBlinkFullWindow();
    InstallFormLRGB();
    InstallAnnotationTextCanvas();
    InstallAskPrompts();
    InstallScriptWindow();
    InstallFormFill();
    InstallFormAppMacro();
    InstallTextWindows();
    InstallReportDialogs();
    InstallPhotometryDialog();
    InstallFindStarsDialog();
    InstallAstrometryWindow();
    InstallBatchPhotometryWindow();
    InstallFormFindCenter();
    InstallFormPreConfirm();
    InstallChartWindow();
    InstallFormAnnoFromChart();
    InstallSurveyWindow();
    InstallChildGoto();
    InstallChildStarEditor();
    InstallFormPreproc();
    InstallFormPreReport();
    InstallHelpWindow();

    splash_ = vcl::CreateForm<TFormSplash>(parameters);
    splash_->Show();
    splash_->repaint();
    QApplication::processEvents();

    main_.reset(vcl::CreateForm<TMainForm>());
    if (splash_) splash_->Host = main_.get();
    dataModule_ = std::make_unique<TDMFile>();
    shared_.emplace_back(vcl::CreateForm<TFormOptions>());
    shared_.emplace_back(vcl::CreateForm<TFormOptionsChart>());
    shared_.emplace_back(vcl::CreateForm<TAsk1f>());
    shared_.emplace_back(vcl::CreateForm<TAsk2f>());
    shared_.emplace_back(vcl::CreateForm<TFormWait>());
    shared_.emplace_back(vcl::CreateForm<TAskManyf>());
    shared_.emplace_back(vcl::CreateForm<TFormProgMacro>());
    shared_.emplace_back(vcl::CreateForm<TAskStr>());
    shared_.emplace_back(vcl::CreateForm<TFormSave>());
    shared_.emplace_back(vcl::CreateForm<TFormDemosaic>());
    shared_.emplace_back(vcl::CreateForm<TFormPrint>());
    // Made last: other processes may act on every form above through it.
    link_ = vcl::CreateForm<TFormOrveticaLink>(*main_);
    shared_.emplace_back(link_);
    // The program ends with its main window, whatever other window is still
    // shown (the splash, a tool window).
    main_->OnClosed = [this] {
        if (OnEnded) OnEnded();
    };
}

void TProgramWindows::Show()
{
    main_->Show();
    // The splash stays on top; without a window manager only raising it
    // after the main window keeps it there.
    if (splash_) splash_->raise();
}

TProgramWindows::~TProgramWindows()
{
    // The camera window goes first, as when the main window's close frees
    // it: its cameras' workers read the clock and the services the program
    // installed, and must be joined before any of those go. Without that
    // close (the program taken down as it stands) nothing else frees it.
    ReleaseFormGUIMain();
    while (!shared_.empty())
        shared_.pop_back();
    DestroyScriptWindow();
    ReleaseHelpWindow();
    ReleaseChartWindow();
    ReleaseJpegWindow();
    // The dialogs made once and kept (composition, photometry, resize,
    // plate solve, the preprocessing window, which writes its recent lists
    // as it goes ...) are widgets: gone before the application, which their
    // lists need on their way out.
    vcl::ReleaseKeptForms();
    ReleaseFormFindStars();
    main_.reset();
    // The mount simulator outlives the telescope window, which frees its
    // driver without a disconnect; its window must go before the
    // application, not at the process's exit when Qt is gone.
    ReleaseTelescopeSimulatorWindow();
    dataModule_.reset();
    delete splash_.data();
    FinalizeCommands();
}

} // namespace ov
