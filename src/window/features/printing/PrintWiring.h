#pragma once

#include "output/PrintLock.h"
#include "output/PrintSeams.h"
#include "output/ReportChoice.h"
#include "output/ReportPrintJob.h"
#include "output/Trepform.h"
#include "platform/IpcHub.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace sd {

class CurrentExamination;
class DbConnection;
class DesktopOpener;
class RecordLifecycle;
class Station;
class TPatientForm;
class Tmainform;

// Puts report printing into the main window: "打印预览" (PreviewReport) and "直接打印",
// enabled while a record is shown; the report preview window; the fee confirmation
// state ("YYZ#TRUE"/"YYZ#FALSE" from the IPC hub); the print lock (ApplyPrintLock,
// EnableReportControls). The record lifecycle saves the record before a preview; the
// report editors' texts are saved with it. GUI thread; the window owns the wiring.
class PrintWiring : public QObject
{
    Q_OBJECT

public:
    PrintWiring(Tmainform &window, Station &station, DbConnection &main, RecordLifecycle *lifecycle,
                CurrentExamination *examination, DesktopOpener *desktop, QObject *parent = nullptr);
    ~PrintWiring() override;

    // The printer, its dialog and the export file chooser of every preview and print
    // (tests replace them).
    PrintSeams &hooks() { return m_seams; }
    // The patient form (not owned; may be null): its positive flag, which the preview sets
    // and whose use the preview checks.
    void setPatientForm(TPatientForm *form);
    // The chosen title and format (not owned; may be null: the settings' title and the
    // default format).
    void setReportChoice(const ReportChoice *choice) { m_choice = choice; }
    // The station's message hub (not owned; may be null): the fee request goes through it.
    void setMessageHub(IpcHub *hub) { m_hub = hub; }

    // "打印预览": the checks, the save, then the preview window. True when it is shown.
    bool PreviewReport();
    // "直接打印": the preview, then, 500 ms later, its "打印" and close.
    void DirectPrint();

    // The print lock of the record numbered csid on target.
    void ApplyPrintLock(const QString &csid, PrintLock::Target target);
    void EnableReportControls(bool on, PrintLock::Target target);

    // The fee program's answer ("YYZ#TRUE" / "YYZ#FALSE"); other texts are ignored.
    void onTextMessage(const QString &text);
    bool feeConfirmed() const { return m_feeConfirmed; }

    Trepform *preview() const { return m_preview; }
    // The report document the preview shows (null without a preview): the one the
    // occasions below are about.
    std::shared_ptr<ReportDocument> document() const;

Q_SIGNALS:
    // The preview is about to save the record (the examination items are stored first).
    void previewSaving();
    // The report goes to the word processor instead of the preview.
    void wordPrintRequested();
    // A preview was shown (or handed to the word processor): hospital notices go out.
    void previewShown();
    // Printing from the preview: before it, the uploads it asks for, after it.
    void aboutToPrint();
    void uploadsRequested();
    void printNoticesDue();
    // Printed, and "/config/Print" asks for a new record afterwards.
    void newRecordAfterPrintRequested();
    // A direct print ran to its end (printed or not).
    void directPrintFinished(sd::ReportPrintJob::Outcome outcome);

private:
    void updateCommands();
    void sendFeeRequest();
    void resetFee();
    void afterPrint();
    // The format chosen at the station: the status bar's, else the record parts'.
    QString chosenFormat() const;

    Tmainform &m_window;
    Station &m_station;
    DbConnection &m_main;
    QPointer<RecordLifecycle> m_lifecycle;
    QPointer<CurrentExamination> m_examination;
    DesktopOpener *m_desktop = nullptr;
    QPointer<IpcHub> m_hub;
    PrintSeams m_seams;
    const ReportChoice *m_choice = nullptr;
    QPointer<Trepform> m_preview;
    QPointer<TPatientForm> m_form;
    bool m_feeConfirmed = false;
    bool m_positiveTouched = false;
    bool m_directPrintPending = false;
};

} // namespace sd
