#include "integration/SoapEnvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace sd {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The text of the element the reader is on, with nested markup flattened to its text.
QString textOf(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

} // namespace

QByteArray SoapEnvelope::request(const QString &targetNamespace, const QString &operation,
                                 const QStringList &parameters, const QStringList &values)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeNamespace(envelopeNs, QStringLiteral("soap"));
    writer.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    writer.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    writer.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
    writer.writeStartElement(envelopeNs, QStringLiteral("Body"));
    // The operation's namespace is the default one: the parameters are its elements.
    if (!targetNamespace.isEmpty())
        writer.writeDefaultNamespace(targetNamespace);
    writer.writeStartElement(targetNamespace, operation);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        writer.writeStartElement(targetNamespace, parameters.at(i));
        // A carriage return written as itself is dropped by every XML reader (line ends
        // are normalised): the report's "\r\n" line breaks go as "&#13;\n".
        const QStringList pieces = values.value(i).split(QLatin1Char('\r'));
        for (qsizetype piece = 0; piece < pieces.size(); ++piece) {
            if (piece > 0)
                writer.writeEntityReference(QStringLiteral("#13"));
            writer.writeCharacters(pieces.at(piece));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

Result<QString> SoapEnvelope::firstResult(const QByteArray &answer)
{
    QXmlStreamReader reader(answer);
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!inBody) {
            if (reader.namespaceUri() == envelopeNs && reader.name() == QLatin1String("Body"))
                inBody = true;
            continue;
        }
        // The body's first element: the answer, or a fault.
        if (reader.namespaceUri() == envelopeNs && reader.name() == QLatin1String("Fault")) {
            QString fault;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("faultstring"))
                    fault = textOf(reader);
                else
                    reader.skipCurrentElement();
            }
            return makeError(ErrorCode::WebServiceFault, fault.isEmpty() ? QStringLiteral("soap:Fault") : fault);
        }
        if (reader.readNextStartElement())
            return textOf(reader);
        return QString();
    }
    return makeError(ErrorCode::WebServiceFailed,
                     reader.hasError() ? QStringLiteral("answer unreadable: ") + reader.errorString()
                                       : QStringLiteral("answer without a soap:Body"));
}

} // namespace sd
