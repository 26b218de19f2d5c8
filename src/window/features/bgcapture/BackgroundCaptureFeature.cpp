/*
 * Wires background capture into the main window. attach reads the startup switches to show the
 * check box, tab and cache button, and only when a capture controller exists does it build a
 * BackgroundCapture from the station's connection, log, folders and prompt callbacks, then hangs
 * the tab, menus and commands on it. setBackgroundMode keeps m_on, the check box's look, the
 * capture button's caption and the information window in step, and the capture wiring is handed
 * m_on as its mode test. The tab and each cache window report used pictures through imagesUsed,
 * which refreshes the strip and marks the record edited. windowClosing clears m_context, and after
 * that the mode switch, the cache window, imagesUsed and the picture viewer all return at once.
 */
#include "window/features/bgcapture/BackgroundCaptureFeature.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureController.h"
#include "capture/PictureTransfer.h"
#include "integration/FileTransfer.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "app/WidgetNames.h"
#include "window/features/bgcapture/BackgroundCapture.h"
#include "window/features/bgcapture/BackgroundCaptureKeys.h"
#include "window/features/bgcapture/BackgroundImagesTab.h"
#include "window/features/bgcapture/CacheImagesWindow.h"
#include "window/features/capture/CaptureWiring.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// Caption for this feature's messages and the heading of its log lines.
const QString title = QStringLiteral("后台采集");

// The picture at its own size in a scrolling window (the magnifier of the lists).
void showPictureWindow(const QString &fileName, QWidget *parent)
{
    // A missing or unreadable file gives a null pixmap, so the user gets a warning and no window
    // opens.
    const QPixmap picture(fileName);
    if (picture.isNull()) {
        Messages::warning(QStringLiteral("无法打开图像: ") + fileName, QStringLiteral("查看图像"), parent);
        return;
    }
    // Each call opens its own non-modal window, parented to the caller's widget and deleted when
    // it is closed.
    auto window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(fileName).fileName());
    auto area = new QScrollArea(window);
    auto label = new QLabel(area);
    label->setPixmap(picture);
    area->setWidget(label);
    auto layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // The window is the picture plus 24 pixels each way, capped at 1280×960. A 640×480 picture
    // opens at 664×504, while a 2000×1500 one opens at 1280×960 and scrolls.
    window->resize(qMin(picture.width() + 24, 1280), qMin(picture.height() + 24, 960));
    window->show();
}

} // namespace

BackgroundCaptureFeature::BackgroundCaptureFeature() = default;
BackgroundCaptureFeature::~BackgroundCaptureFeature() = default;

void BackgroundCaptureFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(backgroundCaptureKeys());
}

