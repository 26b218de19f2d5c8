/*
 * Declares the viewer commands of the PACS drop-down and turns each into an address opened in the
 * desktop browser or a program started. Most rows go through lookUp, which finds a dictionary row
 * by name and runs its statement for the shown record's HIS patient id, returning the value and
 * the row's target. openAddress then builds the URL through ViewerLinks and hands it to
 * DesktopOpener. The image addresses take their prefix straight from dictionary entries instead.
 * The two dialogs forward to the same view methods. Failures are logged, and some are also shown
 * as warnings over the main window.
 */
#include "window/features/his/ViewerWiring.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/ViewerLinks.h"
#include "platform/DesktopOpener.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "window/features/his/TMerovantForm.h"
#include "window/features/his/TViewPacsInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace sd {

namespace {

// Heading of every log entry and warning here; the function-local static is built once, on first
// use.
const QString &title()
{
    static const QString text = QStringLiteral("查看");
    return text;
}

} // namespace

ViewerWiring::ViewerWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                           RecordLifecycle *lifecycle, DesktopOpener *desktop, QString emrTag, QString merovakAddress,
                           QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_dm(dm)
    , m_window(window)
    , m_examination(examination)
    , m_lifecycle(lifecycle)
    , m_desktop(desktop)
    , m_emrTag(std::move(emrTag))
    , m_merovakAddress(std::move(merovakAddress))
{
    CommandRegistry &commands = window.commands();
    CurrentExamination *shownExamination = &examination;
    // The rule holds a pointer to the examination, so it reports whether a record is open when it
    // is evaluated, not when this wiring was made.
    const EnableRule shownRecord = [shownExamination](const CommandState &) { return shownExamination->isOpen(); };
    // The drop-down opens once a feature fills it.
    commands.setRule(QStringLiteral("TB_Pacs"), Rules::always());
    QMenu *menu = window.tools()->pacsMenu;
    // One row per command: registry id, menu caption, whether it needs a shown record, and the
    // member function it runs.
    const struct
    {
        const char *id;
        const char *caption;
        bool needsRecord;
        void (ViewerWiring::*handler)();
    } entries[] = {
        {"TB_ViewEmr", "查看电子病历", true, &ViewerWiring::viewEmr},
        {"N_ViewLis", "查看LIS检查结果", true, &ViewerWiring::viewLis},
        {"TB_viewTrevolkAll", "查看所有影像", true, &ViewerWiring::viewAllImages},
        {"TB_ViewTrevolkAccnu", "查看本次检查影像", true, &ViewerWiring::viewExaminationImages},
        {"N_Pacs4All", "PACS4ALL病例检索", false, &ViewerWiring::viewPacs4All},
        {"N_MerovantPacs", "Merovant_PACS查看", false, &ViewerWiring::showMerovantWindow},
        {"N_ViewPacsInfo", "查看PACS影像", true, &ViewerWiring::showPacsWindow},
    };
    // Each row is declared in the registry, its action added to the drop-down in table order, and
    // its trigger bound to the handler. Rows with needsRecord false get a default-constructed
    // EnableRule.
    for (const auto &entry : entries) {
        const QString id = QString::fromLatin1(entry.id);
        menu->addAction(commands.declare(id, QString::fromUtf8(entry.caption), entry.needsRecord ? shownRecord : EnableRule(), this));
        // The member pointer is copied into the lambda, because the loop variable ends with the
        // iteration.
        commands.onTriggered(id, this, [this, handler = entry.handler] { (this->*handler)(); });
    }
}

// failure picks the log's error entry; otherwise a plain entry is added.
void ViewerWiring::log(const QString &text, bool failure)
{
    if (failure)
        m_station.log().error(title(), text);
    else
        m_station.log().add(title(), text);
}

// On every failure this returns an empty string and leaves target untouched. A blank name, no
// lifecycle or no open record returns silently. A repository error, a missing row or an empty
// look-up is logged. A refused statement is logged and also warned. For example, a name with no
// dictionary row logs the message and returns "".
QString ViewerWiring::lookUp(const QString &entryName, QString &target, const QString &inspectionFile)
{
    if (entryName.trimmed().isEmpty() || !m_lifecycle || !m_examination.isOpen())
        return {};
    ViewerRepository repository(m_dm.mainconnect());
    const Result<std::optional<ViewerEntry>> entry = repository.entry(entryName);
    if (!entry) {
        log(entry.error().logText(), true);
        return {};
    }
    if (!entry.value()) {
        log(QStringLiteral("字典中没有 \"%1\"").arg(entryName));
        return {};
    }
    // The HIS patient id comes from the lifecycle's current form, not from the stored record.
    const QString hisPatientId = m_lifecycle->readForm().PatientHISnum;
    // The row's statement runs with that id, the station's "sql" file path and the caller's
    // inspection file name.
    const Result<std::optional<QString>> found =
        repository.lookUp(entry.value()->statement, hisPatientId, m_station.filePath(QStringLiteral("sql")), inspectionFile);
    if (!found) {
        log(entryName + QStringLiteral(": ") + found.error().logText(), true);
        if (found.error().code == ErrorCode::DictionaryStatementRefused)
            Messages::warning(found.error().userText() + QStringLiteral(": ") + entryName, title(), &m_window);
        return {};
    }
    if (!found.value()) {
        log(QStringLiteral("%1: nothing for %2").arg(entryName, hisPatientId));
        return {};
    }
    // target is written only here, so a caller sees an empty target whenever the look-up failed.
    target = entry.value()->target;
    return *found.value();
}

