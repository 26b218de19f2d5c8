/*
 * Runs a minimal HTTP/SOAP endpoint on loopback for tests. Each accepted socket feeds read, which
 * buffers its bytes until a full request (headers plus Content-Length body) has arrived. read then
 * records the request in requests, emits requestReceived and, unless silent is set, answers once
 * and closes. GET requests are answered with wsdl and wsdlStatus; POST requests get callBody, or
 * an OK resultEnvelope, with callStatus. The static helpers build the WSDL and the envelopes, and
 * parse the operation and its parameters back out of request bodies.
 */
#include "support/SoapTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>

namespace sd::test {

SoapTestServer::SoapTestServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Each socket gets its own read connection and is deleted after it disconnects, so no
            // socket outlives its single request.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SoapTestServer::listen()
{
    // Port 0 picks a free port. wsdl is filled only after binding because the endpoint contains
    // the port. A test that replaces wsdl must therefore do so after calling listen, or its value
    // is overwritten.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    wsdl = standardWsdl(endpoint());
    return true;
}

quint16 SoapTestServer::port() const
{
    return m_server->serverPort();
}

QString SoapTestServer::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1/exInterface/HisInterface.asmx").arg(port());
}

QUrl SoapTestServer::wsdlUrl() const
{
    // The WSDL URL is the endpoint with "?WSDL" appended. read serves wsdl for any GET path, so
    // the query is not checked.
    return QUrl(endpoint() + QStringLiteral("?WSDL"));
}

const QList<QPair<QString, QStringList>> &SoapTestServer::operations()
{
    // A function-local static, so the list is built once. The parameter lists are in wire order,
    // which is the order standardWsdl writes them into each request element's sequence.
    static const QList<QPair<QString, QStringList>> list = {
        {QStringLiteral("SQD_QueRenQuXiao"),
         {QStringLiteral("sqdid"), QStringLiteral("sqdtype"), QStringLiteral("op"), QStringLiteral("deptcode"),
          QStringLiteral("doccode"), QStringLiteral("studyid"), QStringLiteral("dbname")}},
        {QStringLiteral("SQD_SubItemOP"),
         {QStringLiteral("itemkey"), QStringLiteral("itemcode"), QStringLiteral("sqdtype"), QStringLiteral("op"),
          QStringLiteral("deptcode"), QStringLiteral("doccode"), QStringLiteral("studyid"), QStringLiteral("dbname")}},
        {QStringLiteral("His_ReportFinsh_operator"),
         {QStringLiteral("sqdtype"), QStringLiteral("patientid"), QStringLiteral("itemid"), QStringLiteral("deptcode"),
          QStringLiteral("doccode"), QStringLiteral("dbname")}},
        {QStringLiteral("His_QueRenAndQueFeiItemsAndsendReportFinsher"),
         {QStringLiteral("sqdtype"), QStringLiteral("pacsid"), QStringLiteral("hisid"), QStringLiteral("itemid"),
          QStringLiteral("status"), QStringLiteral("deptcode"), QStringLiteral("doccode"), QStringLiteral("accnu"),
          QStringLiteral("dbname")}},
        {QStringLiteral("ReturnExamResult"),
         {QStringLiteral("PacsPatientID"), QStringLiteral("HisPatientID"), QStringLiteral("HisItemID"),
          QStringLiteral("AccNo"), QStringLiteral("ReportDoctor"), QStringLiteral("ExamDoctor"),
          QStringLiteral("Findings"), QStringLiteral("Conclusion"), QStringLiteral("ImagePath"),
          QStringLiteral("ImageList"), QStringLiteral("Device"), QStringLiteral("ReportTime"),
          QStringLiteral("ExamTime")}},
        {QStringLiteral("ReturnExamResultToTiJian"),
         {QStringLiteral("PacsPatientID"), QStringLiteral("HisPatientID"), QStringLiteral("HisItemID"),
          QStringLiteral("AccNo"), QStringLiteral("ReportDoctor"), QStringLiteral("ExamDoctor"),
          QStringLiteral("Findings"), QStringLiteral("Conclusion"), QStringLiteral("ImagePath"),
          QStringLiteral("ImageList"), QStringLiteral("Device"), QStringLiteral("ReportTime"),
          QStringLiteral("ExamTime")}},
        {QStringLiteral("GetPatEMRTree_ByCaseID"), {QStringLiteral("caseid"), QStringLiteral("kind")}},
    };
    return list;
}

