#pragma once

namespace sd {

class CaptureBackendRegistry;

// Registers every capture back end this build offers, and the capture sound's player.
// Called once where the station is assembled (the capture feature's preparation). A
// card type nobody registers is "not available on this station". A new back end is its
// files in this folder and one line in registerCaptureCards.
void registerCaptureCards(CaptureBackendRegistry &registry);

} // namespace sd
