#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sd {

// SOAP 1.1 messages of the hospital's web services (document/literal, as .asmx services
// speak): the request of one operation and the first result of its answer.
namespace SoapEnvelope {

// <soap:Envelope><soap:Body><operation xmlns="namespace"><p1>v1</p1>...</operation>...
// parameters and values pair up in order; the caller checks their counts.
QByteArray request(const QString &targetNamespace, const QString &operation, const QStringList &parameters,
                   const QStringList &values);

// The text of the first element inside the answer's first body element (the
// "<operation>Result>"); empty when the answer element is empty. A soap:Fault is
// WebServiceFault with its faultstring; anything else unreadable WebServiceFailed.
Result<QString> firstResult(const QByteArray &answer);

} // namespace SoapEnvelope

} // namespace sd
