#pragma once

#include "core/Result.h"
#include "integration/ExamResult.h"
#include "integration/HospitalWebServices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

namespace sd {

class CurrentExamination;
class PrintWiring;
class RecordLifecycle;
class Station;
class Tdm;
class Tmainform;

// The hospital web services at the station: the finished report goes back to the HIS
// (ReturnExamResult) and the physical-examination system (ReturnExamResultToTiJian) when
// the preview opens and after printing, the billing confirmation after printing
// (His_ReportFinsh_operator), and the menu items "上传到体检系统",
// "His申请单及费用确认并传入确认人" and the local interface's test. Calls at printing
// never hold printing up: their failures go to the log. Calls the user starts show
// their failure, and "操作成功,返回:" + the result on success. GUI thread.
class WebServiceWiring : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        bool useHisPort = false;              // useHisPort
        bool returnToHisOnPreview = false;    // B_Retun_ToHisOnPrintView
        bool returnToTiJianOnPreview = false; // B_Retun_ToTJOnPrintView
        bool returnReportFinished = false;    // B_return_ReportFinsher
        bool useHisReturn = false;            // B_useHis_ReturnPort
        bool useTiJianReturn = false;         // B_useTiJian_ReturnPort
        QString databaseName;                 // what the services are told
    };

    // services: null when "/config/pacs" "B_useWebUpload" is off (the calls are then
    // skipped, said once in the log).
    WebServiceWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                     RecordLifecycle *lifecycle, HospitalWebServices *services, Settings settings,
                     QObject *parent = nullptr);

    // The print-image slots that hold a picture now (without it: the saved record's
    // "rpt<N>.jpg" files).
    void setFilledSlots(std::function<std::array<bool, 6>()> filledSlots) { m_filledSlots = std::move(filledSlots); }

    // Printing's occasions.
    void connectPrinting(PrintWiring &printing);
    void previewShown();
    void printed();

    // The shown record's report as the services take it (read from the saved record).
    Result<ExamResult> shownResult() const;
    // The source code, department and staff of the shown record's calls.
    QString sourceCode() const;

    // The request-form commands (the request-form list): each shows its outcome.
    void cancelRequestForm(const QString &formId, const QString &formSubItem1);
    void cancelRequestItem(const QString &itemSubItem6, const QString &itemCode, const QString &itemSubItem5);
    void confirmReportBilling(const QString &formId, const QString &formSubItem1);
    // "上传到体检系统".
    void uploadToTiJian();
    // "His申请单及费用确认并传入确认人".
    void confirmHisItems();
    // The main menu's test of the local interface.
    void testEmrTree();

    HospitalWebServices *services() const { return m_services; }

Q_SIGNALS:
    // A call ended (tests and the log viewer follow them): operation, ok, text.
    void callFinished(const QString &operation, bool ok, const QString &text);

private:
    bool available(const QString &what);
    // A call whose failure is only logged.
    HospitalWebServices::Done logged(const QString &operation, const QString &logTitle = {});
    // A call the user started: the failure or "操作成功,返回:" + result is shown.
    HospitalWebServices::Done shown(const QString &operation, const QString &successText = {});
    void returnResult(const ExamResult &result, bool toHis, bool toTiJian);

    Station &m_station;
    Tdm &m_dm;
    Tmainform &m_window;
    CurrentExamination &m_examination;
    QPointer<RecordLifecycle> m_lifecycle;
    QPointer<HospitalWebServices> m_services;
    Settings m_settings;
    bool m_missingLogged = false;
    std::function<std::array<bool, 6>()> m_filledSlots;
};

} // namespace sd
