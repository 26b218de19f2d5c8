/*
 * Connects the file-transfer service to the main window. attach builds a FileTransferLink to the
 * image server, a FileTransfer on top of it and a ServerFolderCopy, provides the last two to the
 * other features, feeds the status pane, starts the companion helper program, and hooks the record
 * lifecycle and three PACS menu commands. The companion's command line comes from
 * companionArguments, and restartCompanion ends a running instance first when the link asks for a
 * restart. m_context is set by attach and cleared by windowClosing, and it guards every later
 * entry point. FTP access uses one account builder, which may move a plain password from the
 * settings into a netrc file.
 */
#include "window/features/filetransfer/FileTransferFeature.h"

#include "app/AuxiliaryPrograms.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/StartupSettings.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "core/StoredPath.h"
#include "integration/FileTransfer.h"
#include "integration/FileTransferLink.h"
#include "integration/FtpDownloadQueue.h"
#include "output/ReportStateRepository.h"
#include "platform/HelperSupervisor.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainStatusBar.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "window/features/filetransfer/ServerFolderCopy.h"
#include "window/features/filetransfer/TFtpUPDwFrom.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace sd {

namespace {

// Caption used for this feature's log entries and message boxes.
const QString title = QStringLiteral("文件传输");

// Double-click on the status pane: reconnect at once.
class PaneDoubleClick : public QObject
{
public:
    PaneDoubleClick(FileTransferLink *link, QObject *parent) : QObject(parent), m_link(link) {}

protected:
    // A double-click on the pane asks the link to reconnect; the event is still passed on to
    // normal handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && m_link)
            m_link->reconnect();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<FileTransferLink> m_link;
};

// The station's roots as mounted here: a Windows root through the root map.
QStringList nativeRoots(const TSavePath &paths, const RootMap &map)
{
    QStringList roots;
    for (const QString &root : {paths.localImagePath, paths.serverImagePath, paths.localVideoPath, paths.serverVideoPath}) {
        const QString trimmed = root.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (StoredPath::isFullWindowsPath(trimmed)) {
            if (Result<QString> mapped = map.mapWindowsPath(trimmed); mapped)
                roots.append(mapped.value());
        } else if (QDir::isAbsolutePath(trimmed)) {
            roots.append(QDir::cleanPath(trimmed));
        }
    }
    return roots;
}

// The FTP password lives in the station's owner-only netrc file. A plain value left in
// config.xml is moved there once (with a warning that never shows it).
QString prepareNetrc(Station &station, const QString &host, const QString &user, const QString &legacyPassword)
{
    const QString file = station.filePath(QStringLiteral(".netrc"));
    if (legacyPassword.isEmpty() || host.trimmed().isEmpty() || QFileInfo::exists(file))
        return file;
    station.log().warning(title, QStringLiteral("FTP密码以明文保存在config.xml中(RftpInfo_pwd),已转存到仅本用户可读的 ") + file
                                     + QStringLiteral(" ,请从config.xml中删除"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto quoted = [](const QString &text) {
        QString escaped = text.trimmed();
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    };
    out.write((QStringLiteral("machine ") + host.trimmed() + QStringLiteral(" login ") + quoted(user)
               + QStringLiteral(" password ") + quoted(legacyPassword) + QLatin1Char('\n'))
                  .toUtf8());
    return file;
}

// The account holds only the netrc path, never the password; building it may create the netrc file
// as a side effect.
FtpAccount ftpAccount(FeatureContext &context)
{
    const StartupSettings &settings = context.window.startupSettings();
    const FileTransferKeys &keys = fileTransferKeys();
    FtpAccount account;
    account.host = settings.value(keys.ftpServer).trimmed();
    account.port = settings.value(keys.ftpPort);
    account.user = settings.value(keys.ftpUser).trimmed();
    account.rootDir = settings.value(keys.ftpRootDir);
    account.netrcFile = prepareNetrc(context.station, account.host, account.user, settings.value(keys.ftpPassword));
    return account;
}

} // namespace

FileTransferFeature::FileTransferFeature() = default;
FileTransferFeature::~FileTransferFeature() = default;

// Produces repeated "--root" pairs, then the journal, listen address, port and log file, all under
// the station and log folders. The FTP options follow only when FTP is on and a host is set, but
// ftpAccount runs either way, so the netrc file may still be written.
QStringList FileTransferFeature::companionArguments(FeatureContext &context)
{
    const StartupSettings &settings = context.window.startupSettings();
    const FileTransferKeys &keys = fileTransferKeys();
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    const RootMap map = lifecycle ? lifecycle->context().rootMap : RootMap();
    QStringList arguments;
    for (const QString &root : nativeRoots(context.dm.savePath(), map))
        arguments << QStringLiteral("--root") << root;
    arguments << QStringLiteral("--journal") << context.station.filePath(QStringLiteral("imgsr-journal"))
              << QStringLiteral("--listen") << settings.value(keys.imageServerIp).trimmed() << QStringLiteral("--port")
              << QString::number(settings.value(keys.imageServerPort)) << QStringLiteral("--log")
              << QDir(context.station.logFolder()).filePath(QStringLiteral("ImgSR.LOG"));
    const FtpAccount ftp = ftpAccount(context);
    if (settings.value(keys.useFtp) && !ftp.host.isEmpty()) {
        arguments << QStringLiteral("--ftp-host") << ftp.host << QStringLiteral("--ftp-port") << QString::number(ftp.port)
                  << QStringLiteral("--ftp-user") << ftp.user << QStringLiteral("--ftp-root") << ftp.rootDir
                  << QStringLiteral("--netrc") << ftp.netrcFile;
    }
    return arguments;
}

void FileTransferFeature::attach(FeatureContext &context)
{
    m_context = &context;
    Tmainform &window = context.window;
    Station &station = context.station;
    const StartupSettings &settings = window.startupSettings();
    const FileTransferKeys &keys = fileTransferKeys();
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    // Read once here; restartCompanion and startCompanion both do nothing while it is set.
    m_serviceOff = settings.value(keys.closeFileTransfer);

    FileTransferLink::Config linkConfig;
    linkConfig.host = settings.value(keys.imageServerIp).trimmed();
    linkConfig.port = quint16(settings.value(keys.imageServerPort));
    linkConfig.outboxFile = station.filePath(QStringLiteral("imgsr-outbox.dat"));
    m_link = new FileTransferLink(linkConfig, &station.log(), &window);

    FileTransfer::Config config;
    config.roots = context.dm.savePath();
    if (lifecycle)
        config.rootMap = lifecycle->context().rootMap;
    config.useFtp = settings.value(keys.useFtp);
    // The transfer uses the link and the main database connection; provide makes it and the folder
    // copy available to the other features.
    m_transfer = new FileTransfer(config, *m_link, &context.dm.mainconnect(), &station.log(), &window);
    m_transfer->setExamination(&context.examination);
    context.provide(m_transfer.data());
    m_serverCopy = new ServerFolderCopy(&station.log(), &window, &window);
    context.provide(m_serverCopy.data());

    // The status pane.
    QLabel *pane = window.statusPanes()->fileTransfer;
    // The pane is the receiver, so updates stop once the pane is gone; text and hint come from the
    // link.
    QObject::connect(m_link, &FileTransferLink::paneChanged, pane, [pane](const QString &text, const QString &hint) {
        pane->setText(text);
        pane->setToolTip(hint);
    });
    pane->installEventFilter(new PaneDoubleClick(m_link, pane));
    QObject::connect(m_link, &FileTransferLink::connectFailed, m_link, [&window] {
        Messages::warning(QStringLiteral("连接到文件传输系统失败!"), QStringLiteral("提示"), &window);
    });
    QObject::connect(m_link, &FileTransferLink::serviceRestartDue, m_link, [this] { restartCompanion(); });
    // The companion starts with the station (as the login's programs do), and the link's
    // first attempt comes 5 s later. Switched off ("B_ClosrFireTran"): no companion, no
    // timer, no restarts; the pane stays empty.
    if (!m_serviceOff) {
        startCompanion();
        m_link->start();
    }

    // A saved, named record goes to the server.
    if (lifecycle) {
        FileTransfer *transfer = m_transfer;
        QObject::connect(lifecycle, &RecordLifecycle::serverCopyDue, transfer, [transfer](qlonglong id) { transfer->savedUploads(id); });
        QObject::connect(lifecycle, &RecordLifecycle::localCopyDue, m_transfer,
                         [this](qlonglong id, const QString &subPath, const QString &folder) { copyOnOpening(id, subPath, folder); });
    }

    // The PACS menu.
    CommandRegistry &commands = window.commands();
    QMenu *menu = window.tools()->pacsMenu;
    // Both record commands use Rules::recordOpen(), and the FTP window command uses
    // Rules::always(); refresh applies the rules once all are declared.
    menu->addAction(commands.declare(QStringLiteral("N_UpToPacs"), QStringLiteral("上传当前病人信息到PACS"), Rules::recordOpen(), m_transfer));
    commands.onTriggered(QStringLiteral("N_UpToPacs"), m_transfer, [this] { uploadToPacs(); });
    menu->addAction(commands.declare(QStringLiteral("N_ImgSrItemStatus"), QStringLiteral("调用ImgSr上传报告确费装态及报告人"),
                                     Rules::recordOpen(), m_transfer));
    commands.onTriggered(QStringLiteral("N_ImgSrItemStatus"), m_transfer, [this] { sendItemStatus(); });
    menu->addAction(commands.declare(QStringLiteral("N_OpenFtpWindow"), QStringLiteral("打开Ftp下载窗口"), Rules::always(), m_transfer));
    commands.onTriggered(QStringLiteral("N_OpenFtpWindow"), m_transfer, [this] { openFtpWindow(); });
    commands.setRule(QStringLiteral("TB_Pacs"), Rules::always());
    commands.refresh();
}

// Clearing m_context turns later restarts, FTP job results and copy requests into no-ops while the
// window closes.
void FileTransferFeature::windowClosing()
{
    if (m_link)
        m_link->stop();
    if (m_ftpWindow)
        m_ftpWindow->close();
    m_context = nullptr;
}

void FileTransferFeature::restartCompanion()
{
    if (!m_context || m_serviceOff)
        return;
    HelperSupervisor *supervisor = m_context->services.supervisor;
    const QString program = AuxiliaryPrograms::fileTransferProgram(m_context->station.folder());
    // Only a running instance is ended; startCompanion then starts a new one unless it still sees
    // the program running.
    if (supervisor && supervisor->isRunning(program))
        supervisor->endLeftovers({program});
    startCompanion();
}

void FileTransferFeature::startCompanion()
{
    if (!m_context || m_serviceOff)
        return;
    HelperSupervisor *supervisor = m_context->services.supervisor;
    if (!supervisor)
        return;
    RunLog &log = m_context->station.log();
    const QString program = AuxiliaryPrograms::fileTransferProgram(m_context->station.folder());
    if (supervisor->isRunning(program))
        return;
    const QFileInfo file(program);
    // A missing or non-executable program is warned about once; the flag is reset when the file is
    // found, so it is warned again after it disappears once more.
    if (!file.isFile() || !file.isExecutable()) {
        if (!m_missingLogged)
            log.warning(title, QStringLiteral("文件传输服务未安装: ") + program);
        m_missingLogged = true;
        return;
    }
    m_missingLogged = false;
    // Started with companionArguments and the station folder as working directory; success and
    // failure both go to the log.
    const Status started = supervisor->startHelper(program, companionArguments(*m_context), m_context->station.folder());
    if (started)
        log.add(title, QStringLiteral("文件传输服务已启动: ") + program);
    else
        log.error(title, started.error().logText());
}

void FileTransferFeature::uploadToPacs()
{
    if (!m_context || !m_transfer)
        return;
    // Needs the uptoPacs right and an open record, and uses the record's image and video
    // sub-paths.
    if (!RightsGuard::require(m_context->station.user(), Right::uptoPacs, &m_context->window))
        return;
    CurrentExamination &examination = m_context->examination;
    if (!examination.isOpen())
        return;
    const TSavePath &paths = examination.paths();
    const Result<QStringList> sent = m_transfer->uploadExamination(examination.id(), paths.imageSubPath, paths.videoSubPath, true);
    if (!sent) {
        Messages::warning(QStringLiteral("上传失败: ") + sent.error().detail, title, &m_context->window);
        return;
    }
    // The shown record is the one uploaded, and so the one marked printed.
    if (Status marked = ReportStateRepository(m_context->dm.mainconnect()).MarkReportPrinted(examination.id()); !marked)
        m_context->station.log().error(title, marked.error().logText());
}

void FileTransferFeature::sendItemStatus()
{
    if (!m_context || !m_transfer)
        return;
    if (!RightsGuard::require(m_context->station.user(), Right::HisFeeChange, &m_context->window))
        return;
    CurrentExamination &examination = m_context->examination;
    if (!examination.isOpen())
        return;
    // Each text returned by a successful send is shown in its own information box; a failure shows
    // userText and detail.
    const Result<QStringList> sent = m_transfer->sendItemStatus(examination.csid(), QStringLiteral("1"));
    if (!sent) {
        Messages::warning(sent.error().userText() + QStringLiteral("\r\n") + sent.error().detail, title, &m_context->window);
        return;
    }
    for (const QString &text : sent.value())
        Messages::information(text, QStringLiteral("提示"), &m_context->window);
}

void FileTransferFeature::openFtpWindow()
{
    if (!m_context)
        return;
    // The queue and window are built on the first call and reused afterwards, so the jobFinished
    // connection is made only once.
    if (!m_ftpQueue) {
        m_ftpQueue = new FtpDownloadQueue(ftpAccount(*m_context), &m_context->station.log(), &m_context->window);
        m_ftpWindow = new TFtpUPDwFrom(*m_ftpQueue, &m_context->window);
        QObject::connect(m_ftpWindow, &TFtpUPDwFrom::jobFinished, m_ftpWindow, [this](const FtpDownloadJob &job, bool) {
            // Only a job for the currently open examination's csid reloads images; the window then
            // closes itself when it is in its small form.
            if (!m_context || job.csid != m_context->examination.csid())
                return;
            if (RecordLifecycle *lifecycle = m_context->find<RecordLifecycle>())
                lifecycle->reloadImages();
            if (m_ftpWindow && m_ftpWindow->isSmall())
                m_ftpWindow->close();
        });
    }
    m_ftpWindow->show();
    m_ftpWindow->raise();
}

void FileTransferFeature::copyOnOpening(qlonglong id, const QString &imageSubPath, const QString &imageFolder)
{
    if (!m_context || !m_transfer || imageSubPath.isEmpty())
        return;
    const StartupSettings &settings = m_context->window.startupSettings();
    const Result<QString> server = m_transfer->serverImageFolder(imageSubPath);
    // If no server folder can be resolved, the id and error are only logged and the record opens
    // from its local folder; the copy's own result is discarded.
    if (server) {
        // Opening copies whenever the server folder is there; a record never uploaded
        // opens from its local folder without a message (logged).
        (void)m_serverCopy->run(server.value(), imageFolder, false);
    } else {
        m_context->station.log().add(title, QStringLiteral("id=%1 ").arg(id) + server.error().logText());
    }
    if (settings.value(fileTransferKeys().useFtpDownFile)) {
        openFtpWindow();
        QString subPath = imageSubPath;
        // The FTP job gets the sub-path with backslashes turned into slashes ("A\B\C" becomes
        // "A/B/C"), along with the csid and local folder.
        subPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        m_ftpWindow->addJob({m_context->examination.csid(), subPath, imageFolder});
    }
}

} // namespace sd