void BackgroundCaptureFeature::attach(FeatureContext &context)
{
    // Kept for later calls. windowClosing sets it back to null, and each later entry point checks
    // it before touching the window.
    m_context = &context;
    // Registered before any early return, so the picture viewer is provided even when no capture
    // controller exists.
    context.provide<PictureViewer>(this);
    Tmainform &window = context.window;
    const BackgroundCaptureKeys &keys = backgroundCaptureKeys();
    // Read once here at attach, so a change to the stored switch only shows after the next start.
    const bool shown = window.startupSettings().value(keys.showBackgroundCapture);
    window.menus()->setBackgroundCaptureCheckShown(shown);
    window.rightPanel()->setTabShown(RightPanel::BackgroundImages, shown);
    // The stored switch reads the other way round: hideCacheButton true makes the tool-bar item
    // invisible.
    window.commands().setVisible(QStringLiteral("TB_HuanChong"), !window.startupSettings().value(keys.hideCacheButton));

    m_wiring = context.find<CaptureWiring>();
    // Without a capture controller nothing below runs. m_capture and m_tab stay null, the check
    // box is never enabled and the background commands are not declared.
    if (!m_wiring || !m_wiring->controller())
        return;

    Station &station = context.station;
    Tdm &dm = context.dm;
    CurrentExamination *examination = &context.examination;
    BackgroundCapture::Context captureContext;
    captureContext.connection = &dm.mainconnect();
    captureContext.controller = m_wiring->controller();
    captureContext.log = &station.log();
    captureContext.imageRoot = dm.savePath().localImagePath;
    captureContext.cacheFolder = station.filePath(QStringLiteral("houtaiCap"));
    captureContext.room = station.roomName();
    // Runs on each call, so the number rule is loaded again every time. If loading fails, the
    // warning is only logged and the prefix of whatever rule the loader holds is still returned.
    captureContext.prefix = [&station, &dm] {
        ExaminationNumbers numbers(station.settings(), dm.mainconnect());
        if (Status loaded = numbers.LoadNumberRule(); !loaded)
            station.log().warning(title, loaded.error().logText());
        return numbers.rule().prefix;
    };
    QWidget *owner = &window;
    // Cancel (ok false) becomes nullopt. An accepted empty text is returned as an empty string,
    // and BackgroundCapture decides what to do with it.
    captureContext.askName = [owner](const QString &current) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(owner, BackgroundCapture::promptTitle(), BackgroundCapture::promptLabel(),
                                                   QLineEdit::Normal, current, &ok);
        if (!ok)
            return std::nullopt;
        return name;
    };
    // Returns empty while another station holds the lock, which BackgroundCapture treats as no
    // examination shown, so useImages refuses the copy.
    captureContext.examinationFolder = [examination] {
        // Pictures go only into an examination this station may change.
        return examination->lock() == RecordLock::ByOther ? QString() : examination->imageFolder();
    };
    // Parented to the main window, so it is deleted with the window. m_capture is a QPointer and
    // reads null after that, which the handlers below check.
    m_capture = new BackgroundCapture(std::move(captureContext), &window);

    // The tab "后台图像": the filters are set each time it is shown.
    QWidget *page = window.rightPanel()->page(RightPanel::BackgroundImages);
    // The rooms come from a comma-separated setting with empty items dropped, so "A,,B" gives A
    // and B. The tab also trims and de-duplicates them.
    const QStringList rooms = window.startupSettings().value(stationKeys().roomFilter).split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_tab = new BackgroundImagesTab(*m_capture, rooms, page);
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tab);
    QTabWidget *tabs = window.rightPanel()->tabs;
    // prepare runs each time the page becomes current, so the filters go back to this room, today
    // and enabled entries. Any filter the user set before switching away is discarded.
    QObject::connect(tabs, &QTabWidget::currentChanged, m_tab, [this, tabs, page] {
        if (tabs->currentWidget() == page)
            m_tab->prepare();
    });
    QObject::connect(m_tab, &BackgroundImagesTab::imagesUsed, m_tab, [this] { imagesUsed(); });
    QObject::connect(m_tab, &BackgroundImagesTab::viewRequested, m_tab, [owner](const QString &file) { showPictureWindow(file, owner); });
    // "上传到服务器": the entry's folder goes to the server through the file-transfer companion.
    if (FileTransfer *transfer = context.find<FileTransfer>()) {
        // Enabled only when a file-transfer object is found. The tab creates the item disabled.
        m_tab->uploadAction->setEnabled(true);
        QObject::connect(m_tab->uploadAction, &QAction::triggered, m_tab, [this, transfer, owner] {
            // A fresh repository on the capture's connection looks up the focused row's key, so an
            // empty key or a vanished row just finds nothing.
            Result<std::optional<BackgroundEntry>> entry =
                BackgroundEntryRepository(*m_capture->context().connection).find(m_tab->focusedKey());
            // Short-circuits: a failed query, no entry or a failed upload call all lead to the
            // warning. On success the message only says the upload has started.
            const bool sent = entry && entry.value() && transfer->uploadImageSubPath(0, entry.value()->subPath).ok();
            if (sent)
                Messages::information(QStringLiteral("图像已开始后台上传,稍候会自动完成!"), title, owner);
            else
                Messages::warning(QStringLiteral("后台服务进程上传图像失败"), title, owner);
        });
    }

    // "启用后台采集".
    QCheckBox *check = window.menus()->backgroundCaptureCheck;
    check->setEnabled(true);
    // Connected to toggled. setBackgroundMode changes the check box under a signal blocker, so its
    // own setChecked does not come back here.
    QObject::connect(check, &QCheckBox::toggled, m_capture, [this](bool on) { setBackgroundMode(on); });
    BackgroundCapture *capture = m_capture;
    // The wiring receives the mode test, which reads m_on, and the action that runs
    // BackgroundCapture::capture. The raw pointer is captured, not the QPointer member.
    m_wiring->setCaptureRedirect([this] { return m_on; }, [capture] { capture->capture(); });
    // Keeps the floating window's three labels in step with the current entry. It finds them by
    // object name, so these names must match the ones showInformationWindow gives them.
    QObject::connect(m_capture, &BackgroundCapture::currentChanged, m_capture, [this] {
        if (!m_information || !m_capture)
            return;
        const std::optional<BackgroundEntry> &current = m_capture->current();
        // With no current entry, all three labels are blanked.
        for (const auto &[name, text] : {std::pair{QStringLiteral("L_tmpName"), current ? current->name : QString()},
                                         std::pair{QStringLiteral("L_tmpAccnu"), current ? current->key : QString()},
                                         std::pair{QStringLiteral("L_tmpImgCont"),
                                                   current ? QString::number(current->imageCount) : QString()}}) {
            // The window may exist without a label of that name; such a label is skipped.
            if (auto label = m_information->findChild<QLabel *>(name))
                label->setText(text);
        }
    });

    // "缓冲区图像" and "将当前病人图像存入后台缓冲区".
    CommandRegistry &commands = window.commands();
    // Always enabled. Whether the item is visible is decided by the hideCacheButton switch applied
    // above.
    commands.setRule(QStringLiteral("TB_HuanChong"), Rules::always());
    commands.onTriggered(QStringLiteral("TB_HuanChong"), m_capture, [this] { openCacheWindow(); });
    // "后台采集" (`TB_CapToHouTai`, also the hand controller's first action): one capture
    // straight into the cache folder, whatever is shown; nothing else is refreshed.
    QAction *toCache = commands.declare(QStringLiteral("TB_CapToHouTai"), QStringLiteral("后台采集"), Rules::always(), m_capture);
    window.menus()->operationMenu->addAction(toCache);
    CaptureController *controller = m_wiring->controller();
    // Skipped and only logged while the controller is busy or a background capture is pending, so
    // this path does not start a capture over a running one.
    commands.onTriggered(QStringLiteral("TB_CapToHouTai"), m_capture, [this, controller] {
        if (controller->isBusy() || m_capture->isCapturing()) {
            m_context->station.log().add(title, QStringLiteral("TB_CapToHouTai ignored: a capture is still running"));
            return;
        }
        // Captures straight into the cache folder. No entry, count or BackgroundCapture signal is
        // involved.
        controller->captureToDirectory(m_capture->context().cacheFolder);
    });
    // Quick background capture (the hot key "QuickHouTai_hotkey"): the mode on, as the
    // check box turns it on, and a new entry at once.
    commands.declare(QStringLiteral("N_QuickHouTai"), QStringLiteral("快速后台采集"), Rules::always(), m_capture);
    // Turns the mode on through setBackgroundMode (check box, button and information window), then
    // prompts for a new entry. Cancelling the prompt leaves the mode on.
    commands.onTriggered(QStringLiteral("N_QuickHouTai"), m_capture, [this] {
        setBackgroundMode(true);
        m_capture->createEntry();
    });
    QAction *saveExam = commands.declare(QStringLiteral("N_SaveExamToCache"), QStringLiteral("将当前病人图像存入后台缓冲区"),
                                         Rules::recordOpen(), m_capture);
    window.menus()->operationMenu->addAction(saveExam);
    commands.onTriggered(QStringLiteral("N_SaveExamToCache"), m_capture, [this, examination, owner] {
        // With no examination folder nothing is copied and the cache window is not opened.
        const QString folder = examination->imageFolder();
        if (folder.isEmpty())
            return;
        // The examination folder is created if absent before its pictures are listed.
        QDir().mkpath(folder);
        QStringList failed;
        for (const QString &file : PictureTransfer::folderPictures(folder)) {
            // The clock is read again for each file and passed to saveCopy together with the
            // millisecond format yyyyMMddhhmmsszzz.
            Result<QString> saved = PictureTransfer::saveCopy(file, m_capture->context().cacheFolder, m_capture->context().clock(),
                                                              QStringLiteral("yyyyMMddhhmmsszzz"));
            if (!saved)
                failed.append(saved.error().detail);
        }
        // Failures are collected and shown together. The cache window opens either way, so the
        // copies that worked can be seen.
        if (!failed.isEmpty())
            Messages::warning(QStringLiteral("保存到缓冲区失败:\r\n") + failed.join(QStringLiteral("\r\n")), title, owner);
        openCacheWindow();
    });
}

