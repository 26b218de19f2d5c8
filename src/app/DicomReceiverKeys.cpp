/*
 * Hands out one shared instance of the DICOM receiver's setting group, built on first use.
 */
#include "app/DicomReceiverKeys.h"

namespace sd {

const DicomReceiverKeys &dicomReceiverKeys()
{
    static const DicomReceiverKeys keys;
    return keys;
}

} // namespace sd
