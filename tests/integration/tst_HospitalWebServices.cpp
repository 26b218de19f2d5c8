/*
 * Tests the SOAP client for the hospital web services. WsdlDescription turns a service description
 * into an endpoint, a namespace, and a SOAP action plus ordered parameter names per operation.
 * SoapEnvelope extracts the first result or a fault. HospitalWebServices reads the WSDL from a
 * SoapTestServer, posts each operation and reports through an asynchronous Done callback.
 * ExamResult builds the image directory and report-image list that ReturnExamResult sends, and
 * waitFor turns a callback into a value by running the event loop.
 */
#include "integration/ExamResult.h"
#include "integration/HospitalWebServices.h"
#include "integration/SoapEnvelope.h"
#include "integration/WsdlDescription.h"
#include "support/SoapTestServer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace sd;
using sd::test::SoapTestServer;

namespace {

// Calls op and waits for its end.
Result<QString> waitFor(const std::function<void(HospitalWebServices::Done)> &call)
{
    // The callback may run later from the event loop. The optional tells "not called yet" apart
    // from any result, good or bad.
    std::optional<Result<QString>> outcome;
    call([&outcome](const Result<QString> &result) { outcome = result; });
    // This waits up to 10 s. If the callback never runs, the result is a WebServiceTimeout error,
    // so the test fails on it instead of hanging.
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000))
        return makeError(ErrorCode::WebServiceTimeout, QStringLiteral("test: no end"));
    return *outcome;
}

// Returns the parameter values of a request body in document order, as SoapTestServer::parameters
// gives them. namesOf below returns the names in the same order.
QStringList valuesOf(const QByteArray &body)
{
    QStringList values;
    for (const auto &[name, value] : SoapTestServer::parameters(body))
        values.append(value);
    return values;
}

QStringList namesOf(const QByteArray &body)
{
    QStringList names;
    for (const auto &[name, value] : SoapTestServer::parameters(body))
        names.append(name);
    return names;
}

} // namespace

class tst_HospitalWebServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wsdlDescribesTheSoap11Binding();
    void wsdlRefused_data();
    void wsdlRefused();
    void answerParsing_data();
    void answerParsing();
    void returnExamResultSendsItsArgumentsInOrder();
    void tiJianSendsUsAsTheDevice();
    void failures_data();
    void failures();
    void wsdlIsReadOnceAndAgainAfterAFailure();
    void serverImageDirectory_data();
    void serverImageDirectory();
    void reportImageList_data();
    void reportImageList();
    void filledSlotsFromTheSavedFolder();
};

void tst_HospitalWebServices::wsdlDescribesTheSoap11Binding()
{
    const QUrl wsdlUrl(QStringLiteral("http://his.example/svc.asmx?WSDL"));
    const Result<WsdlDescription> description =
        WsdlDescription::parse(SoapTestServer::standardWsdl(QStringLiteral("http://his.example/svc.asmx")), wsdlUrl);
    QVERIFY2(description.ok(), description.ok() ? "" : qPrintable(description.error().logText()));
    // The endpoint is the address written in the description, not the URL the description was read
    // from.
    QCOMPARE(description.value().endpoint, QUrl(QStringLiteral("http://his.example/svc.asmx")));
    QCOMPARE(description.value().targetNamespace, QStringLiteral("http://tempuri.org/"));
    // Looked up by name, this operation's parameters must match the first entry of the test
    // server's table in order.
    const WsdlDescription::Operation operation = description.value().operations.value(QStringLiteral("SQD_QueRenQuXiao"));
    // The SOAP 1.1 binding's action, not the SOAP 1.2 one beside it.
    QCOMPARE(operation.soapAction, QStringLiteral("http://tempuri.org/SQD_QueRenQuXiao"));
    QCOMPARE(operation.parameters, SoapTestServer::operations().at(0).second);
    // Every operation of the server's table is found, and no other.
    QCOMPARE(description.value().operations.size(), SoapTestServer::operations().size());

    // A relative address is the WSDL's own server.
    const Result<WsdlDescription> relative =
        WsdlDescription::parse(SoapTestServer::standardWsdl(QStringLiteral("/svc2.asmx")), wsdlUrl);
    QVERIFY(relative.ok());
    // A path-only address takes its scheme and host from the URL the description was read from.
    QCOMPARE(relative.value().endpoint, QUrl(QStringLiteral("http://his.example/svc2.asmx")));
}

