#pragma once

#include "output/PrintLock.h"
#include "output/ReportPrintJob.h"
#include "output/Trepform.h"
#include "platform/IpcHub.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QPrinter;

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
    // Other features this one asks; empty hooks are features not in the build.
    struct Hooks
    {
        std::function<QString()> reportTitle;      // the current report title
        std::function<QString()> reportFormat;     // the chosen report format file name
        std::function<void()> storeChosenItems;    // the examination items of the part list
        std::function<void()> sendToWordPrinter;   // word-processor printing
        std::function<void()> noticesOnPreview;    // hospital notices sent on preview
        std::function<void()> openNewRecordWindow; // after printing ("CreateNewPatientArterPrinted")
        std::function<void()> noticesBeforePrint;
        std::function<void()> requestUploads;
        std::function<void()> noticesAfterPrint;
        PrinterFactory printerFactory = &defaultPrinter;
        std::function<bool(QPrinter &)> printDialog;
        // The preview's export file chooser (tests); default: a save dialog.
        std::function<QString(const QString &suggested, const QString &filter)> chooseExportFile;
    };

    PrintWiring(Tmainform &window, Station &station, DbConnection &main, RecordLifecycle *lifecycle,
                CurrentExamination *examination, DesktopOpener *desktop, QObject *parent = nullptr);
    ~PrintWiring() override;

    Hooks &hooks() { return m_hooks; }
    // The patient form (not owned; may be null): its positive flag, which the preview sets
    // and whose use the preview checks.
    void setPatientForm(TPatientForm *form);
    // The station's message hub (not owned; may be null): the fee request goes through it.
    void setMessageHub(IpcHub *hub) { m_hub = hub; }
    // The name the fee program gives itself on the hub.
    static const QString &feePeerName();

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


Q_SIGNALS:
    // A direct print ran to its end (printed or not).
    void directPrintFinished(sd::ReportPrintJob::Outcome outcome);

private:
    void updateCommands();
    void sendFeeRequest();
    void resetFee();
    void afterPrint();
    // The template file of the record's stored format (or the chosen or default one).
    Result<QString> templateFile(const QString &storedFormat) const;

    Tmainform &m_window;
    Station &m_station;
    DbConnection &m_main;
    QPointer<RecordLifecycle> m_lifecycle;
    QPointer<CurrentExamination> m_examination;
    DesktopOpener *m_desktop = nullptr;
    QPointer<IpcHub> m_hub;
    Hooks m_hooks;
    QPointer<Trepform> m_preview;
    QPointer<TPatientForm> m_form;
    bool m_feeConfirmed = false;
    bool m_positiveTouched = false;
    bool m_directPrintPending = false;
};

} // namespace sd
