#include "capture/cards/CaptureCards.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureCard.h"
#endif

namespace sd {

void registerCaptureCards(CaptureBackendRegistry &registry)
{
    // Without GStreamer's development files the build has no video back end: card type 3
    // then reports itself unavailable, and the capture sound is silent.
#ifdef SONODESK_HAVE_GST
    registerGstCaptureCard(registry);
#else
    (void)registry;
#endif
}

} // namespace sd
