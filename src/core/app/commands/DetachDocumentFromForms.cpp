/*
 * Hands a document's address to the chart, the annotation editor and the camera form, skipping
 * each whose accessor returns null.
 */
#include "app/commands/DetachDocumentFromForms.h"

#include "atlas/IFormChart.h"
#include "devicewindows/IFormGUIMain.h"
#include "tools/IFormAnnotate.h"

namespace ov {

void DetachDocumentFromForms(TAstroDocument& document)
{
    if (IFormChart* chart = FormChart()) chart->DocumentClosing(&document);
    if (IFormAnnotate* editor = FormAnnotate()) editor->DocumentClosed(&document);
    if (IFormGUIMain* camera = FormGUIMain()) camera->ForgetCalibrationImage(&document);
}

} // namespace ov
