/*
 * Connects the RecordLifecycle to the main window. fillHooks gives the start-up and exit steps
 * their record actions, and these check for a lifecycle because attach may never build one. attach
 * builds the lifecycle from the station, the data module and the examination numbers, and places
 * the TPatientForm on "病人资料". It registers two parts through which the lifecycle reads and shows a
 * record: the form with the report format, and the print-image slots. It then declares the
 * new-record and save commands and keeps the command states in step with the examination and
 * lifecycle signals. The form, the window title, the autosave timer, the lock pane and the
 * number-rule commands are all driven from those signals.
 */
#include "window/features/records/RecordWiring.h"

#include "app/AuthoriseEdit.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainTimers.h"
#include "window/MainToolBar.h"
#include "window/ReportControls.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "app/WidgetNames.h"
#include "capture/PrintImageSlots.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "platform/DesktopOpener.h"
#include "records/RecordLifecycle.h"
#include "records/TCsnoRuleForm.h"
#include "records/TPatientForm.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace sd {

// Lets the lifecycle read the patient fields from the form and show a record's fields in it.
// Before attach has set the form or window, reading and showing do nothing.
class RecordWiring::FormPart : public RecordPart
{
public:
    explicit FormPart(RecordWiring &wiring)
        : m_wiring(wiring)
    {
    }
    using RecordPart::read;
    using RecordPart::show;
    // This part answers for the patient fields and the report format. Print images come from
    // PrintSlotsPart.
    int holds() const override { return Form | Format; }
    void read(PatientRecord &form) override
    {
        if (m_wiring.m_form)
            form = m_wiring.m_form->values();
    }
    void show(const PatientRecord &form) override
    {
        if (m_wiring.m_form)
            m_wiring.m_form->showRecord(form);
    }
    // The format chosen in the status bar ("报告格式").
    void readReportFormat(QString &format) const override
    {
        if (m_wiring.m_window)
            format = m_wiring.m_window->statusPanes()->reportFormat->currentText();
    }

private:
    RecordWiring &m_wiring;
};

namespace {

// The six print-image slots as the record's print images.
class PrintSlotsPart : public QObject, public RecordPart
{
public:
    // Parented to the slots, the part is deleted with them.
    explicit PrintSlotsPart(PrintImageSlots &printSlots)
        : QObject(&printSlots)
        , m_slots(printSlots)
    {
    }
    using RecordPart::read;
    using RecordPart::show;
    int holds() const override { return Images; }
    // The slots hold the full pictures: the save writes them, not the boxes' scaled copies.
    void read(PrintImages &images) override { images = m_slots.images(); }
    void show(const PrintImages &images) override { m_slots.setImages(images); }

private:
    PrintImageSlots &m_slots;
};

} // namespace

