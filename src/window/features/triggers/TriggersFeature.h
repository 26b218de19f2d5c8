#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class FootSwitch;
class GlobalHotKeys;
class HandController;
class ModemLines;
class TriggerActions;

// Capture without the mouse: the foot switch on a serial port ("/config/FootSwich"),
// the global hot keys F7, F9, F10, F11 ("/config/Capture"), and the hand controller's
// buttons ("/config/Joy"). Each trigger runs the window's commands by id
// (TriggerActions); the feature owns the devices and their timing.
//
// A port that cannot be opened says "打开com口失败!" and the station goes on; a hot key
// another program holds and a hand controller that cannot be read are logged.
class TriggersFeature : public StationFeature
{
public:
    TriggersFeature();
    ~TriggersFeature() override;

    QString name() const override { return QStringLiteral("采集触发"); }
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    TriggerActions *actions() const;
    FootSwitch *footSwitch() const;
    ModemLines *port() const { return m_port.get(); }
    GlobalHotKeys *hotKeys() const { return m_hotKeys.get(); }
    HandController *handController() const;

private:
    void registerHotKeys();
    // Opens the configured port when "footswitchoff" asks for it (closing an open one
    // first); a failure is shown and logged.
    void openPort();
    void startHandController();

    FeatureContext *m_context = nullptr;
    QPointer<TriggerActions> m_actions;
    QPointer<FootSwitch> m_footSwitch;
    QPointer<HandController> m_handController;
    std::unique_ptr<ModemLines> m_port;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
};

} // namespace sd
