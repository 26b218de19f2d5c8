#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace sd {

// What the SOAP caller takes from a service's WSDL: the SOAP 1.1 endpoint, the target
// namespace, and per operation its SOAPAction and the names of its input parameters in
// order (the wrapper element's sequence for document/literal, else the message parts).
struct WsdlDescription
{
    struct Operation
    {
        QString soapAction;
        QStringList parameters;
    };

    QUrl endpoint;
    QString targetNamespace;
    QHash<QString, Operation> operations;

    // wsdlUrl resolves a relative endpoint (and serves when the WSDL names none).
    // WsdlUnreadable when the text is not a WSDL, or its endpoint is not http(s).
    static Result<WsdlDescription> parse(const QByteArray &xml, const QUrl &wsdlUrl);
};

} // namespace sd