void BackgroundCaptureFeature::windowClosing()
{
    // The information window is closed before the main window goes. Clearing m_context makes later
    // calls from the check box or commands return early.
    if (m_information)
        m_information->close();
    m_context = nullptr;
}

void BackgroundCaptureFeature::setBackgroundMode(bool on)
{
    if (!m_context)
        return;
    // Set first, because the capture redirect reads m_on on the next press.
    m_on = on;
    Tmainform &window = m_context->window;
    QCheckBox *check = window.menus()->backgroundCaptureCheck;
    // The check box is touched only when it differs, and under a signal blocker, so a call from
    // its own toggled handler or from N_QuickHouTai does not run this method twice.
    if (check->isChecked() != on) {
        const QSignalBlocker quiet(check);
        check->setChecked(on);
    }
    CommandRegistry &commands = window.commands();
    if (m_wiring)
        m_wiring->showCaptureButtonAs(on ? QStringLiteral("后台采集") : QStringLiteral("前台采集"), on);
    QFont checkFont = check->font();
    checkFont.setBold(on);
    check->setFont(checkFont);
    // On: red. Off: the bar's own text colour (white text would vanish on our light bar).
    if (on) {
        QPalette checkPalette = check->palette();
        checkPalette.setColor(QPalette::WindowText, Qt::red);
        check->setPalette(checkPalette);
    } else {
        // A default palette returns the check box to the application's colours.
        check->setPalette(QPalette());
    }
    // The floating information window opens and closes with the mode.
    showInformationWindow(on);
    // Command rules are evaluated again after the mode change.
    commands.refresh();
    m_context->station.log().add(title, on ? QStringLiteral("后台采集: 开") : QStringLiteral("后台采集: 关"));
}

