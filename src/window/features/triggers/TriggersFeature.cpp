/*
 * Connects three capture triggers to one TriggerActions object: the global hot keys, a foot switch
 * on a serial port and a joystick hand controller. attach builds TriggerActions, hands it to other
 * features, and counts examinations through RecordLifecycle. It then registers the hot keys, makes
 * the FootSwitch on the window's Timer1, opens the port and starts the hand controller. Those
 * helpers read the window and station through m_context, so they work only between attach and
 * windowClosing. The feature owns the port and the hot keys through unique_ptr; actions, foot
 * switch and controller are children of the window, tracked by QPointer.
 */
#include "window/features/triggers/TriggersFeature.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/StartupSettings.h"
#include "app/Station.h"
#include "app/TSystemParams.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureKeys.h"
#include "capture/FootSwitch.h"
#include "capture/HandController.h"
#include "platform/GlobalHotKeys.h"
#include "platform/JoydevJoystick.h"
#include "platform/SerialModemLines.h"
#include "platform/SerialPortName.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainStatusBar.h"
#include "window/MainTimers.h"
#include "window/ShownExaminationCapture.h"
#include "window/Tmainform.h"
#include "window/features/triggers/TriggerActions.h"

#include <QTimer>

namespace sd {

namespace {

const QString footSwitchTitle = QStringLiteral("脚踏开关");
const QString hotKeyTitle = QStringLiteral("热键");
const QString handControllerTitle = QStringLiteral("{采集手柄}");
const QString portFailedText = QStringLiteral("打开com口失败!");

} // namespace

TriggersFeature::TriggersFeature() = default;

// A window that never called windowClosing still gets its port closed and hot keys released here;
// after an earlier call, port and hot keys are already gone and only the controller's stop
// repeats.
TriggersFeature::~TriggersFeature()
{
    windowClosing();
}

TriggerActions *TriggersFeature::actions() const
{
    return m_actions;
}

FootSwitch *TriggersFeature::footSwitch() const
{
    return m_footSwitch;
}

HandController *TriggersFeature::handController() const
{
    return m_handController;
}

void TriggersFeature::attach(FeatureContext &context)
{
    // Kept for registerHotKeys, openPort, startHandController and the port-change watcher, which
    // have no other route to the window and station.
    m_context = &context;
    Tmainform &window = context.window;
    const StartupSettings &settings = window.startupSettings();
    CommandRegistry &commands = context.commands();
    RunLog &log = context.station.log();

    // The window is both the parent, so it owns the actions, and the parent of their message
    // boxes.
    auto *actions = new TriggerActions(commands, log, &window, &window);
    m_actions = actions;
    context.provide(actions);
    // Read once here; a later change in the settings takes effect only after the next attach.
    m_actions->setCaptureToPedalTarget(settings.value(captureKeys().footSwitchToBackground));
    // The queue window's capture: the feature that shows that window claims the command
    // with its own rule (enabled while the window is showing) and handler.
    if (!commands.contains(TriggerActions::pedalTargetId()))
        commands.declare(TriggerActions::pedalTargetId(), QStringLiteral("采集图像(后台)"), Rules::never());

    // Without a lifecycle the count stays at zero, so TriggerActions never shows the
    // capture-unavailable box.
    if (auto *lifecycle = context.find<RecordLifecycle>()) {
        QObject::connect(lifecycle, &RecordLifecycle::recordCreated, actions, [actions] { actions->noteExaminationOpened(); });
        QObject::connect(lifecycle, &RecordLifecycle::recordOpened, actions, [actions] { actions->noteExaminationOpened(); });
    }

    // The hand controller's "前台采集" goes into the shown examination's capture.
    m_actions->setCapture(context.find<ShownExaminationCapture>());

    // Must follow the creation of m_actions, because registerHotKeys connects the hot keys
    // straight to it.
    registerHotKeys();

    // The foot switch: its delay is the window's `Timer1`.
    auto *footSwitch = new FootSwitch(window.timers()->Timer1, &window);
    m_footSwitch = footSwitch;
    footSwitch->setDelay(settings.value(captureTriggerKeys().footSwitchDelay));
    // The press characters are kept as Latin-1 bytes, the form in which serial data reaches
    // FootSwitch::bytesReceived.
    footSwitch->setPressCharacters(settings.value(captureTriggerKeys().footSwitchPressCharacters).toLatin1());
    QObject::connect(footSwitch, &FootSwitch::due, actions, &TriggerActions::footSwitchDue);
    // Must follow m_footSwitch, because openPort connects the port's signals to it.
    openPort();
    // Another port from the settings window: the open port closes and the new one opens.
    context.station.settings().changes().watch(captureTriggerKeys().footSwitchPort, footSwitch, [this] {
        // Only an open port is reopened on the new name; a port that is off or failed to open
        // stays closed.
        if (m_port && m_port->isOpen())
            openPort();
    });

    startHandController();
}

void TriggersFeature::registerHotKeys()
{
    Tmainform &window = m_context->window;
    const StartupSettings &settings = window.startupSettings();
    RunLog &log = m_context->station.log();
    m_hotKeys = createGlobalHotKeys(&window);
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    const std::pair<int, const IntSetting *> hotKeys[] = {
        {TriggerActions::CaptureKey, &keys.captureHotKey},
        {TriggerActions::ScannerKey, &keys.scanHotKey},
        {TriggerActions::DocumentCameraKey, &keys.documentCameraHotKey},
        {TriggerActions::QuickBackgroundKey, &keys.quickBackgroundHotKey},
    };
    // Each of the four ids is tried on its own: a key that cannot be taken is logged as a warning
    // and the rest are still added.
    for (const auto &[id, setting] : hotKeys) {
        const int code = settings.value(*setting);
        const Status added = m_hotKeys->add(id, code);
        if (added.ok())
            log.add(hotKeyTitle, QStringLiteral("%1=%2 (%3)").arg(setting->key()).arg(code).arg(m_hotKeys->kind()));
        else
            log.warning(hotKeyTitle, setting->key() + QStringLiteral(": ") + added.error().logText());
    }
    // activated carries the id given to add, which hotKeyPressed reads as a
    // TriggerActions::HotKey.
    QObject::connect(m_hotKeys.get(), &GlobalHotKeys::activated, m_actions.data(), &TriggerActions::hotKeyPressed);
}

void TriggersFeature::openPort()
{
    Tmainform &window = m_context->window;
    RunLog &log = m_context->station.log();
    TSystemParams &store = m_context->station.settings();
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    if (m_port)
        m_port->close();
    // Blank before any check, so each early return below leaves the lamp blank and not showing a
    // stale state.
    window.statusPanes()->setFootSwitchLamp(MainStatusBar::FootSwitchLamp::None);
    // "footswitchoff" true opens the port (stations store it so, despite its name).
    if (!window.startupSettings().value(keys.footSwitchOpen)) {
        log.add(footSwitchTitle, QStringLiteral("port not opened (footswitchoff=false)"));
        return;
    }
    const QString stored = store.read(keys.footSwitchPort);
    // Maps the stored port name to a device path; a name with no device gets a box asking for a
    // path such as /dev/ttyS0.
    const Result<QString> device = serialDeviceFor(stored);
    if (!device.ok()) {
        log.error(footSwitchTitle, device.error().logText());
        Messages::warning(portFailedText + QStringLiteral("\r\n脚踏开关端口“%1”没有对应的串口设备，请设置为 /dev/ttyS0、/dev/ttyUSB0 等设备。").arg(stored),
                          footSwitchTitle, &window);
        return;
    }
    // Wiring happens only when the port object is first made; later reopenings reuse it, so the
    // characters-or-CTS choice stays as it was then.
    if (!m_port) {
        m_port = std::make_unique<SerialModemLines>();
        const bool characters = window.startupSettings().value(keys.footSwitchSendsCharacters);
        FootSwitch *footSwitch = m_footSwitch.data();
        MainStatusBar *status = window.statusPanes();
        if (characters) {
            QObject::connect(m_port.get(), &ModemLines::bytesReceived, footSwitch, &FootSwitch::bytesReceived);
        } else {
            QObject::connect(m_port.get(), &ModemLines::clearToSendChanged, footSwitch, &FootSwitch::clearToSendChanged);
            // In CTS mode the lamp follows the line: CTS high lights it, low shows it off.
            QObject::connect(m_port.get(), &ModemLines::clearToSendChanged, status, [status](bool on) {
                status->setFootSwitchLamp(on ? MainStatusBar::FootSwitchLamp::On : MainStatusBar::FootSwitchLamp::Off);
            });
        }
        // The log is captured by pointer because the lambda runs long after openPort returns.
        RunLog *runLog = &log;
        // A lost port is logged and the lamp blanked; the port is not reopened here.
        QObject::connect(m_port.get(), &ModemLines::lost, status, [runLog, status](const Error &error) {
            runLog->error(QStringLiteral("脚踏开关"), error.logText());
            status->setFootSwitchLamp(MainStatusBar::FootSwitchLamp::None);
        });
    }
    const Status opened = m_port->open(device.value());
    if (!opened.ok()) {
        log.error(footSwitchTitle, opened.error().logText());
        Messages::warning(portFailedText, footSwitchTitle, &window);
        return;
    }
    for (const QString &note : m_port->notes())
        log.warning(footSwitchTitle, note);
    // Here this only picks the log wording and whether to set the lamp.
    const bool characters = window.startupSettings().value(keys.footSwitchSendsCharacters);
    // With device "/dev/ttyUSB0", stored "/dev/ttyUSB0", CTS mode and a 300 ms delay the line
    // reads "/dev/ttyUSB0 (/dev/ttyUSB0) open, 9600 8N1, CTS, delay 300 ms".
    log.add(footSwitchTitle, QStringLiteral("%1 (%2) open, 9600 8N1, %3, delay %4 ms")
                                 .arg(device.value(), stored,
                                      characters ? QStringLiteral("characters") : QStringLiteral("CTS"))
                                 .arg(m_footSwitch->delay()));
    // The lamp shows the CTS line as it is at opening, before any change signal arrives.
    if (!characters)
        window.statusPanes()->setFootSwitchLamp(m_port->clearToSend() ? MainStatusBar::FootSwitchLamp::On
                                                                      : MainStatusBar::FootSwitchLamp::Off);
}

void TriggersFeature::startHandController()
{
    Tmainform &window = m_context->window;
    const StartupSettings &settings = window.startupSettings();
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    if (!settings.value(keys.useJoyControl))
        return;
    RunLog &log = m_context->station.log();
    const QString device = settings.value(keys.joyDevice).trimmed();
    // An empty device name logs one InvalidArgument line, and no controller is made.
    if (device.isEmpty()) {
        log.add(handControllerTitle, HandController::logLine(makeError(ErrorCode::InvalidArgument)));
        return;
    }
    auto *controller = new HandController(std::make_unique<JoydevJoystick>(device), window.timers()->Timer_Joy, &window);
    m_handController = controller;
    // The list's positions 0..3 hold the actions of buttons 1..4.
    controller->setActions({settings.value(keys.joyButton1), settings.value(keys.joyButton2), settings.value(keys.joyButton3),
                            settings.value(keys.joyButton4)});
    controller->setRepeatInterval(settings.value(keys.joyDelayCanCapture));
    QObject::connect(controller, &HandController::actionDue, m_actions.data(), &TriggerActions::handControllerAction);
    RunLog *runLog = &log;
    // One line, and polling has stopped.
    QObject::connect(controller, &HandController::failed, m_actions.data(),
                     [runLog](const QString &line) { runLog->add(handControllerTitle, line); });
    log.add(QStringLiteral("采集手柄"), QStringLiteral("%1, every %2 ms").arg(device).arg(window.timers()->Timer_Joy->interval()));
    controller->start();
}

// Stops polling before the port closes, then destroys port and hot keys; actions, foot switch and
// controller stay as children of the window.
void TriggersFeature::windowClosing()
{
    if (m_handController)
        m_handController->stop();
    if (m_port)
        m_port->close();
    m_port.reset();
    m_hotKeys.reset();
    // Later calls into the helpers would need attach again.
    m_context = nullptr;
}

} // namespace sd