void tst_HospitalWebServices::wsdlRefused_data()
{
    // An HTML error page, plain text and an endpoint with a file: scheme are all rejected with
    // WsdlUnreadable.
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("html error page") << QByteArray("<html><body>503</body></html>");
    QTest::newRow("not xml") << QByteArray("unavailable");
    QTest::newRow("endpoint is a file") << SoapTestServer::standardWsdl(QStringLiteral("file:///etc/passwd"));
}

void tst_HospitalWebServices::wsdlRefused()
{
    QFETCH(QByteArray, xml);
    const Result<WsdlDescription> description = WsdlDescription::parse(xml, QUrl(QStringLiteral("http://his.example/s?WSDL")));
    QVERIFY(!description.ok());
    QCOMPARE(description.error().code, ErrorCode::WsdlUnreadable);
}

// firstResult returns the text of the first result element. An empty response element is success
// with empty text. A fault fails with its fault string as the detail, and XML without a SOAP body
// fails.
void tst_HospitalWebServices::answerParsing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("first result") << SoapTestServer::resultEnvelope(QStringLiteral("Op"), QStringLiteral("成功 1")) << true
                                  << QStringLiteral("成功 1");
    QTest::newRow("empty answer element")
        << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                      "<OpResponse xmlns=\"http://tempuri.org/\"/></soap:Body></soap:Envelope>")
        << true << QString();
    QTest::newRow("fault") << SoapTestServer::faultEnvelope(QStringLiteral("申请单不存在")) << false
                           << QStringLiteral("申请单不存在");
    QTest::newRow("no body") << QByteArray("<a/>") << false << QString();
}

void tst_HospitalWebServices::answerParsing()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const Result<QString> result = SoapEnvelope::firstResult(answer);
    QCOMPARE(result.ok(), ok);
    if (ok)
        QCOMPARE(result.value(), text);
    else if (!text.isEmpty())
        QCOMPARE(result.error().detail, text);
}

// One call is checked end to end: the POST path, the quoted SOAPAction header, the operation
// element, and the parameter names in the order of table entry 4. The 13 values follow in that
// order.
void tst_HospitalWebServices::returnExamResultSendsItsArgumentsInOrder()
{
    SoapTestServer server;
    QVERIFY(server.listen());
    HospitalWebServices services(server.wsdlUrl());
    ExamResult result;
    result.pacsPatientId = QStringLiteral("P99");
    result.hisPatientId = QStringLiteral("H77");
    result.hisItemId = QStringLiteral("I5");
    result.csid = QStringLiteral("CS0001");
    result.reportDoctor = QStringLiteral("张医生");
    result.examiningDoctor = QStringLiteral("李医生");
    // CR LF, < and & in the findings must arrive unchanged, so the request has to escape them and
    // the server's parse restore them.
    result.findings = QStringLiteral("肝脏大小正常。\r\n胆囊壁光滑 <5mm & 清晰");
    result.impression = QStringLiteral("未见异常");
    // The UNC root and the sub-path join with single backslashes, as serverImageDirectory_data
    // spells out.
    result.imageDirectory = ExamResult::serverImageDirectory(QStringLiteral("\\\\pacs\\images"), QStringLiteral("\\cs\\2024\\03\\15\\1030001"));
    // Slots 1 and 3 are filled, which gives rpt1.jpg;rpt3.jpg.
    result.imageList = ExamResult::reportImageList({true, false, true, false, false, false});
    result.device = QStringLiteral("GE E8");
    result.now = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5));

    const Result<QString> answer = waitFor([&](HospitalWebServices::Done done) { services.ReturnExamResult(result, done); });
    QVERIFY2(answer.ok(), answer.ok() ? "" : qPrintable(answer.error().logText()));
    QCOMPARE(answer.value(), QStringLiteral("OK"));
    QCOMPARE(server.calls().size(), 1);
    const SoapTestServer::Request call = server.calls().first();
    QCOMPARE(call.path, QStringLiteral("/exInterface/HisInterface.asmx"));
    // A SOAP 1.1 request carries the action as a quoted header value.
    QCOMPARE(call.soapAction, QByteArray("\"http://tempuri.org/ReturnExamResult\""));
    QCOMPARE(SoapTestServer::operationOf(call.body), QStringLiteral("ReturnExamResult"));
    QCOMPARE(namesOf(call.body), SoapTestServer::operations().at(4).second);
    // The last two values both come from now, in ISO form to the second without a zone.
    QCOMPARE(valuesOf(call.body),
             (QStringList{QStringLiteral("P99"), QStringLiteral("H77"), QStringLiteral("I5"), QStringLiteral("CS0001"),
                          QStringLiteral("张医生"), QStringLiteral("李医生"), result.findings, QStringLiteral("未见异常"),
                          QStringLiteral("\\\\pacs\\images\\cs\\2024\\03\\15\\1030001"), QStringLiteral("rpt1.jpg;rpt3.jpg"),
                          QStringLiteral("GE E8"), QStringLiteral("2024-03-15T10:30:05"), QStringLiteral("2024-03-15T10:30:05")}));
}

