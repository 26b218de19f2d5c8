/*
 * Wires the examination-parts feature into the station window. `attach` builds the part catalogue,
 * the item repository and the form-field adapter, and gives them to an ExamPartsRecord placed on
 * the patient-info page. It then puts an ExamPartsPanel below the record and connects the panel's
 * signals. The part dialog is created on the first request and reused after that; its maintenance
 * and order requests open modal editors over the same catalogue, and the dialog reads the
 * catalogue again when they close. A settings-menu command runs the billing-to-parts
 * synchronisation behind a cancellable progress window. `windowClosing` drops the database-backed
 * objects, and the command and dialog handlers test `m_catalogue` before they do any work.
 */
#include "window/features/parts/PartsFeature.h"

#include "app/BillingItemSource.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/SettingDeclarations.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "report/EditorKeys.h"
#include "report/BillingPartSync.h"
#include "report/ExamItemsRepository.h"
#include "report/InterfaceBillingItems.h"
#include "report/ExamPartKeys.h"
#include "report/PartCatalogue.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/ReportControls.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "window/features/parts/ExamPartsPanel.h"
#include "window/features/parts/ExamPartsRecord.h"
#include "window/features/parts/HospitalItemFields.h"
#include "window/features/parts/TFixJianChaForm.h"
#include "window/features/parts/TRepairButSortForm.h"
#include "window/features/parts/Tjianchapartform.h"
#include "window/features/records/RecordWiring.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// The form's "HIS项目" and "申请单号" fields (TPatientForm::field), as the parts write them.
class FormHospitalFields : public HospitalItemFields
{
public:
    // The form is held as a QPointer, so once the form is destroyed, reads return an empty string
    // and writes do nothing instead of touching a deleted widget.
    explicit FormHospitalFields(TPatientForm *form) : m_form(form) {}
    QString itemIds() const override { return text(QStringLiteral("HisItemId")); }
    QString combinedId() const override { return text(QStringLiteral("hbsqdguid")); }
    void setItemIds(const QString &ids) override { setText(QStringLiteral("HisItemId"), ids); }
    void setCombinedId(const QString &id) override { setText(QStringLiteral("hbsqdguid"), id); }

private:
    // Gives null when the form is gone or when its field for the column is not a QLineEdit,
    // because qobject_cast returns null for other widget types.
    QLineEdit *edit(const QString &column) const
    {
        return m_form ? qobject_cast<QLineEdit *>(m_form->field(column)) : nullptr;
    }
    QString text(const QString &column) const
    {
        QLineEdit *line = edit(column);
        // A missing field reads as an empty string, so callers cannot tell an absent field from a
        // blank one.
        return line ? line->text() : QString();
    }
    void setText(const QString &column, const QString &value)
    {
        // A write to a missing field is dropped without a message.
        if (QLineEdit *line = edit(column))
            line->setText(value);
    }
    QPointer<TPatientForm> m_form;
};

// The same id declares the menu action and binds its handler in attach, so both uses must keep the
// same text.
const QString syncCommand = QStringLiteral("N_SyncBillingParts");
const QString syncCaption = QStringLiteral("同步InterFace_itemFee表中的项目到ReportHelper脏器列表1中去");

