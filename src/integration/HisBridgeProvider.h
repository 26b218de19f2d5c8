#pragma once

#include "integration/HisProvider.h"

#include <QPointer>

namespace sd {

class IpcHub;
class IpcRequests;

// HisProvider through the HIS bridge, the peer HisBridgeProtocol::peerName() of the
// station's message hub (see HisBridgeProtocol for what goes over it). The bridge may
// connect after the station started or come back after a restart: HisInit and the last
// department and doctor are sent again whenever it (re)joins. HisFree goes once, at the
// latest when the hub stops. The hub outlives the object.
class HisBridgeProvider final : public HisProvider
{
    Q_OBJECT

public:
    // How long a card reading may take (the reader waits for the card to be put in).
    static constexpr int cardTimeoutMs = 30000;

    explicit HisBridgeProvider(IpcHub &hub, QObject *parent = nullptr);
    ~HisBridgeProvider() override;

    Status HisInit(const QString &configPath) override;
    Status Zhis_setDeptAndDoctor(const QString &departmentCode, const QString &departmentName,
                                 const QString &staffNumber, const QString &userName) override;
    Status GetMzinfo(const QString &requestId, const QString &number) override;
    Status ReadYBCard(std::function<void(const Result<QString> &number)> done) override;
    void HisFree() override;
    bool isConnected() const override { return m_connected; }

private:
    Status send(const QString &call, const QStringList &arguments);
    void onPeerJoined(const QString &peer);

    QPointer<IpcHub> m_hub;
    IpcRequests *m_requests = nullptr;
    QString m_configPath;
    QStringList m_deptAndDoctor;
    bool m_connected = false;
    bool m_released = false;
};

} // namespace sd