void tst_HospitalWebServices::tiJianSendsUsAsTheDevice()
{
    ExamResult result;
    result.device = QStringLiteral("GE E8");
    // The second argument replaces result.device at index 10 of the 13 arguments: with "US" that
    // position is US, not GE E8.
    const QStringList arguments = HospitalWebServices::examResultArguments(result, QStringLiteral("US"));
    QCOMPARE(arguments.size(), 13);
    QCOMPARE(arguments.at(10), QStringLiteral("US"));
}

void tst_HospitalWebServices::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detailHas");
    // A SOAP fault under HTTP 500 reports the fault text as WebServiceFault. A non-SOAP 500
    // reports WebServiceFailed naming the status. A server that never answers hits the 300 ms
    // time-out.
    QTest::newRow("HTTP 500 with a fault") << 500 << SoapTestServer::faultEnvelope(QStringLiteral("数据库不可用")) << false
                                           << int(ErrorCode::WebServiceFault) << QStringLiteral("数据库不可用");
    QTest::newRow("HTTP 500 without SOAP") << 500 << QByteArray("Internal Server Error") << false
                                           << int(ErrorCode::WebServiceFailed) << QStringLiteral("500");
    QTest::newRow("no answer: the time-out") << 200 << QByteArray() << true << int(ErrorCode::WebServiceTimeout)
                                             << QStringLiteral("300 ms");
}

void tst_HospitalWebServices::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(int, code);
    QFETCH(QString, detailHas);
    SoapTestServer server;
    QVERIFY(server.listen());
    HospitalWebServices services(server.wsdlUrl());
    // A short time-out keeps the silent row brief, and the time-out detail is expected to name the
    // 300 ms.
    services.setTimeout(300);
    // The WSDL is read first, while the server answers.
    QVERIFY(waitFor([&](HospitalWebServices::Done done) { services.GetPatEMRTree_ByCaseID(QStringLiteral("1"), QStringLiteral("2"), done); }).ok());
    // Only after the WSDL has been read is the server made to fail, so the error comes from the
    // operation call itself.
    server.callStatus = status;
    server.callBody = body;
    server.silent = silent;
    const Result<QString> answer = waitFor([&](HospitalWebServices::Done done) {
        services.SQD_QueRenQuXiao(QStringLiteral("F1"), QStringLiteral("M"), QStringLiteral("2"), QStringLiteral("501"),
                                  QStringLiteral("7"), QStringLiteral("S1"), QStringLiteral("sonodesk"), done);
    });
    QVERIFY(!answer.ok());
    QCOMPARE(int(answer.error().code), code);
    QVERIFY2(answer.error().detail.contains(detailHas), qPrintable(answer.error().detail));
    // Fault and HTTP errors name the operation in their detail. The time-out row is exempt from
    // this check.
    QVERIFY(answer.error().detail.contains(QStringLiteral("SQD_QueRenQuXiao")) || code == int(ErrorCode::WebServiceTimeout));
}

