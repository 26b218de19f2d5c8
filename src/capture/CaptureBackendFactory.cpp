/*
 * Builds the capture back end the station starts with. Demonstration mode yields a still-picture
 * source. Any other card type goes to the registry entry that serves it. A missing entry, or an
 * entry whose create function returns null, becomes a CaptureNotReady error naming the card type's
 * number.
 */
#include "capture/CaptureBackendFactory.h"

#include "app/Station.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/DemoCaptureSource.h"

#include <QFileInfo>

namespace sd {

Result<std::unique_ptr<CaptureBackend>> createCaptureBackend(const CaptureBackendRegistry &backends,
                                                             const CaptureSettings &settings, Station &station)
{
    if (settings.demo) {
        QString picture = station.filePath(QStringLiteral("demptemp.bmp"));
        // A picture missing from the station folder is passed on as an empty path.
        if (!QFileInfo::exists(picture))
            picture.clear();
        return std::unique_ptr<CaptureBackend>(std::make_unique<DemoCaptureSource>(picture));
    }
    if (const CaptureBackendEntry *entry = backends.find(settings.cardType)) {
        if (std::unique_ptr<CaptureBackend> backend = entry->create(station))
            return backend;
    }
    return makeError(ErrorCode::CaptureNotReady,
                     QStringLiteral("card type %1 is not available in this build").arg(static_cast<int>(settings.cardType)));
}

} // namespace sd
