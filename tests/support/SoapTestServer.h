#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace sd::test {

// A hospital web service on the loopback interface, small enough to trust: it serves a
// WSDL on GET and answers every POST with the configured status and SOAP body, and
// remembers what it was sent. One request per connection (Connection: close).
class SoapTestServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QString method;
        QString path;
        QByteArray soapAction;
        QByteArray body;
    };

    explicit SoapTestServer(QObject *parent = nullptr);
    bool listen();
    quint16 port() const;
    QUrl wsdlUrl() const;
    QString endpoint() const;

    // The operations of the standard WSDL and their parameter names, in wire order.
    static const QList<QPair<QString, QStringList>> &operations();
    // A document/literal WSDL (.asmx style) of operations() at endpoint, with a SOAP 1.2
    // binding beside the SOAP 1.1 one.
    static QByteArray standardWsdl(const QString &endpoint, const QString &targetNamespace = QStringLiteral("http://tempuri.org/"));
    static QByteArray resultEnvelope(const QString &operation, const QString &result);
    static QByteArray faultEnvelope(const QString &text);
    // The parameters of a request body: (element name, text) in order.
    static QList<QPair<QString, QString>> parameters(const QByteArray &body);
    // The operation a request body calls.
    static QString operationOf(const QByteArray &body);

    QByteArray wsdl;            // served on GET (standardWsdl by default)
    int wsdlStatus = 200;
    int callStatus = 200;
    QByteArray callBody;        // empty: resultEnvelope(operation, "OK")
    bool silent = false;        // read requests, never answer (time-outs)
    QList<Request> requests;

    int wsdlReads() const;
    QList<Request> calls() const; // the POSTs

Q_SIGNALS:
    void requestReceived();

private:
    void read(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace sd::test
