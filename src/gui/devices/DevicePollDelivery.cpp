#include "devices/DevicePollDelivery.h"

#include "devices/DevicePoll.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace ov {

void InstallDevicePollDelivery()
{
    SetDevicePollPoster([](std::function<void()> call) {
        // Queued on the application object: it lives on the GUI thread and
        // outlives every window that polls.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
    });
}

} // namespace ov