// Runs the synchronisation with a progress window that can stop it, and says what it did.
void syncBillingParts(BillingItemSource &billing, PartCatalogue &catalogue, RunLog &log, QWidget *owner)
{
    // The range starts at 0..1 and the callback widens it once the total is known; with a 300 ms
    // minimum duration, a quick run never shows the window.
    QProgressDialog progress(QStringLiteral("正在同步收费项目到检查部位......"), QStringLiteral("取消"), 0, 1, owner);
    progress.setObjectName(QStringLiteral("SyncBillingProgress"));
    progress.setWindowTitle(syncCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // The maximum is kept at least 1 so that a run with zero items does not get a 0..0 range,
    // which QProgressDialog shows as a busy indicator. The callback returns false once the user
    // presses 取消, which asks the run to stop; the report then has `cancelled` set.
    const Result<BillingSyncReport> done = BillingPartSync::run(billing, catalogue, [&progress](int index, int total) {
        progress.setMaximum(std::max(total, 1));
        progress.setValue(index);
        return !progress.wasCanceled();
    });
    // Hides the progress window before any message box opens.
    progress.reset();
    // On failure the technical text goes to the run log and the user text goes to the warning; no
    // counts are shown.
    if (!done) {
        log.error(syncCaption, done.error().logText());
        Messages::warning(QStringLiteral("同步失败:") + done.error().userText(), syncCaption, owner);
        return;
    }
    const BillingSyncReport &report = done.value();
    // For example, total 10, updated 3, inserted 5 and skipped 2 give four lines. A cancelled run
    // adds a note that the items handled before the stop stay synchronised.
    const QString text = QStringLiteral("收费项目: %1\n更新部位: %2\n新增部位: %3\n没有名称而跳过: %4")
                             .arg(report.total)
                             .arg(report.updated)
                             .arg(report.inserted)
                             .arg(report.skipped)
                         + (report.cancelled ? QStringLiteral("\n\n同步已取消，之前的项目已同步。") : QString());
    // The log entry gets a copy flattened to one line, while the message box keeps the line
    // breaks.
    log.add(syncCaption, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    Messages::information(text, syncCaption, owner);
}

} // namespace

PartsFeature::PartsFeature() = default;
PartsFeature::~PartsFeature() = default;

// Declares the part keys so that the default category, method and route read in attach have
// registered settings.
void PartsFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(examPartKeys());
}

