#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// What the station and the HIS bridge say to each other over the station's message hub.
// The bridge is an outside program of the station's user that stands in for the HIS
// supplier's look-up library: it connects to the hub, names itself peerName() and stays
// connected.
//
// Station to bridge, text frames (IpcMessage::Text), one field per line, the call's name
// first and its arguments in the library's order:
//   "HisInit" \n full path of config.xml (the station folder: HisPatient.ini goes there)
//   "Zhis_setDeptAndDoctor" \n department code \n department name \n staff number \n user name
//   "GetMzinfo" \n request id \n HIS number prefix + number
//   "HisFree"
// and the request (IpcMessage::Request) "ReadYBCard", answered by a reply whose text is
// the number read from the insurance card (empty: no card).
//
// Bridge to station, after "GetMzinfo": the bridge writes the patient into
// "HisPatient.ini" of the station folder (GBK) under a temporary name and renames it,
// then posts IpcMessage::HisPort (1125) with the request id as payload. The station fills
// only the record whose look-up carried that id.
namespace HisBridgeProtocol {

const QString &peerName();
const QString &init();
const QString &setDeptAndDoctor();
const QString &lookUp();
const QString &release();
const QString &readCard();

// The text frame of call with its arguments; InvalidArgument when an argument holds a
// line break (it would shift the fields).
Result<QString> encode(const QString &call, const QStringList &arguments);

struct Call
{
    QString name;
    QStringList arguments;
};
// A frame the bridge received; InvalidArgument for an unknown call or a wrong count of
// arguments.
Result<Call> decode(const QString &text);

} // namespace HisBridgeProtocol

} // namespace sd
