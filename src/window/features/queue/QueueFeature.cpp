/*
 * Sets up the examination queue for the station. This covers the calling screen and door screen
 * clients, the queue repository, and the controller with options read from settings. QueueWiring
 * then ties the queue to records, request forms and capture. attach also declares the work list,
 * background capture and door screen test commands, and routes message 1126 to the registration
 * list. The queue window is created lazily by window(), which binds the work room on the first
 * successful try and connects the window's requests to the wiring. windowClosing closes the window
 * and clears the context, after which toggleWindow does nothing and window() creates no new
 * window.
 */
#include "window/features/queue/QueueFeature.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SettingDeclarations.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "flow/CallScreenClient.h"
#include "flow/DoorScreenClient.h"
#include "flow/QueueController.h"
#include "flow/QueueRepository.h"
#include "flow/QueueWindowKeys.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/RequestFormPanel.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/features/queue/QueueWiring.h"
#include "window/features/queue/TQueueFrom.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/registration/RegistrationWiring.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

namespace sd {

namespace {
// Command ids shared by declare, onTriggered and the lookups in window() and toggleWindow.
const QString workListId = QStringLiteral("TB_WorkList");
const QString captureId = QStringLiteral("houtai_cap");
const QString roomScreenTestId = QStringLiteral("N_RoomScreenTest");
} // namespace

QueueFeature::QueueFeature() = default;
QueueFeature::~QueueFeature() = default;

void QueueFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(queueWindowKeys());
}

