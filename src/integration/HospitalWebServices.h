#pragma once

#include "core/Result.h"
#include "integration/ExamResult.h"
#include "integration/WsdlDescription.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace sd {

// The hospital's web services (TCallWebServices): our SOAP 1.1 caller. The service's
// WSDL is read once, on the first call, for the endpoint, the namespace and each
// operation's SOAPAction and parameter names; the operations below send their arguments
// in the order given, take the first result element of the answer and end after
// callTimeoutMs. TLS certificates are verified (an invalid one fails the call). After a
// failed call the WSDL is read again on the next one: a service that was down at
// start-up, or moved, works again without a restart.
//
// Calls never block: done is called once, later, on the GUI thread, with the result
// text or the failure. Failures are values; what the user sees is the caller's choice.
class HospitalWebServices : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const Result<QString> &result)>;

    // How long one HTTP exchange (the WSDL or a call) may take.
    static constexpr int callTimeoutMs = 20000;

    explicit HospitalWebServices(const QUrl &wsdl, QObject *parent = nullptr);
    ~HospitalWebServices() override;

    const QUrl &wsdl() const { return m_wsdl; }
    // Another time-out than callTimeoutMs (tests).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // The tests' and the menu item's service on this machine:
    // "http://localhost/exInterface/HisInterface.asmx?WSDL".
    static QUrl localInterfaceWsdl();

    // Any operation of the WSDL with its arguments in order.
    void call(const QString &operation, const QStringList &arguments, Done done);

    // operation "1" confirm, "2" cancel.
    void SQD_QueRenQuXiao(const QString &formId, const QString &sourceCode, const QString &operation,
                          const QString &departmentCode, const QString &staffNumber, const QString &formSubItem1,
                          const QString &databaseName, Done done);
    void SQD_SubItemOP(const QString &itemSubItem6, const QString &itemCode, const QString &sourceCode,
                       const QString &departmentCode, const QString &staffNumber, const QString &itemSubItem5,
                       const QString &databaseName, Done done);
    void His_ReportFinsh_operator(const QString &sourceCode, const QString &formOrHisPatientId,
                                  const QString &formSubItem1OrHisItemId, const QString &departmentCode,
                                  const QString &staffNumber, const QString &databaseName, Done done);
    void His_QueRenAndQueFeiItemsAndsendReportFinsher(const QString &sourceCode, const QString &pacsPatientId,
                                                      const QString &hisPatientId, const QString &hisItemId,
                                                      const QString &departmentCode, const QString &staffNumber,
                                                      const QString &csid, const QString &databaseName, Done done);
    void ReturnExamResult(const ExamResult &result, Done done);
    // As ReturnExamResult with "US" in place of the diagnostic device.
    void ReturnExamResultToTiJian(const ExamResult &result, Done done);
    void GetPatEMRTree_ByCaseID(const QString &first, const QString &second, Done done);

    // The arguments of ReturnExamResult in wire order (dates as xsd:dateTime).
    static QStringList examResultArguments(const ExamResult &result, const QString &device);

private:
    void withDescription(std::function<void(const Result<WsdlDescription> &)> next);
    void send(const WsdlDescription &description, const QString &operation, const QStringList &arguments, Done done);
    void forgetDescription() { m_description.reset(); }

    QUrl m_wsdl;
    int m_timeoutMs = callTimeoutMs;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<WsdlDescription> m_description;
    bool m_readingWsdl = false;
    QList<std::function<void(const Result<WsdlDescription> &)>> m_waiting;
};

} // namespace sd
