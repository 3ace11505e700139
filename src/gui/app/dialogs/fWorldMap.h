#pragma once

#include "documents/drawing/TImg32.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"

#include <QWidget>

#include <cstdint>

namespace ov {

// "Observatory": the observing site picked by a click on a world map. The
// caller sets Longitude and Latitude, shows the picker modally and, after
// OK, reads them back. Each show and each click reload the map from the
// program folder and draw the marker on the position.
class TFormWorldMap : public vcl::TForm
{
public:
    explicit TFormWorldMap(QWidget* parent = nullptr);

    // Degrees, east positive.
    double Longitude = 0.0;
    double Latitude = 0.0;

    vcl::TPaintBox PBMap{this};
    QWidget PanelCoord{this};
    TXMButton XMButton1{&PanelCoord};
    TXMButton XMButton2{&PanelCoord};
    vcl::TGroupBox GroupBox1{&PanelCoord};
    vcl::TLabel LabPos{&GroupBox1};
    vcl::TLabel LabTemp{&GroupBox1};
    TQKLang QKLang1{this};

    // "WorldMap.ubp" of the program folder into the surface; a missing or
    // damaged file leaves the surface as it was.
    void LoadMap();
    // The marker on the current position, into the surface.
    void DrawMarker();
    const TImg32& Surface() const { return surface_; }

    // Map pixel (X, Y) from the top-left corner.
    void MapMouseMove(int32_t x, int32_t y);
    void MapMouseDown(vcl::TMouseButton button, int32_t x, int32_t y);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;

private:
    void PBMapPaint();

    // The map as read, kept for the showing: a new marker starts from it.
    TImg32 map_{false};
    bool mapLoaded_ = false;
    TImg32 surface_{true};
};

} // namespace ov
