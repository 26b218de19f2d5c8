/*
 * Carries the HisProvider calls to the bridge as hub text frames, and the card reading as a hub
 * request. Every text call goes through send, which also keeps m_connected: a failed send marks
 * the bridge gone, a delivered one marks it present. The config path and the last
 * department-and-doctor list are kept so onPeerJoined can replay them to a bridge that joins late
 * or rejoins. HisFree is guarded to go out only once, whether from the caller or when the hub
 * stops.
 */
#include "integration/HisBridgeProvider.h"

#include "integration/HisBridgeProtocol.h"
#include "platform/IpcHub.h"
#include "platform/IpcRequests.h"

namespace sd {

HisBridgeProvider::HisBridgeProvider(IpcHub &hub, QObject *parent)
    : HisProvider(parent)
    , m_hub(&hub)
    , m_requests(new IpcRequests(hub, this))
{
    connect(&hub, &IpcHub::peerJoined, this, &HisBridgeProvider::onPeerJoined);
    // The station ends: the bridge is released while it can still be told.
    connect(&hub, &IpcHub::aboutToStop, this, [this] {
        if (!m_configPath.isEmpty())
            HisFree();
    });
    connect(&hub, &IpcHub::messageReceived, this, [this](const IpcMessage &message) {
        // Only HisPort messages carry a look-up answer; their payload, trimmed, is the request id.
        if (message.kind == IpcMessage::HisPort)
            Q_EMIT patientFileReady(message.text().trimmed());
    });
}

HisBridgeProvider::~HisBridgeProvider() = default;

Status HisBridgeProvider::send(const QString &call, const QStringList &arguments)
{
    const Result<QString> text = HisBridgeProtocol::encode(call, arguments);
    // A frame that cannot be encoded is refused before the hub is touched, so it leaves
    // m_connected as it was.
    if (!text)
        return text.error();
    if (!m_hub)
        return makeError(ErrorCode::HisBridgeMissing, call);
    const Status sent = m_hub->sendTo(HisBridgeProtocol::peerName(), IpcMessage::fromText(IpcMessage::Text, text.value()));
    if (!sent) {
        m_connected = false;
        return makeError(ErrorCode::HisBridgeMissing, call + QStringLiteral(": ") + sent.error().detail);
    }
    m_connected = true;
    return {};
}

void HisBridgeProvider::onPeerJoined(const QString &peer)
{
    if (peer != HisBridgeProtocol::peerName())
        return;
    // The replayed sends below may still fail and set m_connected back to false; connected() is
    // emitted either way.
    m_connected = true;
    // A bridge that (re)joins knows nothing yet: it is told what the library was told.
    if (!m_configPath.isEmpty())
        (void)send(HisBridgeProtocol::init(), {m_configPath});
    if (!m_deptAndDoctor.isEmpty())
        (void)send(HisBridgeProtocol::setDeptAndDoctor(), m_deptAndDoctor);
    Q_EMIT connected();
}

Status HisBridgeProvider::HisInit(const QString &configPath)
{
    m_configPath = configPath;
    return send(HisBridgeProtocol::init(), {configPath});
}

Status HisBridgeProvider::Zhis_setDeptAndDoctor(const QString &departmentCode, const QString &departmentName,
                                                const QString &staffNumber, const QString &userName)
{
    m_deptAndDoctor = {departmentCode, departmentName, staffNumber, userName};
    return send(HisBridgeProtocol::setDeptAndDoctor(), m_deptAndDoctor);
}

Status HisBridgeProvider::GetMzinfo(const QString &requestId, const QString &number)
{
    return send(HisBridgeProtocol::lookUp(), {requestId, number});
}

Status HisBridgeProvider::ReadYBCard(std::function<void(const Result<QString> &number)> done)
{
    const Result<QString> asked =
        m_requests->request(HisBridgeProtocol::peerName(), HisBridgeProtocol::readCard(), cardTimeoutMs,
                            [done = std::move(done)](const Result<QString> &answer) {
                                // An answer is trimmed, a failure is passed on unchanged, and a
                                // null done is skipped.
                                if (done)
                                    done(answer ? Result<QString>(answer.value().trimmed()) : answer);
                            });
    if (!asked) {
        m_connected = false;
        return makeError(ErrorCode::HisBridgeMissing, HisBridgeProtocol::readCard() + QStringLiteral(": ") + asked.error().detail);
    }
    return {};
}

void HisBridgeProvider::HisFree()
{
    if (m_released)
        return;
    // The flag is set before sending, so a send that fails is not tried again later.
    m_released = true;
    (void)send(HisBridgeProtocol::release(), {});
}

} // namespace sd
