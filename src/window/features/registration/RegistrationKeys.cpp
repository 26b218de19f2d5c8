#include "window/features/registration/RegistrationKeys.h"

namespace sd {

const RegistrationKeys &registrationKeys()
{
    // Built once on first use and shared by every caller.
    static const RegistrationKeys keys;
    return keys;
}

} // namespace sd
