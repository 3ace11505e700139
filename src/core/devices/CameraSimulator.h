#pragma once

namespace ov {

struct TCameraEntryPoints;

// Fill a driver's table with the entry points of the camera simulator or the
// guider simulator, which drive SimuCamera() and SimuGuider(). Slots the
// simulators lack stay empty: whole-image reads, the older window-move steps,
// no wheel relay, no extension commands, no exposure start time; only the
// guider has a telescope relay, only the camera gain and offset.
void FillCameraSimulatorTable(TCameraEntryPoints& table);
void FillGuiderSimulatorTable(TCameraEntryPoints& table);

} // namespace ov