QByteArray SoapTestServer::standardWsdl(const QString &endpoint, const QString &targetNamespace)
{
    QString types;
    QString messages;
    QString portType;
    QString binding11;
    QString binding12;
    // For each operation the loop builds five fragments: a request element of optional string
    // parameters, a Response element that wraps one string named after the operation plus
    // "Result", the In and Out messages, a portType entry, and one operation in each binding.
    for (const auto &[operation, parameters] : operations()) {
        types += QStringLiteral("<s:element name=\"%1\"><s:complexType><s:sequence>").arg(operation);
        for (const QString &parameter : parameters)
            types += QStringLiteral("<s:element minOccurs=\"0\" maxOccurs=\"1\" name=\"%1\" type=\"s:string\"/>").arg(parameter);
        types += QStringLiteral("</s:sequence></s:complexType></s:element>");
        types += QStringLiteral("<s:element name=\"%1Response\"><s:complexType><s:sequence>"
                                "<s:element minOccurs=\"0\" maxOccurs=\"1\" name=\"%1Result\" type=\"s:string\"/>"
                                "</s:sequence></s:complexType></s:element>")
                     .arg(operation);
        messages += QStringLiteral("<wsdl:message name=\"%1SoapIn\"><wsdl:part name=\"parameters\" element=\"tns:%1\"/></wsdl:message>"
                                   "<wsdl:message name=\"%1SoapOut\"><wsdl:part name=\"parameters\" element=\"tns:%1Response\"/></wsdl:message>")
                        .arg(operation);
        portType += QStringLiteral("<wsdl:operation name=\"%1\"><wsdl:input message=\"tns:%1SoapIn\"/>"
                                   "<wsdl:output message=\"tns:%1SoapOut\"/></wsdl:operation>")
                        .arg(operation);
        // In the SOAP 1.1 binding the soapAction is the namespace followed by the operation name,
        // for example the default namespace plus "ReturnExamResult". The SOAP 1.2 binding uses a
        // urn form and declares no input or output bodies.
        binding11 += QStringLiteral("<wsdl:operation name=\"%1\"><soap:operation soapAction=\"%2%1\" style=\"document\"/>"
                                    "<wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
                                    "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>")
                         .arg(operation, targetNamespace);
        binding12 += QStringLiteral("<wsdl:operation name=\"%1\"><soap12:operation soapAction=\"urn:soap12:%1\" style=\"document\"/>"
                                    "</wsdl:operation>")
                         .arg(operation);
    }
    // With several arguments, arg fills %1 to %7 in argument order. %6 (the SOAP 1.2 binding)
    // therefore appears before %5 in the text. %1 occurs three times and all three are replaced.
    // The SOAP 1.2 port's address is the endpoint with "/soap12" appended.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<wsdl:definitions xmlns:s=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
                       "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
                       "xmlns:tns=\"%1\" targetNamespace=\"%1\" xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\">"
                       "<wsdl:types><s:schema elementFormDefault=\"qualified\" targetNamespace=\"%1\">%2</s:schema></wsdl:types>"
                       "%3<wsdl:portType name=\"HisInterfaceSoap\">%4</wsdl:portType>"
                       "<wsdl:binding name=\"HisInterfaceSoap12\" type=\"tns:HisInterfaceSoap\">"
                       "<soap12:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>%6</wsdl:binding>"
                       "<wsdl:binding name=\"HisInterfaceSoap\" type=\"tns:HisInterfaceSoap\">"
                       "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>%5</wsdl:binding>"
                       "<wsdl:service name=\"HisInterface\">"
                       "<wsdl:port name=\"HisInterfaceSoap12\" binding=\"tns:HisInterfaceSoap12\"><soap12:address location=\"%7/soap12\"/></wsdl:port>"
                       "<wsdl:port name=\"HisInterfaceSoap\" binding=\"tns:HisInterfaceSoap\"><soap:address location=\"%7\"/></wsdl:port>"
                       "</wsdl:service></wsdl:definitions>")
            .arg(targetNamespace, types, messages, portType, binding11, binding12, endpoint);
    return text.toUtf8();
}

