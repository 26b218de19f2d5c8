/*
 * Resolves the command registry through the window, keeping Tmainform out of the header.
 */
#include "window/StationFeature.h"

#include "window/Tmainform.h"

namespace sd {

CommandRegistry &FeatureContext::commands() const
{
    return window.commands();
}

} // namespace sd
