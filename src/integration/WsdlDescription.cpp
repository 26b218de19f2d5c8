/*
 * Reads a WSDL 1.1 text in one streaming pass and joins what it collected after the pass. During
 * the pass it gathers schema wrapper elements with their sequence children, message parts,
 * portType operation inputs, SOAP 1.1 binding actions and the first soap:address. A stack of open
 * element names lets each start tag be judged by its parent and ancestors. The current message,
 * operations and top element are kept across tags until the next one replaces them. An operation's
 * parameters come from its wrapper element when its input message has exactly one part that names
 * an element; otherwise they are the part names.
 */
#include "integration/WsdlDescription.h"

#include <QXmlStreamReader>

namespace sd {

namespace {

const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
// Only this SOAP 1.1 namespace is matched, so binding, operation and address elements in any other
// SOAP namespace are passed over.
const QString soap11Ns = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

QString localPart(const QString &qualified)
{
    // The last colon splits off the prefix, so "tns:GetItem" gives "GetItem"; a name without a
    // prefix is returned whole.
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

struct MessagePart
{
    QString name;
    QString element; // local name of the element it refers to, or empty
};

} // namespace

Result<WsdlDescription> WsdlDescription::parse(const QByteArray &xml, const QUrl &wsdlUrl)
{
    QXmlStreamReader reader(xml);
    WsdlDescription description;
    QHash<QString, QStringList> wrapperElements;          // schema element -> child element names
    QHash<QString, QList<MessagePart>> messages;           // message -> parts
    QHash<QString, QString> operationInput;                // portType operation -> input message
    QStringList path;                                      // local names of the open elements
    QString topElement;                                    // the schema's top-level element being read
    QString message;
    QString portOperation;
    QString bindingOperation;
    bool inSoap11Binding = false;
    bool sawDefinitions = false;
    QString address;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Keeps takeLast from running on an empty path.
            if (path.isEmpty())
                continue;
            const QString name = path.takeLast();
            // Closing a wsdl:binding ends its SOAP 1.1 state, so the soap:operation tags of a
            // later non-SOAP 1.1 binding are not taken.
            if (name == QLatin1String("binding") && reader.namespaceUri() == wsdlNs)
                inSoap11Binding = false;
            // After the pop, path.last() is the parent, so topElement is cleared only when a
            // top-level schema element closes.
            if (name == QLatin1String("element") && path.size() >= 1 && path.last() == QLatin1String("schema"))
                topElement.clear();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        const QString ns = reader.namespaceUri().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        // The parent is taken before the current name is pushed.
        const QString parent = path.isEmpty() ? QString() : path.last();
        path.append(name);

        if (ns == wsdlNs && name == QLatin1String("definitions")) {
            sawDefinitions = true;
            description.targetNamespace = attributes.value(QStringLiteral("targetNamespace")).toString();
        } else if (name == QLatin1String("element") && parent == QLatin1String("schema")) {
            // A wrapper's children are the elements at
            // schema/element/complexType/sequence/element; deeper sequences belong to nested types
            // and are skipped below.
            topElement = attributes.value(QStringLiteral("name")).toString();
            wrapperElements.insert(topElement, {});
        } else if (name == QLatin1String("element") && !topElement.isEmpty()
                   && parent == QLatin1String("sequence")) {
            // Only the wrapper's own sequence, not that of a nested type.
            if (path.size() >= 4 && path.at(path.size() - 4) == QLatin1String("element")
                && path.at(path.size() - 5) == QLatin1String("schema"))
                wrapperElements[topElement].append(attributes.value(QStringLiteral("name")).toString());
        } else if (ns == wsdlNs && name == QLatin1String("message")) {
            message = attributes.value(QStringLiteral("name")).toString();
            // Each part that follows is added to this most recently opened message.
            messages.insert(message, {});
        } else if (ns == wsdlNs && name == QLatin1String("part") && parent == QLatin1String("message")) {
            // A part without an element attribute gets an empty element, which sends its operation
            // to the part-name branch after the pass.
            messages[message].append({attributes.value(QStringLiteral("name")).toString(),
                                      localPart(attributes.value(QStringLiteral("element")).toString())});
        } else if (ns == wsdlNs && name == QLatin1String("operation") && parent == QLatin1String("portType")) {
            portOperation = attributes.value(QStringLiteral("name")).toString();
        } else if (ns == wsdlNs && name == QLatin1String("input") && parent == QLatin1String("operation")
                   && !portOperation.isEmpty() && path.size() >= 3 && path.at(path.size() - 3) == QLatin1String("portType")) {
            // The message name loses its prefix so that it matches the unprefixed names stored in
            // messages.
            operationInput.insert(portOperation, localPart(attributes.value(QStringLiteral("message")).toString()));
        } else if (ns == wsdlNs && name == QLatin1String("binding")) {
            // A new wsdl:binding starts out not SOAP 1.1 until its soap:binding child is seen.
            inSoap11Binding = false; // decided by its soap:binding child
        } else if (ns == soap11Ns && name == QLatin1String("binding")) {
            inSoap11Binding = true;
        } else if (ns == wsdlNs && name == QLatin1String("operation") && parent == QLatin1String("binding")) {
            bindingOperation = attributes.value(QStringLiteral("name")).toString();
        } else if (ns == soap11Ns && name == QLatin1String("operation") && inSoap11Binding && !bindingOperation.isEmpty()) {
            // operator[] creates the entry, so a binding operation absent from every portType
            // still appears, with a soapAction and no parameters.
            description.operations[bindingOperation].soapAction = attributes.value(QStringLiteral("soapAction")).toString();
        } else if (ns == soap11Ns && name == QLatin1String("address") && address.isEmpty()) {
            // Only the first SOAP 1.1 address is kept; later ports are ignored.
            address = attributes.value(QStringLiteral("location")).toString();
        }
    }
    // A reader error is reported in preference to a missing definitions element.
    if (reader.hasError() || !sawDefinitions)
        return makeError(ErrorCode::WsdlUnreadable,
                         reader.hasError() ? reader.errorString() : QStringLiteral("no wsdl:definitions"));

    for (auto it = operationInput.cbegin(); it != operationInput.cend(); ++it) {
        const QList<MessagePart> parts = messages.value(it.value());
        QStringList parameters;
        // For example, one part with element="tns:GetItem" takes GetItem's sequence, such as
        // [accnu, itemid], while parts without elements give their own names in document order.
        if (parts.size() == 1 && !parts.first().element.isEmpty())
            parameters = wrapperElements.value(parts.first().element);
        else
            for (const MessagePart &part : parts)
                parameters.append(part.name);
        Operation &operation = description.operations[it.key()];
        operation.parameters = parameters;
    }
    description.endpoint = address.isEmpty() ? wsdlUrl.adjusted(QUrl::RemoveQuery) : wsdlUrl.resolved(QUrl(address));
    const QString scheme = description.endpoint.scheme().toLower();
    // A resolved endpoint with any other scheme, such as file, is refused even though the WSDL
    // itself was read.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return makeError(ErrorCode::WsdlUnreadable, QStringLiteral("endpoint \"%1\" is not http(s)").arg(description.endpoint.toString()));
    return description;
}

} // namespace sd