RecordWiring::RecordWiring(Station &station, CurrentExamination &examination, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_examination(&examination)
{
}

RecordWiring::~RecordWiring() = default;

void RecordWiring::fillHooks(StartupSteps &steps, ShutdownSteps &shutdown)
{
    steps.createFirstRecord = [this] { createRecord(int(RecordLifecycle::CreateVariant::Full)); };
    // Without a lifecycle, saving and deleting report RecordNotOpen, but releasing the lock
    // succeeds, as no lock is held.
    shutdown.saveRecord = [this]() -> Status {
        return m_lifecycle ? m_lifecycle->SaveRecord() : Status(makeError(ErrorCode::RecordNotOpen));
    };
    shutdown.releaseRecordLock = [this]() -> Status { return m_lifecycle ? m_lifecycle->releaseShownLock() : Status(); };
    shutdown.deleteEmptyRecords = [this](const QString &room) -> Status {
        return m_lifecycle ? m_lifecycle->deleteEmptyRecords(room) : Status(makeError(ErrorCode::RecordNotOpen));
    };
}

void RecordWiring::attach(Tmainform &window)
{
    Tdm *dm = m_station.dm();
    // With no data module, or when already attached, nothing is built, so a second call cannot
    // replace the lifecycle.
    if (!dm || m_lifecycle)
        return;
    m_window = &window;
    m_numbers = std::make_unique<ExaminationNumbers>(m_station.settings(), dm->mainconnect());
    // A rule that fails to load is logged, and attaching goes on.
    if (Status rule = m_numbers->LoadNumberRule(); !rule)
        m_station.log().error(QStringLiteral("超声号"), rule.error().logText());

    RecordContext context;
    context.main = &dm->mainconnect();
    // Templates are offered only when their connection is up. Otherwise the lifecycle gets null.
    context.templates = dm->templateConnected() ? &dm->modconnect() : nullptr;
    context.log = &m_station.log();
    context.user = &m_station.user();
    context.numbers = m_numbers.get();
    context.roomName = m_station.roomName();
    context.stationFolder = m_station.folder();
    context.roots = dm->savePath();
    context.settings = RecordSettings::read(m_station.settings());
    context.positiveNegativeDefault = dm->LookupDictionary(QStringLiteral("阴阳性默认值"));
    m_lifecycle = std::make_unique<RecordLifecycle>(std::move(context), *m_examination);

    // The form on "病人资料".
    QWidget *page = window.rightPanel()->page(RightPanel::PatientInfo);
    // The page's own layout is used if it has one. Otherwise a new one is made.
    auto layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    m_form = new TPatientForm(page);
    layout->addWidget(m_form);
    fillPickLists();

    m_formPart = std::make_unique<FormPart>(*this);
    m_lifecycle->addPart(m_formPart.get());
    // This second part makes the saved and shown print images those of the capture page's slots.
    joinPrintSlots(*m_lifecycle, *window.capturePage()->printSlots);
    RecordHooks &hooks = m_lifecycle->hooks();
    // The connection check's result is dropped.
    hooks.checkConnection = [dm] { (void)dm->CheckConnection(); };
    // Saving a finished report past the edit time limit asks for the second password.
    hooks.AuthoriseEdit = [this] { return AuthoriseEdit(m_station, m_station.user(), m_window); };

    // Commands.
    CommandRegistry &commands = window.commands();
    MainToolBar *tools = window.tools();
    // Each variant's command is always allowed and creates a record of that variant. The returned
    // action lets the caller put it in a menu. "TB_New" and "N_NewRecordFull" both create a full
    // record.
    auto createCommand = [&](const QString &id, const QString &caption, RecordLifecycle::CreateVariant variant) {
        QAction *action = commands.declare(id, caption, Rules::always());
        commands.onTriggered(id, this, [this, variant] { createRecord(int(variant)); });
        return action;
    };
    createCommand(QStringLiteral("TB_New"), QStringLiteral("新病例"), RecordLifecycle::CreateVariant::Full);
    createCommand(QStringLiteral("N_NewRecordFull"), QStringLiteral("新病例(采集+写报告)"), RecordLifecycle::CreateVariant::Full);
    tools->newRecordMenu->addAction(
        createCommand(QStringLiteral("N_NewRecordWrite"), QStringLiteral("新病例 写报告"), RecordLifecycle::CreateVariant::WriteReport));
    tools->newRecordMenu->addAction(createCommand(QStringLiteral("N_NewRecordCapture"), QStringLiteral("新病例 采集图像"),
                                                  RecordLifecycle::CreateVariant::CaptureOnly));
    tools->newRecordMenu->addAction(createCommand(QStringLiteral("N_NewRecordKeepMarks"),
                                                  QStringLiteral("新病例（不改变采集+写报告状态）"),
                                                  RecordLifecycle::CreateVariant::KeepMarks));
    // Declared with the default rule. Unlike the variants, it runs onCreated only when CreateAgain
    // succeeds.
    tools->newRecordMenu->addAction(commands.declare(QStringLiteral("N_NewRecordAgain"), QStringLiteral("当前病人再次建新例")));
    commands.onTriggered(QStringLiteral("N_NewRecordAgain"), this, [this] {
        if (m_lifecycle->CreateAgain())
            onCreated();
    });
    // "N_FileNew" mirrors "TB_New" in the file menu, and "N_FileSave" mirrors "TB_Save".
    window.menus()->addFileCommand(commands.addControl(QStringLiteral("TB_New"), QStringLiteral("N_FileNew")));
    commands.declare(QStringLiteral("TB_Save"), QStringLiteral("保存"), Rules::saveOffered());
    window.menus()->addFileCommand(commands.addControl(QStringLiteral("TB_Save"), QStringLiteral("N_FileSave")));
    commands.onTriggered(QStringLiteral("TB_Save"), this, [this] {
        // Only a successful save puts the parts into the caption.
        if (m_lifecycle->SaveRecord())
            updateCaption(true);
    });

    // The examination's state as the commands read it; its unsaved mark is the window's.
    window.setExamination(m_examination);
    connect(m_examination, &CurrentExamination::recordChanged, this, [this] {
        if (m_window)
            m_window->commands().update([this](CommandState &state) { state.recordOpen = m_examination->isOpen(); });
    });
    connect(m_examination, &CurrentExamination::unsavedChanged, this, [this](bool unsaved) {
        if (m_window)
            m_window->commands().update(
                [this, unsaved](CommandState &state) { state.saveOffered = unsaved || m_examination->isOpen(); });
    });
    connect(m_lifecycle.get(), &RecordLifecycle::lockPaneChanged, this, [this](const QString &text, bool other) {
        if (!m_window)
            return;
        m_window->statusPanes()->lockNotice->setText(text);
        m_window->statusPanes()->setLockedByOther(other);
    });
    // The examining-doctor check: the editing places follow (their rules read it).
    connect(m_lifecycle.get(), &RecordLifecycle::editingAllowed, this, [this](bool allowed) {
        if (m_window)
            m_window->commands().update([allowed](CommandState &state) { state.editingAllowed = allowed; });
    });
    connect(m_lifecycle.get(), &RecordLifecycle::autosaveIntervalChanged, this, [this](int milliseconds) {
        if (!m_window)
            return;
        QTimer *timer = m_window->timers()->autosavetime;
        // An interval of 0 or less turns autosave off.
        if (milliseconds > 0)
            timer->start(milliseconds);
        else
            timer->stop();
    });
    connect(window.timers()->autosavetime, &QTimer::timeout, m_lifecycle.get(), &RecordLifecycle::autosave);
    connect(m_lifecycle.get(), &RecordLifecycle::recordOpened, this, [this] { onOpened(); });
    attachNumberCommands(window);
    // Double-click on the lock pane: the record's image folder.
    window.statusPanes()->lockNotice->installEventFilter(this);
    // Any edit marks the examination edited and refreshes the caption with its parts.
    connect(m_form, &TPatientForm::edited, this, [this] {
        m_examination->MarkEdited();
        updateCaption(true);
    });
    connect(m_form, &TPatientForm::nameEdited, m_lifecycle.get(), [this](const QString &name) { (void)m_lifecycle->nameEdited(name); });
    connect(m_form, &TPatientForm::reportingDoctorChosen, m_lifecycle.get(), &RecordLifecycle::rememberReportingDoctor);
    connect(m_form, &TPatientForm::departmentChosen, this, [this](const QString &department) {
        // If the doctors cannot be read, the list stays as it was.
        if (Result<QStringList> doctors = m_lifecycle->repository().requestingDoctors(department); doctors)
            m_form->setRequestingDoctors(doctors.value());
    });
}

void RecordWiring::joinPrintSlots(RecordLifecycle &lifecycle, PrintImageSlots &printSlots)
{
    auto *part = new PrintSlotsPart(printSlots);
    lifecycle.addPart(part, part);
}

void RecordWiring::fillPickLists()
{
    RecordRepository &repository = m_lifecycle->repository();
    // A failed list is logged, and that picker keeps its items.
    auto fill = [this](const Result<QStringList> &items, auto setter) {
        if (items)
            (m_form->*setter)(items.value());
        else
            m_station.log().error(QStringLiteral("病人资料"), items.error().logText());
    };
    fill(repository.departments(), &TPatientForm::setDepartments);
    fill(repository.clinicalDiagnoses(), &TPatientForm::setClinicalDiagnoses);
    fill(repository.auxiliaryDiagnoses(), &TPatientForm::setAuxiliaryDiagnoses);
    fill(repository.deviceModels(), &TPatientForm::setDeviceModels);
    fill(repository.userNames(), &TPatientForm::setUserNames);
}

void RecordWiring::createRecord(int variant)
{
    if (!m_lifecycle) {
        m_station.log().warning(QStringLiteral("新建病例"), QStringLiteral("病例功能未接入"));
        return;
    }
    const auto which = RecordLifecycle::CreateVariant(variant);
    Result<qlonglong> id = m_lifecycle->CreateRecord(which);
    // Only the Full and WriteReport variants switch to the form. CaptureOnly and KeepMarks create
    // the record without it.
    if (id && (which == RecordLifecycle::CreateVariant::Full || which == RecordLifecycle::CreateVariant::WriteReport))
        onCreated();
}

void RecordWiring::onCreated()
{
    if (!m_window)
        return;
    m_window->markRecordCreated();
    // A record just created offers no "保存" until it is edited; its user may edit it.
    m_window->commands().update([](CommandState &state) {
        state.saveOffered = false;
        state.editingAllowed = true;
    });
    m_window->rightPanel()->select(RightPanel::PatientInfo);
    m_window->reportControls().refresh();
    m_form->setNumberClassEnabled(false);
    m_form->scrollToTop();
    updateCaption(false);
}

void RecordWiring::onOpened()
{
    if (!m_window || !m_form)
        return;
    // The editing tabs follow the record and the examining-doctor check (their rules).
    m_window->reportControls().refresh();
    m_form->setNumberClassEnabled(false);
    m_form->setNumberEditable(false);
    updateCaption(false);
}

void RecordWiring::attachNumberCommands(Tmainform &window)
{
    // Double-click on "超 声 号:": number editing on or off.
    connect(m_form, &TPatientForm::numberLabelDoubleClicked, this, [this] {
        if (m_form)
            m_form->setNumberEditable(!m_form->isNumberEditable());
    });
    // The rule commands change the station's numbering: system-setup right for both.
    auto allowed = RightsGuard::checker(m_station, Right::SysSetup, &window);
    auto initialise = [this, allowed] {
        if (allowed())
            NumberRuleCommands::initialiseCounter(*m_numbers);
    };
    auto ruleDialog = [this, allowed] {
        NumberRuleCommands::openRuleDialog(*m_numbers, allowed, m_window);
    };
    QAction *initialiseAction = namedAction(m_form, QStringLiteral("N_InitCsno"), QStringLiteral("初始化超声号"));
    QAction *ruleAction = namedAction(m_form, QStringLiteral("N_CsnoRule"), QStringLiteral("设置超声号生成规则"));
    connect(initialiseAction, &QAction::triggered, this, initialise);
    connect(ruleAction, &QAction::triggered, this, ruleDialog);
    auto popup = new QMenu(m_form);
    popup->setObjectName(QStringLiteral("CsnoLabelPopup"));
    popup->addAction(initialiseAction);
    popup->addAction(ruleAction);
    QLabel *label = m_form->numberLabel();
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens at the clicked point, mapped from the label to screen coordinates.
    connect(label, &QLabel::customContextMenuRequested, popup,
            [popup, label](const QPoint &at) { popup->popup(label->mapToGlobal(at)); });
    window.menus()->settingsMenu->addAction(
        window.commands().declare(QStringLiteral("N_SettingsCsnoRule"), QStringLiteral("超声号生成规则")));
    window.commands().onTriggered(QStringLiteral("N_SettingsCsnoRule"), this, ruleDialog);
}

bool RecordWiring::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is consumed even when there is no folder or no desktop to open it.
    if (event->type() == QEvent::MouseButtonDblClick && m_window && watched == m_window->statusPanes()->lockNotice) {
        const QString folder = m_examination->imageFolder();
        if (m_desktop && !folder.isEmpty()) {
            if (Status opened = m_desktop->openFile(folder); !opened)
                m_station.log().error(QStringLiteral("打开图像目录"), opened.error().logText());
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RecordWiring::applyUser()
{
    if (!m_form)
        return;
    const TLoginQX &user = m_station.user();
    // The examining doctor becomes the new user. The refresh re-reads each picker's right.
    m_form->setExaminingDoctor(user.name);
    // The pickers are report controls whose condition is the user's right.
    if (m_window)
        m_window->reportControls().refresh();
}

void RecordWiring::updateCaption(bool withParts)
{
    if (!m_window || !m_form)
        return;
    // withParts is passed through to RecordLifecycle::caption with the window's base caption and
    // the form's values. Created and opened records pass false, saves and edits pass true.
    m_window->setWindowTitle(RecordLifecycle::caption(m_window->identity().MainFormCaption, m_form->values(), withParts));
}

} // namespace sd
