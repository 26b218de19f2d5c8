#include "capture/CaptureBackendFactory.h"

#include "app/Station.h"
#include "capture/DemoCaptureSource.h"

#include <QFileInfo>

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstDeviceEnumerator.h"
#endif

namespace sd {

Result<std::unique_ptr<CaptureBackend>> createCaptureBackend(const CaptureSettings &settings, Station &station)
{
    if (settings.demo) {
        QString picture = station.filePath(QStringLiteral("demptemp.bmp"));
        if (!QFileInfo::exists(picture))
            picture.clear();
        return std::unique_ptr<CaptureBackend>(std::make_unique<DemoCaptureSource>(picture));
    }
    switch (settings.cardType) {
    case CardType::DirectShow: {
#ifdef SONODESK_HAVE_GST
        // Stateless; one for the whole run.
        static GstDeviceEnumerator enumerator;
        return std::unique_ptr<CaptureBackend>(
            std::make_unique<GstCaptureSource>(GstSourceSettings::read(station.settings()), &enumerator));
#else
        break;
#endif
    }
    default:
        break;
    }
    return makeError(ErrorCode::CaptureNotReady,
                     QStringLiteral("card type %1 is not available in this build").arg(static_cast<int>(settings.cardType)));
}

} // namespace sd
