/*
 * Tracks one exposure its owner has given up, so that its frame can be discarded without taking a
 * later one; Owns rereads the camera and updates the record at each call, and Drop acts only on
 * its answer.
 */
#include "devicewindows/AbandonedExposure.h"

#include "devices/TACamera.h"

namespace ov {

void TAbandonedExposure::Abandon(TACamera& camera)
{
    camera.RequestStop();
    pending_ = true;
    begun_ = camera.ExposureState() != TACamera::ExpStarting;
    start_ = camera.ExposureStart();
}

bool TAbandonedExposure::Owns(const TACamera& camera)
{
    if (!pending_) return false;
    const uint8_t state = camera.ExposureState();
    if (state == TACamera::ExpStarting) {
        // A start after ours had begun is someone else's: ours ended.
        pending_ = !begun_;
        return pending_;
    }
    if (state != TACamera::ExpExposing && state != TACamera::ExpEnded && state != TACamera::ExpImageReady) {
        // Idle or refused: the abandoned frame is gone.
        pending_ = false;
        return false;
    }
    const double start = camera.ExposureStart();
    // Abandoned while starting with start_ at 100, a start of 250 is adopted here; a later 400
    // then fails the comparison below and ends ownership.
    if (!begun_ && start != start_) {
        begun_ = true;
        start_ = start;
    }
    pending_ = start == start_;
    return pending_;
}

void TAbandonedExposure::Drop(TACamera& camera)
{
    if (!Owns(camera) || camera.ExposureState() != TACamera::ExpImageReady) return;
    camera.TakeImage();
    pending_ = false;
}

void TAbandonedExposure::Release(TACamera* camera)
{
    if (camera != nullptr) Drop(*camera);
    pending_ = false;
}

} // namespace ov
