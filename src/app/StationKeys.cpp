/*
 * Gives each settings group one shared, const instance, built on its first call and kept until the
 * program exits, and hands all five groups to a registry in one pass.
 */
#include "app/StationKeys.h"

namespace sd {

const StationKeys &stationKeys()
{
    static const StationKeys keys;
    return keys;
}

const FileTransferKeys &fileTransferKeys()
{
    static const FileTransferKeys keys;
    return keys;
}

const HospitalInterfaceKeys &hospitalInterfaceKeys()
{
    static const HospitalInterfaceKeys keys;
    return keys;
}

const QueueKeys &queueKeys()
{
    static const QueueKeys keys;
    return keys;
}

const RequestFormKeys &requestFormKeys()
{
    static const RequestFormKeys keys;
    return keys;
}

// Adds the groups in a fixed order, the station's own first; each call passes the same five
// instances again.
void declareStationSettings(SettingsRegistry &registry)
{
    registry.add(stationKeys());
    registry.add(fileTransferKeys());
    registry.add(hospitalInterfaceKeys());
    registry.add(queueKeys());
    registry.add(requestFormKeys());
}

} // namespace sd