void tst_HospitalWebServices::wsdlIsReadOnceAndAgainAfterAFailure()
{
    SoapTestServer server;
    QVERIFY(server.listen());
    HospitalWebServices services(server.wsdlUrl());
    auto call = [&] {
        return waitFor([&](HospitalWebServices::Done done) {
            services.His_ReportFinsh_operator(QStringLiteral("Z"), QStringLiteral("H77"), QStringLiteral("I5"),
                                              QStringLiteral("501"), QStringLiteral("7"), QStringLiteral("db"), done);
        });
    };
    // The service is down at start-up: the call fails, and is not disabled for the day.
    server.wsdlStatus = 503;
    const Result<QString> down = call();
    QVERIFY(!down.ok());
    QCOMPARE(down.error().code, ErrorCode::WsdlUnreadable);
    // A WSDL read that fails stops before any operation is posted to the server.
    QCOMPARE(server.calls().size(), 0);
    server.wsdlStatus = 200;
    QVERIFY(call().ok());
    QVERIFY(call().ok());
    // The 2 counts the failed read at start-up plus a single read shared by the two good calls.
    QCOMPARE(server.wsdlReads(), 2); // once for the two good calls
    QCOMPARE(server.calls().size(), 2);
    QCOMPARE(valuesOf(server.calls().last().body),
             (QStringList{QStringLiteral("Z"), QStringLiteral("H77"), QStringLiteral("I5"), QStringLiteral("501"),
                          QStringLiteral("7"), QStringLiteral("db")}));
    // A failed call reads the description again before the next one.
    server.callStatus = 500;
    QVERIFY(!call().ok());
    server.callStatus = 200;
    QVERIFY(call().ok());
    // The failed call dropped the description, so the next call read it again, making 3 reads in
    // all.
    QCOMPARE(server.wsdlReads(), 3);
}

void tst_HospitalWebServices::serverImageDirectory_data()
{
    // Parts are joined with single backslashes. The leading pair of a UNC root and a drive root
    // are kept, and any other doubled separators collapse. For example, a root with a trailing
    // separator plus a sub-path with a leading one gives one separator.
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("directory");
    QTest::newRow("UNC root") << QStringLiteral("\\\\pacs\\images") << QStringLiteral("\\cs\\2024\\1")
                              << QStringLiteral("\\\\pacs\\images\\cs\\2024\\1");
    QTest::newRow("UNC root with a trailing separator") << QStringLiteral("\\\\pacs\\images\\") << QStringLiteral("\\cs\\1")
                                                        << QStringLiteral("\\\\pacs\\images\\cs\\1");
    QTest::newRow("drive root") << QStringLiteral("d:\\") << QStringLiteral("\\cs\\1") << QStringLiteral("d:\\cs\\1");
    QTest::newRow("doubled separators collapse") << QStringLiteral("\\\\pacs\\\\images") << QStringLiteral("\\\\cs\\1")
                                                 << QStringLiteral("\\\\pacs\\images\\cs\\1");
}

void tst_HospitalWebServices::serverImageDirectory()
{
    QFETCH(QString, root);
    QFETCH(QString, sub);
    QFETCH(QString, directory);
    QCOMPARE(ExamResult::serverImageDirectory(root, sub), directory);
}

void tst_HospitalWebServices::reportImageList_data()
{
    // Filled slot i (counted from 1) gives rpt<i>.jpg, joined with ';' in slot order. No filled
    // slot gives an empty string.
    QTest::addColumn<QList<bool>>("filled");
    QTest::addColumn<QString>("list");
    QTest::newRow("slots 1 and 3") << QList<bool>{true, false, true, false, false, false} << QStringLiteral("rpt1.jpg;rpt3.jpg");
    QTest::newRow("none") << QList<bool>{false, false, false, false, false, false} << QString();
    QTest::newRow("only 6") << QList<bool>{false, false, false, false, false, true} << QStringLiteral("rpt6.jpg");
}

void tst_HospitalWebServices::reportImageList()
{
    QFETCH(QList<bool>, filled);
    QFETCH(QString, list);
    // The values are copied into the six-slot array that reportImageList takes, so each row must
    // hold six entries for at().
    std::array<bool, 6> chosen{};
    for (int i = 0; i < 6; ++i)
        chosen[i] = filled.at(i);
    QCOMPARE(ExamResult::reportImageList(chosen), list);
}

// filledSlots marks slot i when a regular file rpt<i>.jpg exists in the folder. c1.jpg is not a
// slot name, and an empty path gives no filled slots.
void tst_HospitalWebServices::filledSlotsFromTheSavedFolder()
{
    QTemporaryDir folder;
    for (const char *name : {"rpt1.jpg", "rpt3.jpg", "c1.jpg"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("rpt2.jpg"))); // a folder is no picture
    QCOMPARE(ExamResult::reportImageList(ExamResult::filledSlots(folder.path())), QStringLiteral("rpt1.jpg;rpt3.jpg"));
    QCOMPARE(ExamResult::reportImageList(ExamResult::filledSlots(QString())), QString());
}

QTEST_GUILESS_MAIN(tst_HospitalWebServices)
#include "tst_HospitalWebServices.moc"
