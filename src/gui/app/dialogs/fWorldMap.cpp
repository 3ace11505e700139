/*
 * Runs the map picker: the constructor wires paint box events to the private handlers, and each
 * click turns a pixel into the public Longitude and Latitude. Two images carry the drawing: map_
 * keeps the picture as read, and surface_ is the copy that gets the marker and is painted. LoadMap
 * must therefore run before DrawMarker, and Repaint after both.
 */
#include "app/dialogs/fWorldMap.h"

#include "app/dialogs/WorldMapGeometry.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "vcl/KeyCodes.h"
#include "vcl/QtColors.h"
#include "vcl/QtUiServices.h"

#include <QPalette>

namespace ov {

TFormWorldMap::TFormWorldMap(QWidget* parent) : vcl::TForm(parent)
{
    setWindowTitle("Observatory");
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    PBMap.setGeometry(0, 0, kWorldMapWidth, kWorldMapHeight);
    PBMap.setCursor(Qt::CrossCursor);
    PanelCoord.setGeometry(0, kWorldMapHeight, kWorldMapWidth, 52);
    XMButton1.SetText("OK");
    XMButton1.setGeometry(kWorldMapWidth - 190, 14, 84, 26);
    XMButton1.ModalResult = vcl::mrOk;
    XMButton1.SetDefault(true);
    XMButton2.SetText("Cancel");
    XMButton2.setGeometry(kWorldMapWidth - 98, 14, 84, 26);
    XMButton2.ModalResult = vcl::mrCancel;
    XMButton2.Cancel = true;
    GroupBox1.SetText("Observatory coordinates");
    GroupBox1.setGeometry(8, 2, 400, 46);
    LabPos.setGeometry(10, 20, 180, 18);
    LabTemp.setGeometry(200, 20, 180, 18);
    PBMap.OnPaint = [this](vcl::TComponent*) { PBMapPaint(); };
    PBMap.OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t y) {
        MapMouseMove(x, y);
    };
    PBMap.OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                               int32_t y) { MapMouseDown(button, x, y); };
    // Without tracking, Qt reports moves only while a button is held, and LabTemp would not follow
    // the pointer.
    PBMap.setMouseTracking(true);
}

void TFormWorldMap::FormCreate()
{
    QKLang1.TranslateOwner();
    surface_.SetSize(1, 1);
    PrepareLook();
}

void TFormWorldMap::FormShow()
{
    setFixedSize(kWorldMapWidth, kWorldMapHeight + PanelCoord.height());
    QPalette palette = LabTemp.palette();
    palette.setColor(QPalette::WindowText, vcl::ToQColor(BlueTextColor()));
    LabTemp.setPalette(palette);
    LoadMap();
    DrawMarker();
    LabPos.SetText(QString::fromStdString(PositionText(Longitude, Latitude)));
    PBMap.Repaint();
}

// mapLoaded_ turns true only on a successful read, so after a failure the next show or click tries
// the file again.
void TFormWorldMap::LoadMap()
{
    // Read and unscrambled once; a click only needs the clean map back.
    if (!mapLoaded_) mapLoaded_ = map_.LoadScrambledBitmap(GlobalOptions.ProgramFolder + kWorldMapFile);
    if (!mapLoaded_) return;
    surface_.SetSize(map_.Width, map_.Height);
    surface_.CopyFrom(map_, false);
}

void TFormWorldMap::DrawMarker()
{
    // The ov:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    ov::DrawMarker(surface_, Longitude, Latitude);
}

void TFormWorldMap::PBMapPaint()
{
    if (surface_.Bitmap != nullptr) PBMap.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*surface_.Bitmap));
}

void TFormWorldMap::MapMouseMove(int32_t x, int32_t y)
{
    double lon = 0.0;
    double lat = 0.0;
    // The conversion counts rows from the bottom, the mouse from the top: y = 0 becomes
    // kWorldMapHeight - 1, and the lowest row becomes 0.
    PixelToLonLat(x, kWorldMapHeight - 1 - y, lon, lat);
    LabTemp.SetText(QString::fromStdString(PositionText(lon, lat)));
}

void TFormWorldMap::MapMouseDown(vcl::TMouseButton button, int32_t x, int32_t y)
{
    if (button != vcl::mbLeft) return;
    // Writes straight into the public fields, so they change on the click already, before OK is
    // pressed.
    PixelToLonLat(x, kWorldMapHeight - 1 - y, Longitude, Latitude);
    LabPos.SetText(QString::fromStdString(PositionText(Longitude, Latitude)));
    // Reloading removes the old marker.
    LoadMap();
    DrawMarker();
    PBMap.Repaint();
}

void TFormWorldMap::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    key = 0;
    SetModalResult(vcl::mrCancel);
}

} // namespace ov