QByteArray SoapTestServer::resultEnvelope(const QString &operation, const QString &result)
{
    // The result is HTML-escaped, so any markup in it becomes element text. The Response element
    // always uses the tempuri namespace, whatever targetNamespace the WSDL was built with.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<%1Response xmlns=\"http://tempuri.org/\"><%1Result>%2</%1Result></%1Response>"
                          "</soap:Body></soap:Envelope>")
        .arg(operation, result.toHtmlEscaped())
        .toUtf8();
}

QByteArray SoapTestServer::faultEnvelope(const QString &text)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%1</faultstring></soap:Fault>"
                          "</soap:Body></soap:Envelope>")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

// Returns the local name (prefix dropped) of the first start element after the start element named
// Body. inBody is reset on every earlier start element. The result is empty when there is no Body
// element or nothing inside it.
QString SoapTestServer::operationOf(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (inBody)
            return reader.name().toString();
        inBody = reader.name() == QLatin1String("Body");
    }
    return {};
}

QList<QPair<QString, QString>> SoapTestServer::parameters(const QByteArray &body)
{
    // depth counts open elements. The first start element inside Body fixes operationDepth, and
    // only its direct children are collected. For example, Envelope(1), Body(2), operation(3) and
    // then sqdid(4) gives the pair (sqdid, its text). Deeper elements are skipped.
    QList<QPair<QString, QString>> list;
    QXmlStreamReader reader(body);
    int depth = 0;
    int operationDepth = -1;
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        ++depth;
        if (!inBody) {
            inBody = reader.name() == QLatin1String("Body");
            continue;
        }
        if (operationDepth < 0) {
            operationDepth = depth;
            continue;
        }
        if (depth == operationDepth + 1) {
            const QString name = reader.name().toString();
            list.append({name, reader.readElementText()});
            // readElementText consumes the child's end element, so the loop never sees that end
            // and depth must be decremented here.
            --depth;
        }
    }
    return list;
}

int SoapTestServer::wsdlReads() const
{
    int count = 0;
    // Every GET counts as a WSDL read, whatever its path.
    for (const Request &request : requests)
        count += request.method == QLatin1String("GET") ? 1 : 0;
    return count;
}

QList<SoapTestServer::Request> SoapTestServer::calls() const
{
    QList<Request> posts;
    for (const Request &request : requests) {
        if (request.method == QLatin1String("POST"))
            posts.append(request);
    }
    return posts;
}

void SoapTestServer::read(QTcpSocket *socket)
{
    if (!socket->isOpen())
        return;
    // operator[] creates an empty buffer the first time a socket sends data. Bytes then accumulate
    // across readyRead signals.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Until the blank line that ends the headers has arrived, the partial request stays buffered
    // for the next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Header lines are split on '\n' and each part is trimmed, which removes the trailing '\r'.
    // The request line splits on spaces into method and path.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    QByteArray action;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Header names are lowercased, so Content-Length and SOAPAction match in any case. A
        // missing Content-Length leaves length 0.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "soapaction")
            action = value;
    }
    // The request waits until the whole body follows the four-byte separator. For example, with
    // headerEnd 120 and a length of 300, it needs 424 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    Request request;
    request.method = QString::fromLatin1(first.value(0));
    request.path = QString::fromLatin1(first.value(1));
    request.soapAction = action;
    request.body = buffer.mid(headerEnd + 4, length);
    // Only one request is taken per connection. The buffer is dropped together with any bytes
    // beyond the body.
    m_buffers.remove(socket);
    requests.append(request);
    // The signal is emitted before any answer, so listeners see the request even when silent is
    // set.
    Q_EMIT requestReceived();
    // A silent server leaves the socket open and unanswered, so the client runs into its own
    // time-out.
    if (silent)
        return;
    int status = 200;
    QByteArray body;
    if (request.method == QLatin1String("GET")) {
        status = wsdlStatus;
        // A WSDL status other than 200 sends the plain text "unavailable" instead of the WSDL.
        body = status == 200 ? wsdl : QByteArray("unavailable");
    } else {
        status = callStatus;
        // The default answer names the operation found in the request body. A non-empty callBody
        // is sent unchanged for every operation.
        body = callBody.isEmpty() ? resultEnvelope(operationOf(request.body), QStringLiteral("OK")) : callBody;
    }
    // The reason phrase is "OK" only for 200; any other status gets "Error". Content-Length is the
    // body size. Connection: close, together with the disconnect after the write, ends each
    // exchange. disconnectFromHost waits for the pending bytes to be written before closing.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
                            + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace sd::test
