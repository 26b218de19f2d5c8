/*
 * Calls the hospital's SOAP web services over Qt networking. The WSDL is fetched once, on the
 * first call, and cached in m_description. Calls that arrive while it is being fetched queue in
 * m_waiting and all get the same result. send checks the operation and its argument count against
 * the description, posts a SOAP envelope to the described endpoint and hands the first result, or
 * an error, to the caller's callback. A failed exchange, an unknown operation or a wrong count
 * drops the description, so the next call reads the WSDL again. The named service methods only fix
 * each operation's name and argument order.
 */
#include "integration/HospitalWebServices.h"

#include "integration/SoapEnvelope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <utility>

namespace sd {

namespace {

// A failed exchange as an error: the time-out named, a SOAP fault's text when the
// answer carries one (a service answers faults with HTTP 500), the HTTP status else.
Error replyError(QNetworkReply *reply, const QByteArray &body, const QString &what, int timeoutMs)
{
    // The transfer time-out set through requestFor aborts the reply, which Qt reports as
    // OperationCanceledError, so both codes count as no answer.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return makeError(ErrorCode::WebServiceTimeout,
                         QStringLiteral("%1: no answer within %2 ms").arg(what).arg(timeoutMs));
    const Result<QString> fault = SoapEnvelope::firstResult(body);
    // Only a body that parses as a SOAP fault is reported as a fault; any other body falls through
    // to the HTTP status.
    if (!fault && fault.error().code == ErrorCode::WebServiceFault)
        return makeError(ErrorCode::WebServiceFault, what + QStringLiteral(": ") + fault.error().detail);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP answer arrived; then only Qt's error text is given.
    return makeError(ErrorCode::WebServiceFailed, status > 0 ? QStringLiteral("%1: HTTP %2 %3").arg(what).arg(status).arg(reply->errorString())
                                                             : what + QStringLiteral(": ") + reply->errorString());
}

QNetworkRequest requestFor(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects only to the same or a safer scheme; certificates are always checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

HospitalWebServices::HospitalWebServices(const QUrl &wsdl, QObject *parent)
    : QObject(parent)
    , m_wsdl(wsdl)
    , m_network(new QNetworkAccessManager(this))
{
}

HospitalWebServices::~HospitalWebServices()
{
    // Queued callbacks are dropped without being called. Replies still running use this object as
    // their connection context, so their handlers no longer run.
    m_waiting.clear();
}

// Built anew on each call: the WSDL of a service on localhost.
QUrl HospitalWebServices::localInterfaceWsdl()
{
    return QUrl(QStringLiteral("http://localhost/exInterface/HisInterface.asmx?WSDL"));
}

void HospitalWebServices::withDescription(std::function<void(const Result<WsdlDescription> &)> next)
{
    // With a cached description the callback runs at once, before this returns.
    if (m_description) {
        next(*m_description);
        return;
    }
    m_waiting.append(std::move(next));
    // A fetch is already running, so this callback waits for its result.
    if (m_readingWsdl)
        return;
    const QString scheme = m_wsdl.scheme().toLower();
    if (!m_wsdl.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The list is taken out before the callbacks run, so a callback that calls again starts a
        // new round instead of adding to the list being walked.
        const auto waiting = std::exchange(m_waiting, {});
        const Error error = makeError(ErrorCode::WsdlUnreadable, QStringLiteral("not an http(s) address: \"%1\"").arg(m_wsdl.toString()));
        for (const auto &callback : waiting)
            callback(error);
        return;
    }
    m_readingWsdl = true;
    // The WSDL fetch uses the same time-out and redirect rule as the calls.
    QNetworkReply *reply = m_network->get(requestFor(m_wsdl, m_timeoutMs));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_readingWsdl = false;
        // A reply that was never opened has nothing to read, so the body is empty.
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        Result<WsdlDescription> description = reply->error() == QNetworkReply::NoError
                                                  ? WsdlDescription::parse(body, m_wsdl)
                                                  : Result<WsdlDescription>(replyError(reply, body, m_wsdl.toString(), m_timeoutMs));
        // Every failure but a time-out is reported as WsdlUnreadable with its detail kept.
        // Failures are not cached, so the next call fetches again.
        if (!description && description.error().code != ErrorCode::WebServiceTimeout)
            description = makeError(ErrorCode::WsdlUnreadable, description.error().detail);
        if (description)
            m_description = description.value();
        // Callbacks queued during the fetch all get this same result.
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &callback : waiting)
            callback(description);
    });
}

void HospitalWebServices::call(const QString &operation, const QStringList &arguments, Done done)
{
    QPointer<HospitalWebServices> self(this);
    // The callback may run after the fetch; the guard skips it once this object is gone.
    withDescription([self, operation, arguments, done](const Result<WsdlDescription> &description) {
        if (!self)
            return;
        if (!description) {
            done(description.error());
            return;
        }
        self->send(description.value(), operation, arguments, done);
    });
}

