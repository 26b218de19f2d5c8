/*
 * Connects the main window's print preview and direct print commands to the open examination. A
 * preview saves the record, runs the preview checks before and after that save, builds the report
 * document and shows it in a Trepform whose signals are forwarded or handled here. The print lock
 * reads a record's print count and switches either the main window's save command and report
 * controls or the preview's controls. The fee confirmation is cleared by each request to the fee
 * program and set by that program's text answer. State kept between calls includes the current
 * preview, the fee flag, whether the form's positive flag was used and whether a direct print is
 * waiting.
 */
#include "window/features/printing/PrintWiring.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/FeeCheckMessages.h"
#include "window/CommandRegistry.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "window/Tmainform.h"
#include "output/PreviewChecks.h"
#include "output/ReportDocumentBuilder.h"
#include "output/Trepform.h"
#include "platform/IpcHub.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "window/ReportControls.h"
#include "report/rtf/RtfReader.h"
#include "output/PrintKeys.h"

#include <QAction>
#include <QComboBox>
#include <QSet>
#include <QTextDocument>
#include <QTimer>

namespace sd {

namespace {

const QString &mainformTitle()
{
    // A function-local static, built once on first use and shared by every log entry made under
    // this title.
    static const QString title = QStringLiteral("mainform");
    return title;
}

} // namespace

PrintWiring::PrintWiring(Tmainform &window, Station &station, DbConnection &main, RecordLifecycle *lifecycle,
                         CurrentExamination *examination, DesktopOpener *desktop, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_station(station)
    , m_main(main)
    , m_lifecycle(lifecycle)
    , m_examination(examination)
    , m_desktop(desktop)
{
    // The print commands work while a record is shown.
    CommandRegistry &commands = window.commands();
    // Evaluated on each command refresh, so both print commands stay disabled while there is no
    // examination object or no open record.
    const EnableRule shown = [this](const CommandState &) { return m_examination && m_examination->isOpen(); };
    commands.declare(QStringLiteral("TB_PrintPreview"), QStringLiteral("打印预览"), shown, this);
    commands.declare(QStringLiteral("TB_DirectPrint"), QStringLiteral("直接打印"), shown, this);
    commands.onTriggered(QStringLiteral("TB_PrintPreview"), this, [this] { (void)PreviewReport(); });
    commands.onTriggered(QStringLiteral("TB_DirectPrint"), this, [this] { DirectPrint(); });
    connect(&window, &Tmainform::textMessage, this, &PrintWiring::onTextMessage);
    if (m_examination) {
        connect(m_examination, &CurrentExamination::recordChanged, this, [this] {
            // A new record must have its positive flag used again before the force-positive check
            // passes.
            m_positiveTouched = false;
            updateCommands();
        });
    }
    // The print lock's occasions of other features (a registration window's hand-over,
    // the queue, the record search) reach it through the report controls.
    QPointer<PrintWiring> self(this);
    // The rule captures a QPointer, so a call that arrives after this object is destroyed does
    // nothing.
    window.reportControls().setLockRule([self](const QString &csid) {
        if (self)
            self->ApplyPrintLock(csid, PrintLock::Target::Main);
    });
    if (m_lifecycle) {
        // A new record is set up: the lock by its print count (none yet: unlocked). A
        // record opened from the lists starts unlocked; saving is then governed by the
        // edit time limit.
        connect(m_lifecycle, &RecordLifecycle::recordCreated, this, [this] {
            // Skipped when no record is open, since there is no csid to look up.
            if (m_examination && m_examination->isOpen())
                ApplyPrintLock(m_examination->csid(), PrintLock::Target::Main);
        });
        // An opened record is unlocked without reading its print count.
        connect(m_lifecycle, &RecordLifecycle::recordOpened, this,
                [this] { EnableReportControls(true, PrintLock::Target::Main); });
    }
    // Sets the commands' initial enabled state from the state at construction.
    updateCommands();
}

PrintWiring::~PrintWiring()
{
    // A preview that is still open is closed along with this object.
    if (m_preview)
        m_preview->close();
}

void PrintWiring::setPatientForm(TPatientForm *form)
{
    m_form = form;
    // Using the form's positive flag counts as touching it ("B_ForceYinYanXing").
    if (form)
        connect(form, &TPatientForm::positiveFlagActivated, this, [this] { m_positiveTouched = true; });
}

void PrintWiring::updateCommands()
{
    m_window.commands().refresh();
}

QString PrintWiring::chosenFormat() const
{
    // Both sources are trimmed, and a blank choice falls back to the lifecycle's format. The
    // result can still be empty.
    QString format = m_choice ? m_choice->currentFormat().trimmed() : QString();
    if (format.isEmpty() && m_lifecycle)
        format = m_lifecycle->reportFormat().trimmed();
    return format;
}

std::shared_ptr<ReportDocument> PrintWiring::document() const
{
    return m_preview ? m_preview->document() : nullptr;
}

bool PrintWiring::PreviewReport()
{
    if (!m_lifecycle || !m_examination || !m_examination->isOpen())
        return false;
    const TLoginQX &user = m_station.user();
    const ReportPrintSettings settings = ReportPrintSettings::read(m_station.settings());
    // Builds the input anew on each call by reading the form again. The checks after the save
    // therefore see what the save left behind.
    auto input = [&] {
        PreviewChecks::Input in;
        const PatientRecord form = m_lifecycle->readForm();
        in.user = &user;
        in.now = m_lifecycle->context().clock ? m_lifecycle->context().clock() : QDateTime::currentDateTime();
        in.forcePositiveFlag = settings.forcePositiveFlag;
        in.positiveFlagTouched = m_positiveTouched; // the form's positive flag was used
        in.forceAutoSave = settings.forceAutoSave;
        // True once the examination has been saved at least once in this run.
        in.savedInRun = m_examination->saveCount() > 0;
        in.csid = m_examination->csid();
        in.name = form.name;
        in.number = form.number;
        in.numberClass = form.numberClass;
        in.patientId = form.Ris_PatientId;
        in.age = form.age;
        in.partText = form.jianchapart;
        in.examinationDate = form.baogaoriqi;
        in.warnEmptyParts = m_station.dm() && m_station.dm()->dictionary().warnEmptyPartOnPrint;
        return in;
    };

    PreviewChecks::Input before = input();
    // This check runs first, before anything is logged or saved.
    if (!PreviewChecks::positiveFlag(before, &m_window))
        return false;
    m_station.log().add(mainformTitle(), QStringLiteral("开始打印预览!"));
    m_station.log().add(mainformTitle(), QStringLiteral("打印预览:pid=%1").arg(m_examination->id()));
    if (!PreviewChecks::namedForSave(before, &m_window))
        return false;

    Q_EMIT previewSaving();
    // The save reports its own refusals; the preview shows what the database holds.
    if (const Status saved = m_lifecycle->SaveRecord(RecordLifecycle::SaveMode::Interactive); !saved)
        m_station.log().warning(mainformTitle(), QStringLiteral("保存失败: ") + saved.error().logText());

    // Takes a fresh input because the save can change the form.
    const PreviewChecks::Outcome outcome = PreviewChecks::afterSave(input(), settings.print.wordPrint, &m_window);
    if (outcome == PreviewChecks::Outcome::Stop)
        return false;
    // Word printing emits previewShown without a Trepform and returns false, so DirectPrint stops
    // there.
    if (outcome == PreviewChecks::Outcome::WordPrint) {
        Q_EMIT wordPrintRequested();
        Q_EMIT previewShown();
        return false;
    }

    // An earlier preview is closed, and the fee flag is cleared, so every new preview starts
    // unconfirmed.
    if (m_preview)
        m_preview->close();
    resetFee();
    Trepform::Context context;
    context.settings = &m_station.settings();
    context.log = &m_station.log();
    context.user = &m_station.user();
    context.main = &m_main;
    context.desktop = m_desktop;
    RecordLifecycle *lifecycle = m_lifecycle;
    // Both values are read when the preview asks for them, so the fee flag reflects the latest
    // answer rather than its value at creation.
    context.writableFolder = [lifecycle] { return lifecycle->folderGuard().writableFolder(); };
    context.feeConfirmed = [this] { return m_feeConfirmed; };
    auto preview = std::make_unique<Trepform>(std::move(context), m_seams, &m_window);

    ReportDocumentBuilder::Request request;
    request.examination.id = m_examination->id();
    request.examination.csid = m_examination->csid();
    request.examination.imageFolder = m_examination->imageFolder();
    request.examination.reportTitle =
        m_choice ? m_choice->currentTitle() : m_station.settings().read(printKeys().title);
    request.chosenFormat = chosenFormat();
    request.settings = settings;
    const PatientRecord form = m_lifecycle->readForm();
    m_station.log().add(mainformTitle(),
                        QStringLiteral("打印预览:pid=%1 name=%2").arg(m_examination->id()).arg(form.name));
    ReportDocumentBuilder builder(m_main, m_station.folder(), &m_station.settings());
    // When the RTF cannot be read, the converter returns a null document.
    builder.setRtfConverter([](const QString &rtf) {
        auto document = std::make_unique<QTextDocument>();
        if (!RtfReader::read(ReportEditorWiring::rtfBytes(rtf), document.get()))
            return std::unique_ptr<QTextDocument>();
        return document;
    });
    const Result<std::shared_ptr<ReportDocument>> document = builder.prepare(request);
    // On failure the error is logged and shown, and the unshown preview is destroyed when its
    // unique_ptr goes out of scope.
    if (!document) {
        m_station.log().error(mainformTitle(), document.error().logText());
        Messages::critical(document.error().userText() + QStringLiteral("\r\n") + document.error().detail,
                           QStringLiteral("报告预览"), &m_window);
        return false;
    }
    preview->setDocument(document.value());
    // From here the preview is owned by its Qt parent, the main window.
    m_preview = preview.release();
    Trepform *shown = m_preview;
    connect(shown, &Trepform::printed, this, &PrintWiring::afterPrint);
    // Closing with the close button applies the main window's lock again from the database.
    connect(shown, &Trepform::closeClicked, this, [this] {
        if (m_examination && m_examination->isOpen())
            ApplyPrintLock(m_examination->csid(), PrintLock::Target::Main);
    });
    // The fee confirmation is reset whenever the preview is hidden or closed.
    connect(shown, &Trepform::hiddenOrClosed, this, &PrintWiring::resetFee);
    connect(shown, &Trepform::feeCheckRequested, this, &PrintWiring::sendFeeRequest);
    connect(shown, &Trepform::positiveFlagChanged, this, [this](const QString &value) {
        if (m_form)
            m_form->setPositiveFlag(value);
    });
    connect(shown, &Trepform::aboutToPrint, this, &PrintWiring::aboutToPrint);
    connect(shown, &Trepform::uploadsRequested, this, &PrintWiring::uploadsRequested);
    connect(shown, &Trepform::printNoticesDue, this, &PrintWiring::printNoticesDue);
    shown->show();
    // The preview's own controls are locked by the record's print count.
    ApplyPrintLock(request.examination.csid, PrintLock::Target::Preview);
    // With the fee check on, the request goes out at once, and printing stays disabled until the
    // answer arrives.
    if (settings.feeCheck)
        sendFeeRequest();
    Q_EMIT previewShown();
    return true;
}

void PrintWiring::afterPrint()
{
    // A printed report is not saved again from here until the print lock says so.
    m_window.commands().update([](CommandState &state) { state.saveOffered = false; });
    // This user flag locks the main report controls after every print.
    if (m_station.user().B_DisablReportAfterPrint)
        EnableReportControls(false, PrintLock::Target::Main);
    if (ReportPrintSettings::read(m_station.settings()).newRecordAfterPrint)
        Q_EMIT newRecordAfterPrintRequested();
}

void PrintWiring::DirectPrint()
{
    // Blocks a second direct print while the delayed print is still waiting.
    if (m_directPrintPending)
        return;
    // The printing right is checked before anything is saved or shown; the fee
    // confirmation is checked by the print itself.
    if (!RightsGuard::require(m_station.user(), Right::PrinttoPaper, &m_window))
        return;
    // The preview stores the chosen examination items before its save.
    if (!PreviewReport())
        return;
    // A second click within the 500 ms delay returns at the pending check above.
    m_directPrintPending = true;
    // A continuation, not a nested event loop: nothing can re-enter the command while it
    // waits for the preview to settle.
    QTimer::singleShot(500, this, [this] {
        m_directPrintPending = false;
        ReportPrintJob::Outcome outcome = ReportPrintJob::Outcome::Refused;
        // If the preview was closed or hidden during the delay, the outcome stays Refused, and
        // directPrintFinished is still emitted.
        if (m_preview && m_preview->isVisible()) {
            outcome = m_preview->TB_PrintClick();
            if (m_preview)
                m_preview->close();
        }
        Q_EMIT directPrintFinished(outcome);
    });
}

void PrintWiring::ApplyPrintLock(const QString &csid, PrintLock::Target target)
{
    // An error result means the print count could not be read.
    const Result<bool> locked = PrintLock::locked(m_main, csid, m_station.user());
    if (!locked) {
        m_station.log().error(QStringLiteral("打印锁定"), csid + QStringLiteral(": ") + locked.error().logText());
        // An unknown count does not lock: the edit time limit still guards the save.
        EnableReportControls(true, target);
        return;
    }
    // A locked record turns the controls off, and an unlocked one turns them on.
    EnableReportControls(!locked.value(), target);
}

void PrintWiring::EnableReportControls(bool on, PrintLock::Target target)
{
    // The Preview target changes only the preview's controls and leaves the main window as it is.
    if (target == PrintLock::Target::Preview) {
        if (m_preview)
            m_preview->setReportControlsEnabled(on);
        return;
    }
    const bool shown = m_examination && m_examination->isOpen();
    // Save is offered only when the controls are turned on and a record is open, so unlocking with
    // no record open still offers no save.
    m_window.commands().update([on, shown](CommandState &state) { state.saveOffered = on && shown; });
    m_window.reportControls().setLocked(!on);
}

void PrintWiring::onTextMessage(const QString &text)
{
    const QString answer = text.trimmed();
    // The whole trimmed text is compared, so "YYZ#TRUE\r\n" counts as a confirmation. Any other
    // text returns without being logged.
    if (answer == QStringLiteral("YYZ#TRUE"))
        m_feeConfirmed = true;
    else if (answer == QStringLiteral("YYZ#FALSE"))
        m_feeConfirmed = false;
    else
        return;
    m_station.log().add(QStringLiteral("防漏费系统"), answer);
    // The preview's print button follows the answer, so "YYZ#FALSE" disables it.
    if (m_preview)
        m_preview->setPrintEnabled(m_feeConfirmed);
}

void PrintWiring::resetFee()
{
    m_feeConfirmed = false;
}

void PrintWiring::sendFeeRequest()
{
    // The flag is cleared and printing disabled before the request is sent, so only a new answer
    // can enable printing again.
    m_feeConfirmed = false;
    if (m_preview)
        m_preview->setPrintEnabled(false);
    // The request goes to the fee program, the peer of the message hub that names itself
    // FeeCheckMessages::peerName(); its answer comes back as a text message
    // ("YYZ#TRUE"/"YYZ#FALSE").
    const QString title = QStringLiteral("防漏费系统");
    PatientRecord form;
    // Without a lifecycle, a default-constructed PatientRecord is sent.
    if (m_lifecycle)
        form = m_lifecycle->readForm();
    const QString request = FeeCheckMessages::printPermissionRequest(form);
    // A missing hub produces an IpcFailed status and takes the same warning path as a failed send.
    const Status sent = m_hub ? m_hub->sendTo(FeeCheckMessages::peerName(), IpcMessage::fromText(IpcMessage::Text, request))
                              : Status(makeError(ErrorCode::IpcFailed, QStringLiteral("no message hub")));
    if (sent) {
        m_station.log().add(title, request);
        return;
    }
    // After a failed send, printing stays disabled until the fee program answers.
    m_station.log().warning(title, sent.error().logText());
    Messages::warning(FeeCheckMessages::unreachableText(), title, &m_window);
}

} // namespace sd
