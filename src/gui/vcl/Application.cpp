#include "vcl/Application.h"

#include <QCoreApplication>

namespace ov::vcl {

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

} // namespace ov::vcl