qlonglong QueueFeature::registrationId(const QString &payload)
{
    bool ok = false;
    // The trimmed text must parse as a whole number above zero. For example, " 42 " gives 42,
    // while "42a", "0" or "-5" give 0, which the 1126 handler drops.
    const qlonglong id = payload.trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

void QueueFeature::attach(FeatureContext &context)
{
    // Kept for window() and toggleWindow, which run later from commands; windowClosing clears it.
    m_context = &context;
    Station &station = context.station;
    TSystemParams &settings = station.settings();
    const QueueKeys &keys = queueKeys();
    Tmainform &mainWindow = context.window;

    // The calling screen and the door screen, as at start-up.
    m_callScreen = new CallScreenClient(station.log(), &mainWindow);
    // When the stored port cannot be read, the key's own fallback is used.
    m_callScreen->setPeer(settings.read(keys.callScreenIp), settings.read(keys.callPort).valueOr(keys.callPort.fallback()));
    if (QLabel *pane = mainWindow.statusPanes()->callSystem)
        QObject::connect(m_callScreen, &CallScreenClient::statusText, pane, &QLabel::setText);
    // Queued: the box's modal loop must not run inside the socket's own error signal.
    QObject::connect(
        m_callScreen, &CallScreenClient::connectFailed, &mainWindow,
        [window = &mainWindow] { Messages::warning(CallScreenClient::connectFailedMessage(), QStringLiteral("提示"), window); },
        Qt::QueuedConnection);
    m_callScreen->start(settings.read(keys.useCallSystem));
    m_doorScreen = new DoorScreenClient(station.log(), &mainWindow);
    m_doorScreen->start(settings.read(keys.useRoomScreen), settings.read(keys.roomScreenIp),
                        settings.read(keys.roomScreenPort).valueOr(keys.roomScreenPort.fallback()));

    // The feature owns the repository, while the screens, controller and wiring are parented to
    // the main window.
    m_repository = std::make_unique<QueueRepository>(context.dm.mainconnect(), station.filePath(QStringLiteral("sql")));
    m_controller = new QueueController(*m_repository, *m_callScreen, *m_doorScreen, station.log(), &mainWindow);
    QueueOptions &options = m_controller->options();
    options.lockAfterCall = settings.read(keys.lockAfterCall);
    // An unreadable lock time falls back to 30 seconds.
    options.lockSeconds = settings.read(keys.callLockTime).valueOr(30);
    QueueMessages::DoorMasks masks;
    masks.patientMask = settings.read(keys.roomScreenMask);
    masks.tipsMask = settings.read(keys.roomScreenTipsMask);
    masks.hint = settings.read(keys.roomScreenHint);
    m_controller->setDoorMasks(masks);

    QueueWiring::Services services;
    services.lifecycle = context.find<RecordLifecycle>();
    services.records = context.find<RecordWiring>();
    services.requestForms = context.find<RequestFormPanel>();
    services.capture = context.find<CaptureWiring>();
    services.desktop = context.services.desktop;
    // Any service whose feature was not found is passed as null.
    m_wiring = new QueueWiring(station, mainWindow, *m_controller, *m_repository, services);

    CommandRegistry &commands = context.commands();
    QAction *workList = commands.declare(workListId, QStringLiteral("工作列表"), Rules::always(), m_controller);
    workList->setCheckable(true);
    // The action is checkable so it can mirror the window's shown state, which the shownChanged
    // connection in window() keeps in step.
    commands.onTriggered(workListId, m_controller, [this] { toggleWindow(); });
    // The queue window's capture: enabled while the window shows; the foot pedal and the
    // capture hot key come here with "FootSwichHouTai".
    QPointer<TQueueFrom> *shown = &m_window;
    commands.declare(captureId, QStringLiteral("采集图像(后台)"),
                     [shown](const CommandState &) { return !shown->isNull() && (*shown)->isVisible(); }, m_controller);
    commands.onTriggered(captureId, m_controller, [this] {
        // Capture needs the window and a current entry; a current() of 0 or less means no entry is
        // chosen.
        if (m_window && m_wiring && m_controller->current() > 0)
            m_wiring->captureIntoEntry(m_controller->current());
    });
    QAction *roomTest = commands.declare(roomScreenTestId, QStringLiteral("诊室小屏发送消息测试"), Rules::always(), m_controller);
    mainWindow.menus()->auxiliaryMenu->addAction(roomTest);
    commands.onTriggered(roomScreenTestId, m_controller, [this] {
        bool ok = false;
        // The dialog's parent is the main window while the context lives, otherwise none. The
        // default text is only a prefilled template and is sent exactly as typed.
        const QString text = QInputDialog::getText(m_context ? &m_context->window : nullptr, QStringLiteral("诊室小屏发送消息测试"),
                                                   QStringLiteral("请输入诊室小屏测试参数"), QLineEdit::Normal,
                                                   QStringLiteral("#WAITOR::NAME={name}&WINID={num}"), &ok);
        // Cancelling the dialog sends nothing.
        if (ok && m_doorScreen)
            m_doorScreen->send(text);
    });

    // Message 1126: the registration list at the registration the calling program names.
    // Queued: the list is modal, and a modal loop inside the hub's read would outlive the
    // sender's connection (a calling program posts and disconnects at once).
    QPointer<RegistrationWiring> registration = context.find<RegistrationWiring>();
    // registration is a QPointer, so if the registration wiring is gone the message is only
    // validated and then ignored.
    QObject::connect(&mainWindow, &Tmainform::jiaoHaoMessage, m_controller, [registration, &station](const QString &payload) {
        const qlonglong id = registrationId(payload);
        if (id <= 0) {
            // At most the first 64 characters of a bad payload are logged.
            station.log().warning(QStringLiteral("窗口消息"), QStringLiteral("1126 的登记号无效，已丢弃: ") + payload.left(64));
            return;
        }
        if (registration)
            registration->showRegistrationList(id);
    }, Qt::QueuedConnection);
}

TQueueFrom *QueueFeature::window()
{
    // Returns the existing window, or null once the context has been cleared.
    if (m_window || !m_context)
        return m_window;
    Station &station = m_context->station;
    // A failed bind logs the error, shows a critical box and returns null without setting
    // m_roomBound, so the next call tries again.
    if (!m_roomBound) {
        if (Status bound = m_controller->bindRoom(station.settings().read(stationKeys().workRoomName)); !bound) {
            station.log().error(QStringLiteral("工作列表"), bound.error().logText());
            Messages::critical(bound.error().userText() + QLatin1Char('\n') + bound.error().detail);
            return nullptr;
        }
        m_roomBound = true;
    }
    m_window = new TQueueFrom(*m_controller, *m_callScreen, station.settings(), station.log(),
                              m_context->dm.dictionary().worklistPartColumnWidth, &m_context->window);
    CommandRegistry &commands = m_context->commands();
    // Each show or hide refreshes the command states, which the capture rule depends on, and keeps
    // the work list check mark in step.
    QObject::connect(m_window, &TQueueFrom::shownChanged, m_controller, [&commands](bool shown) {
        commands.refresh();
        if (QAction *action = commands.action(workListId))
            action->setChecked(shown);
    });
    QueueWiring *wiring = m_wiring;
    QObject::connect(m_window, &TQueueFrom::arrivalRequested, wiring,
                     [wiring](TQueueFrom::Arrival kind, int zdlid, bool accepted) { wiring->arrive(kind, zdlid, accepted); });
    QObject::connect(m_window, &TQueueFrom::loadEntryRequested, wiring, [this, wiring](int zdlid) {
        // The queue window closes only when the entry loaded.
        if (wiring->loadEntry(zdlid) && m_window)
            m_window->close();
    });
    QObject::connect(m_window, &TQueueFrom::entryCaptureRequested, wiring, &QueueWiring::captureIntoEntry);
    QObject::connect(m_window, &TQueueFrom::viewImagesRequested, wiring, &QueueWiring::viewEntryImages);
    return m_window;
}

void QueueFeature::toggleWindow()
{
    if (!m_context)
        return;
    CommandRegistry &commands = m_context->commands();
    // With queueToRegistrationList set, the work list command opens the registration list instead
    // and never stays checked.
    if (m_context->station.settings().read(queueKeys().queueToRegistrationList)) {
        if (QAction *action = commands.action(workListId))
            action->setChecked(false);
        if (RegistrationWiring *registration = m_context->find<RegistrationWiring>())
            registration->showRegistrationList();
        return;
    }
    TQueueFrom *queueWindow = window();
    // With no window, for example after a failed room bind, the check mark Qt set on trigger is
    // cleared again.
    if (!queueWindow) {
        if (QAction *action = commands.action(workListId))
            action->setChecked(false);
        return;
    }
    // The same command both opens and closes the window.
    if (queueWindow->isVisible())
        queueWindow->close();
    else
        queueWindow->showWindow();
}

void QueueFeature::windowClosing()
{
    if (m_window)
        m_window->close();
    // After this, toggleWindow returns at once and window() creates no new window.
    m_context = nullptr;
}

} // namespace sd
