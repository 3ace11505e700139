#include "script/TFChart.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterTool.h"
#include "atlas/TMinorPlanets.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "script/ImageScriptSupport.h"

namespace ov {

void TFChart::Open()
{
    TOVMasterTool::ShowOnChart(-1.0, -1.0);
}

void TFChart::CreateImage()
{
    // The atlas is open (the caller checked); without the command layer, as
    // without the image commands, no image is made.
    if (OVMasterTool != nullptr) OVMasterTool->ChartToImage();
}

void TFChart::Goto(IFormChart& chart, double raHours, double dec, double field, double rotation, bool setup)
{
    chart.ShowField(raHours * kHoursToDegrees, dec, field, rotation, setup);
}

bool TFChart::OpenMinorPlanets()
{
    if (IFormChart* chart = FormChart()) return chart->ShowMinorPlanets();
    return GlobalMinorPlanets.LoadFromFolder(GlobalOptions.Atlas.MPCOrbDir);
}

bool TFChart::ObjectsMotion(IFormChart& chart, int32_t index, double jd, double& rate, double& angle,
                            double& distance)
{
    return chart.GetObjectMotion(index, jd, rate, angle, distance);
}

} // namespace ov