// A blank prefix returns without logging. A URL that cannot be built is logged and warned with its
// detail. A good one is logged before it is opened.
void ViewerWiring::openAddress(const QString &prefix, const QString &value)
{
    if (prefix.trimmed().isEmpty())
        return;
    const Result<QUrl> url = ViewerLinks::address(prefix, value);
    if (!url) {
        log(url.error().logText(), true);
        Messages::warning(url.error().userText() + QStringLiteral("\r\n") + url.error().detail, title(), &m_window);
        return;
    }
    log(url.value().toString());
    // Without a desktop opener the address is only logged.
    if (!m_desktop)
        return;
    if (const Status opened = m_desktop->openUrl(url.value()); !opened) {
        log(opened.error().logText(), true);
        Messages::warning(opened.error().userText(), title(), &m_window);
    }
}

void ViewerWiring::viewEmr()
{
    QString target;
    const QString value = lookUp(m_emrTag, target, QStringLiteral("查寻电子病例字段.sql"));
    // Either value being non-empty calls openAddress, but a blank target still stops there at the
    // prefix check. For example, value "123" with target "" opens nothing.
    if (!value.isEmpty() || !target.isEmpty())
        openAddress(target, value);
}

// The LIS row's target is a program path, resolved against the station folder after backslashes
// become slashes. For example, "lis\view.exe" becomes "lis/view.exe" under that folder. An
// absolute path stays as it is under QDir::absoluteFilePath.
void ViewerWiring::viewLis()
{
    QString program;
    const QString value = lookUp(QStringLiteral("LIS"), program, QStringLiteral("查寻LIS字段.sql"));
    // This covers every lookUp failure too, since program then stays empty.
    if (program.trimmed().isEmpty())
        return;
    QString path = program.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo file(QDir(m_station.folder()).absoluteFilePath(path));
    // The path must name an existing executable file; anything else is logged and warned, and
    // nothing starts.
    if (!file.isFile() || !file.isExecutable()) {
        log(QStringLiteral("LIS: not a program: ") + file.filePath(), true);
        Messages::warning(QStringLiteral("LIS程序不存在: ") + file.filePath(), title(), &m_window);
        return;
    }
    log(QStringLiteral("LIS: ") + file.filePath() + QLatin1Char(' ') + value);
    if (!m_desktop)
        return;
    // The value is one argument of the program, never a command line.
    if (const Status started = m_desktop->startProgram(file.absoluteFilePath(), {value}, file.absolutePath()); !started) {
        log(started.error().logText(), true);
        Messages::warning(started.error().userText(), title(), &m_window);
    }
}

// Needs both the lifecycle, for the RIS patient id, and an open record. The prefix comes from the
// dictionary entry "Address_PatientID".
void ViewerWiring::viewAllImages()
{
    if (!m_lifecycle || !m_examination.isOpen())
        return;
    openAddress(m_dm.LookupDictionary(QStringLiteral("Address_PatientID")), m_lifecycle->readForm().Ris_PatientId);
}

// Only needs an open record: the value is the examination's csid, and the prefix comes from
// "Address_AccNum".
void ViewerWiring::viewExaminationImages()
{
    if (!m_examination.isOpen())
        return;
    openAddress(m_dm.LookupDictionary(QStringLiteral("Address_AccNum")), m_examination.csid());
}

// Needs no record and passes an empty value, so the address rests on the dictionary entry alone.
void ViewerWiring::viewPacs4All()
{
    openAddress(m_dm.LookupDictionary(QStringLiteral("pacs4allAddress_patientid")), {});
}

// A blank configured address does nothing; the typed number is trimmed before it is appended.
void ViewerWiring::viewMerovant(const QString &number)
{
    if (m_merovakAddress.trimmed().isEmpty())
        return;
    openAddress(m_merovakAddress, number.trimmed());
}

// A new dialog is built on each trigger, parented to the main window and freed on close by its own
// attribute. Repeated triggers give separate dialogs, each connected to this object.
void ViewerWiring::showPacsWindow()
{
    auto *form = new TViewPacsInfo(&m_window);
    connect(form, &TViewPacsInfo::allImagesRequested, this, &ViewerWiring::viewAllImages);
    connect(form, &TViewPacsInfo::examinationImagesRequested, this, &ViewerWiring::viewExaminationImages);
    form->show();
}

// Like showPacsWindow, each trigger makes an independent dialog whose confirmations all go to
// viewMerovant.
void ViewerWiring::showMerovantWindow()
{
    auto *form = new TMerovantForm(&m_window);
    connect(form, &TMerovantForm::numberConfirmed, this, &ViewerWiring::viewMerovant);
    form->show();
}

} // namespace sd
