#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class CallScreenClient;
class DoorScreenClient;
class QueueController;
class QueueRepository;
class QueueWiring;
class TQueueFrom;

// The waiting queue and calling: the calling-screen and door-screen connections with
// their status pane, the work list window behind "工作列表" (TB_WorkList), the queue
// window's capture `houtai_cap` (enabled while the window shows), the menu item
// "诊室小屏发送消息测试" and message 1126 of an outside calling program, which opens the
// registration list at the registration it names.
class QueueFeature : public StationFeature
{
public:
    QueueFeature();
    ~QueueFeature() override;

    QString name() const override { return QStringLiteral("queue"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    // Parses the registration id of message 1126: a decimal integer > 0, else 0 (the
    // message is dropped).
    static qlonglong registrationId(const QString &payload);

private:
    void toggleWindow();
    TQueueFrom *window();

    FeatureContext *m_context = nullptr;
    std::unique_ptr<QueueRepository> m_repository;
    QPointer<CallScreenClient> m_callScreen;
    QPointer<DoorScreenClient> m_doorScreen;
    QPointer<QueueController> m_controller;
    QPointer<QueueWiring> m_wiring;
    QPointer<TQueueFrom> m_window;
    bool m_roomBound = false;
};

} // namespace sd