void PartsFeature::attach(FeatureContext &context)
{
    Station &station = context.station;
    Tmainform &window = context.window;
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    RecordWiring *wiring = context.find<RecordWiring>();
    // Without both providers, nothing is built: no record, no panel, no command and no dialog.
    if (!lifecycle || !wiring)
        return;
    // The catalogue uses the modconnect connection and the item repository uses the mainconnect
    // connection, so they work on different connections.
    m_catalogue = std::make_unique<PartCatalogue>(context.dm.modconnect());
    m_items = std::make_unique<ExamItemsRepository>(context.dm.mainconnect());
    // The adapter accepts a null form and then reads empty text and ignores writes.
    m_fields = std::make_unique<FormHospitalFields>(wiring->form());

    ExamPartsRecord::Services services;
    services.examination = &context.examination;
    services.catalogue = m_catalogue.get();
    services.items = m_items.get();
    services.fields = m_fields.get();
    services.log = &station.log();
    // The record's SQL folder is the "sql" subfolder of the station folder.
    services.sqlFolder = QDir(station.folder()).filePath(QStringLiteral("sql"));
    QWidget *page = window.rightPanel()->page(RightPanel::PatientInfo);
    // The patient-info page is the parent of the record and owns it; `m_record` only tracks it.
    m_record = new ExamPartsRecord(services, page);
    TSystemParams &settings = station.settings();
    // These settings are read once here; afterwards only the auto-select checkbox changes one of
    // them.
    m_record->setEasyHisPort(settings.read(hospitalInterfaceKeys().useEasyHisPort));
    m_record->setAutoSelectNotExamined(settings.read(templateKeys().autoSelectNotExamPart));
    ExamDescriptors defaults;
    defaults.category = settings.read(examPartKeys().defaultCategory);
    defaults.method = settings.read(examPartKeys().defaultMethod);
    defaults.route = settings.read(examPartKeys().defaultRoute);
    m_record->setDefaultDescriptors(defaults);
    // The record joins the lifecycle before it is provided, so features that find it later get a
    // record that already follows the lifecycle.
    m_record->join(*lifecycle);
    context.provide(m_record.data());

    // Reuses the page's layout when it has one, otherwise gives the page a vertical layout.
    QLayout *layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    m_panel = new ExamPartsPanel(*m_record, page);
    layout->addWidget(m_panel);
    window.reportControls().add(m_panel->reportControls());
    m_panel->autoSelect()->setChecked(settings.read(templateKeys().autoSelectNotExamPart));
    // Toggling the checkbox updates the record at once and writes the setting; the settings are
    // saved only when the write returns true.
    QObject::connect(m_panel->autoSelect(), &QCheckBox::toggled, m_record, [this, &settings](bool on) {
        m_record->setAutoSelectNotExamined(on);
        if (settings.write(templateKeys().autoSelectNotExamPart, on))
            (void)settings.Save();
    });
    RightPanel *panel = window.rightPanel();
    QObject::connect(m_record, &ExamPartsRecord::templateTermsRequested, panel,
                     [panel] { panel->select(RightPanel::TemplateTerms); });

    // A checker of the EnableEditMod right. It is copied into the sync command and into every
    // dialog, so each catalogue change asks for the right at the moment of the change.
    const std::function<bool()> editGuard = RightsGuard::checker(station, Right::EnableEditMod, &window);
    CurrentExamination *examination = &context.examination;
    // Becomes null if the main window is destroyed, so the handlers never hold a dangling parent.
    QPointer<QWidget> owner(&window);

    // The part list from the billing items: the hospital interfaces' own source when a
    // feature before this one provides it, else the interface tables.
    BillingItemSource *billing = context.find<BillingItemSource>();
    // The fallback source over the interface tables is owned by `m_billing`; a source provided by
    // another feature is only borrowed.
    if (!billing) {
        m_billing = std::make_unique<InterfaceBillingItems>(context.dm.mainconnect());
        billing = m_billing.get();
    }
    window.menus()->settingsMenu->addAction(window.commands().declare(syncCommand, syncCaption));
    // The panel is the handler's context object. The handler does nothing after windowClosing has
    // cleared the catalogue, and it checks the edit right before the sync starts.
    window.commands().onTriggered(syncCommand, m_panel, [this, billing, editGuard, owner, &station] {
        if (m_catalogue && editGuard())
            syncBillingParts(*billing, *m_catalogue, station.log(), owner);
    });

    QObject::connect(m_panel, &ExamPartsPanel::partDialogRequested, m_panel, [this, &settings, editGuard, examination, owner] {
        // The dialog opens only for an open examination.
        if (!examination->isOpen() || !m_catalogue)
            return;
        // The dialog is built once, parented to the main window and tracked by a QPointer; later
        // requests reuse it.
        if (!m_dialog) {
            m_dialog = new Tjianchapartform(*m_catalogue, settings, owner);
            m_dialog->setEditGuard(editGuard);
            // The dialog closes only when the record accepts the choice; otherwise it stays open
            // with its ticks.
            QObject::connect(m_dialog, &Tjianchapartform::confirmRequested, m_dialog, [this](const PartChoice &choice) {
                if (m_record && m_record->confirm(choice, m_dialog))
                    m_dialog->accept();
            });
            // The maintenance and order windows change the list the dialog shows: it
            // reads it again afterwards, keeping its ticks.
            QObject::connect(m_dialog, &Tjianchapartform::partMaintenanceRequested, m_dialog, [this, editGuard] {
                TFixJianChaForm form(*m_catalogue, m_dialog);
                form.setEditGuard(editGuard);
                form.reload();
                form.exec();
                m_dialog->reloadCatalogue();
            });
            QObject::connect(m_dialog, &Tjianchapartform::partOrderRequested, m_dialog, [this, editGuard] {
                TRepairButSortForm form(*m_catalogue, m_dialog);
                form.setEditGuard(editGuard);
                form.reload();
                form.exec();
                m_dialog->reloadCatalogue();
            });
        }
        // Each opening reloads the dialog from the record's current part text and descriptors, and
        // says whether the last combination should be ticked.
        m_dialog->prepare(m_record->partText(), m_record->descriptors(), m_record->offersLastCombination());
        // Shown non-modally and raised, so a repeated request brings the open dialog to the front.
        m_dialog->show();
        m_dialog->raise();
    });
}

// Only the catalogue, item repository and fallback billing source are released. The record, panel,
// fields and dialog stay.
void PartsFeature::windowClosing()
{
    m_catalogue.reset();
    m_items.reset();
    m_billing.reset();
}

} // namespace sd
