#pragma once

#include "flow/DocumentCamera.h"
#include "flow/PaperFormStore.h"
#include "flow/RequestFormRepository.h"
#include "flow/SaneScanner.h"
#include "integration/HisPatientFile.h"
#include "records/RecordPart.h"
#include "window/RequestFormPanel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProgressDialog;

namespace sd {

class CommandRegistry;
class CurrentExamination;
class DesktopOpener;
class ExamPartsRecord;
class IpcHub;
class RecordLifecycle;
class RecordWiring;
class RequestFormsPanel;
class RunLog;
class Station;
class Tdm;
class Tmainform;
class WebServiceWiring;

// The request forms at the station: the panel "申请单列表" over the HIS interface tables
// and its commands (a new examination for a form or item, binding, unbinding, opening
// the bound examination, cancelling and billing through the web services), the paper
// forms (the scanner through SANE, the document camera over the message hub, the file a
// scanning program leaves, "查看扫描申请单") and the request forms' share of a HIS fill
// and of opening a record. Decides and reports through Messages. GUI thread.
class RequestFormsWiring : public QObject, public RequestFormPanel, public RecordPart
{
    Q_OBJECT

public:
    struct Services
    {
        Station *station = nullptr;
        Tdm *dm = nullptr;
        Tmainform *window = nullptr;
        CurrentExamination *examination = nullptr;
        RecordLifecycle *lifecycle = nullptr;  // may be null
        RecordWiring *records = nullptr;       // may be null
        WebServiceWiring *web = nullptr;       // may be null
        ExamPartsRecord *parts = nullptr;      // may be null
        DesktopOpener *desktop = nullptr;      // may be null
        IpcHub *hub = nullptr;                 // may be null: no document camera
    };
    struct Settings
    {
        bool hintScan = false;       // B_HintSanSQD
        QString localFormFile;       // S_SQD_LocalFn
        QString cameraTitle;         // Gpy_AppTitle
        int cameraTimeoutMs = DocumentCamera::defaultTimeoutMs;
    };

    RequestFormsWiring(Services services, Settings settings, RequestFormsPanel *panel, QObject *parent = nullptr);
    ~RequestFormsWiring() override;

    // RequestFormPanel.
    void loadPatient(const QString &id) override;
    void loadForms(const QString &patientId, const QString &formId) override;
    void loadItems(const QString &formId, const QString &itemId = {}) override;
    void loadFees(const QString &formId, const QString &itemId = {}, const QString &invoice = {});

    const QList<RequestForm> &forms() const { return m_forms; }
    const QList<RequestItem> &items() const { return m_items; }
    RequestFormsPanel *panel() const { return m_panel; }

    // The panel's commands (the selected row of its list).
    void createForForm();
    void createForItem();
    void bindForm();
    void bindItem();
    void unbindForm();
    void unbindItem();
    void openFormExamination();
    void openItemExamination();
    void cancelForm();
    void cancelItem();
    void billing(bool confirmation);

    // Paper forms.
    void scanPaperForm();
    void chooseScanner();
    void toggleScannerDialog();
    bool scannerDialogShown() const { return m_scannerDialog; }
    void takeCameraPicture();
    void viewScannedForm();
    // The scanned question after a HIS fill (B_HintSanSQD) and its answer.
    void askFormScanned();
    void answerFormScanned(bool scanned);

    // The save's step 5 with B_HintSanSQD: a record without a scanned form asks whether
    // to scan it now, then "申请单是否扫描完成？"; never refuses the save.
    int holds() const override { return 0; }
    int saveCheckStep() const override { return 5; }
    Status checkSave(bool autosave) override;

    // A HIS fill of the shown record (before its save).
    void hisFilled(const HisPatientData &data);
    // The shown record was opened: its patient's forms.
    void recordOpened();

    // Files a picture for the examination csid (the scanner's page): JPEG in the form
    // folder, its row, and the shell opens it. Shows its failure.
    Status filePicture(const QImage &page, const QString &csid);

    SaneScanner *scanner() const { return m_scanner; }
    DocumentCamera *camera() const { return m_camera; }

Q_SIGNALS:
    // A paper form was filed for csid at path (scanner or camera).
    void paperFormFiled(const QString &csid, const QString &path);
    // A scan or a camera picture ended without a form (tests).
    void paperFormFailed(const QString &text);

private:
    void declareCommands();
    RunLog &log() const;
    QWidget *dialogParent() const;
    void report(const Error &error, const QString &title);
    void reloadForms();
    // Lists the forms; applyToRecord: the shown record takes their patient ids as well.
    void listForms(const QString &patientId, const QString &formId, bool applyToRecord);
    void applyLoadedForms(const QString &formId);
    bool formChosen() const;
    bool itemChosen() const;
    const RequestForm *chosenForm() const;
    const RequestItem *chosenItem() const;
    // Binds the form (and the item) to toCsid after asking when another examination has
    // it; false (told) when it is refused or lost.
    bool claim(const QString &studyId, const QString &itemId, const QString &toCsid);
    Status fillFromForm(const QString &studyId, const RequestItem *item);
    bool fillRecord(PatientRecord &form, const QString &studyId, const RequestItem *item);
    void openExamination(const QString &csid);
    void createFor(const QString &studyId, const RequestItem *item);
    void scanFinished(const Result<QImage> &page);
    void open(const QString &path);
    QString today() const;

    Services m_services;
    Settings m_settings;
    QPointer<RequestFormsPanel> m_panel;
    std::unique_ptr<RequestFormRepository> m_repository;
    std::unique_ptr<PaperFormStore> m_store;
    SaneScanner *m_scanner = nullptr;
    DocumentCamera *m_camera = nullptr;
    QPointer<QProgressDialog> m_progress;
    QList<RequestForm> m_forms;
    QList<RequestItem> m_items;
    QString m_patientId; // what the form list shows
    QString m_formGid;
    QString m_scanCsid;  // the examination a running scan is for
    bool m_scannerDialog = false;
};

} // namespace sd
