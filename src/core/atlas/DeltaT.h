#pragma once

namespace ov {

// Dynamical minus universal time at the universal date JD, in days, by the
// polynomial expressions of Espenak and Meeus for each era.
double DeltaT(double jd);

} // namespace ov