void BackgroundCaptureFeature::showInformationWindow(bool shown)
{
    // close only hides the window. The object is kept in m_information and reused when the mode is
    // turned on again.
    if (!shown) {
        if (m_information)
            m_information->close();
        return;
    }
    if (!m_information) {
        // A tool window owned by the main window, built once on first use.
        auto window = new QWidget(&m_context->window, Qt::Tool);
        window->setObjectName(QStringLiteral("THouTaiInfoForm"));
        window->setWindowTitle(QStringLiteral("后台采集信息提示"));
        auto form = new QFormLayout(window);
        for (const auto &[name, caption] : {std::pair{QStringLiteral("L_tmpName"), QStringLiteral("姓名")},
                                            std::pair{QStringLiteral("L_tmpAccnu"), QStringLiteral("编号")},
                                            std::pair{QStringLiteral("L_tmpImgCont"), QStringLiteral("图像数")}}) {
            auto label = new QLabel(window);
            // These object names are the ones the currentChanged handler in attach looks up.
            nameWidget(label, name, caption);
            form->addRow(caption, label);
        }
        m_information = window;
    }
    // Emitting currentChanged fills the labels at once, including on the first show. The tab's
    // showCurrent also runs on this signal.
    if (m_capture)
        Q_EMIT m_capture->currentChanged();
    m_information->show();
    m_information->raise();
}

QWidget *BackgroundCaptureFeature::openCacheWindow()
{
    if (!m_context || !m_capture)
        return nullptr;
    // A new window opens on each call and is deleted when closed, so several can be open at the
    // same time.
    auto window = new CacheImagesWindow(*m_capture, &m_context->window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &CacheImagesWindow::imagesUsed, window, [this] { imagesUsed(); });
    QWidget *owner = &m_context->window;
    QObject::connect(window, &CacheImagesWindow::viewRequested, window, [owner](const QString &file) { showPictureWindow(file, owner); });
    // The list is loaded before the window is shown.
    window->reload();
    window->show();
    return window;
}

void BackgroundCaptureFeature::showPicture(const QString &fileName, QWidget *parent)
{
    // Falls back to the main window as parent. After windowClosing the call does nothing.
    if (m_context)
        showPictureWindow(fileName, parent ? parent : &m_context->window);
}

void BackgroundCaptureFeature::imagesUsed()
{
    if (!m_context || !m_wiring)
        return;
    // The strip shows the examination's pictures again, with the new ones; they are an
    // edit of the record.
    m_wiring->onRecordChanged();
    // The copies count as an edit of the record, and the captured-images tab is selected so the
    // new pictures are in view.
    m_context->examination.MarkEdited();
    m_context->window.rightPanel()->select(RightPanel::CapturedImages);
}

} // namespace sd