void HospitalWebServices::send(const WsdlDescription &description, const QString &operation,
                               const QStringList &arguments, Done done)
{
    // Operations are looked up by their exact name as the WSDL lists it.
    const auto found = description.operations.constFind(operation);
    if (found == description.operations.cend()) {
        forgetDescription();
        done(makeError(ErrorCode::WebServiceFailed, QStringLiteral("%1: not an operation of %2").arg(operation, m_wsdl.toString())));
        return;
    }
    if (found->parameters.size() != arguments.size()) {
        forgetDescription();
        done(makeError(ErrorCode::WebServiceFailed, QStringLiteral("%1: the service takes %2 arguments, %3 given")
                                                        .arg(operation)
                                                        .arg(found->parameters.size())
                                                        .arg(arguments.size())));
        return;
    }
    QNetworkRequest request = requestFor(description.endpoint, m_timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    // SOAPAction is sent in double quotes, as SOAP 1.1 over HTTP expects.
    request.setRawHeader("SOAPAction", '"' + found->soapAction.toUtf8() + '"');
    QNetworkReply *reply = m_network->post(request, SoapEnvelope::request(description.targetNamespace, operation,
                                                                          found->parameters, arguments));
    connect(reply, &QNetworkReply::finished, this, [this, reply, operation, done] {
        reply->deleteLater();
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        if (reply->error() != QNetworkReply::NoError) {
            // The service may have moved or changed: its description is read again.
            forgetDescription();
            done(replyError(reply, body, operation, m_timeoutMs));
            return;
        }
        Result<QString> result = SoapEnvelope::firstResult(body);
        // A fault or an unreadable answer keeps its error code and gets the operation name in
        // front of its detail.
        if (!result)
            result = makeError(result.error().code, operation + QStringLiteral(": ") + result.error().detail);
        done(result);
    });
}

QStringList HospitalWebServices::examResultArguments(const ExamResult &result, const QString &device)
{
    // One timestamp, in ISO form without a zone, fills both of the last two arguments.
    const QString now = result.now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Thirteen arguments in the service's parameter order; send rejects the call when the WSDL
    // lists a different count.
    return {result.pacsPatientId, result.hisPatientId, result.hisItemId, result.csid, result.reportDoctor,
            result.examiningDoctor, result.findings, result.impression, result.imageDirectory, result.imageList,
            device, now, now};
}

void HospitalWebServices::SQD_QueRenQuXiao(const QString &formId, const QString &sourceCode, const QString &operation,
                                           const QString &departmentCode, const QString &staffNumber,
                                           const QString &formSubItem1, const QString &databaseName, Done done)
{
    call(QStringLiteral("SQD_QueRenQuXiao"),
         {formId, sourceCode, operation, departmentCode, staffNumber, formSubItem1, databaseName}, std::move(done));
}

void HospitalWebServices::SQD_SubItemOP(const QString &itemSubItem6, const QString &itemCode, const QString &sourceCode,
                                        const QString &departmentCode, const QString &staffNumber,
                                        const QString &itemSubItem5, const QString &databaseName, Done done)
{
    // A fixed "0" goes in as the fourth argument, between sourceCode and departmentCode.
    call(QStringLiteral("SQD_SubItemOP"),
         {itemSubItem6, itemCode, sourceCode, QStringLiteral("0"), departmentCode, staffNumber, itemSubItem5, databaseName},
         std::move(done));
}

void HospitalWebServices::His_ReportFinsh_operator(const QString &sourceCode, const QString &formOrHisPatientId,
                                                   const QString &formSubItem1OrHisItemId,
                                                   const QString &departmentCode, const QString &staffNumber,
                                                   const QString &databaseName, Done done)
{
    call(QStringLiteral("His_ReportFinsh_operator"),
         {sourceCode, formOrHisPatientId, formSubItem1OrHisItemId, departmentCode, staffNumber, databaseName},
         std::move(done));
}

void HospitalWebServices::His_QueRenAndQueFeiItemsAndsendReportFinsher(
    const QString &sourceCode, const QString &pacsPatientId, const QString &hisPatientId, const QString &hisItemId,
    const QString &departmentCode, const QString &staffNumber, const QString &csid, const QString &databaseName,
    Done done)
{
    // A fixed "1" goes in as the fifth argument, after hisItemId.
    call(QStringLiteral("His_QueRenAndQueFeiItemsAndsendReportFinsher"),
         {sourceCode, pacsPatientId, hisPatientId, hisItemId, QStringLiteral("1"), departmentCode, staffNumber, csid,
          databaseName},
         std::move(done));
}

void HospitalWebServices::ReturnExamResult(const ExamResult &result, Done done)
{
    call(QStringLiteral("ReturnExamResult"), examResultArguments(result, result.device), std::move(done));
}

void HospitalWebServices::ReturnExamResultToTiJian(const ExamResult &result, Done done)
{
    // Unlike ReturnExamResult, the device argument is always "US" here, whatever result.device
    // holds.
    call(QStringLiteral("ReturnExamResultToTiJian"), examResultArguments(result, QStringLiteral("US")),
         std::move(done));
}

void HospitalWebServices::GetPatEMRTree_ByCaseID(const QString &first, const QString &second, Done done)
{
    // Both texts are passed through in this order.
    call(QStringLiteral("GetPatEMRTree_ByCaseID"), {first, second}, std::move(done));
}

} // namespace sd
