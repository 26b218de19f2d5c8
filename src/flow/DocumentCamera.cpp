/*
 * Asks another process, named by its title, to capture a document picture into a path through
 * IpcRequests, then turns the answer into a CameraOutcome passed to done. A blank title, a failed
 * send, any answer but "OK", and a file that PaperFormStore::checkJpeg refuses each give their own
 * outcome.
 */
#include "flow/DocumentCamera.h"

#include "flow/PaperFormStore.h"
#include "platform/IpcRequests.h"

namespace sd {

DocumentCamera::DocumentCamera(IpcHub &hub, QObject *parent)
    : QObject(parent)
    , m_requests(new IpcRequests(hub, this))
{
}

DocumentCamera::~DocumentCamera() = default;

QString DocumentCamera::requestText(const QString &path)
{
    return QStringLiteral("CAPTURE ") + path;
}

void DocumentCamera::capture(const QString &title, const QString &path, Done done)
{
    const QString peer = title.trimmed();
    if (peer.isEmpty()) {
        done({CameraOutcome::NotConfigured, QStringLiteral("Gpy_AppTitle is blank")});
        return;
    }
    const Result<QString> sent =
        m_requests->request(peer, requestText(path), m_timeoutMs, [path, peer, done](const Result<QString> &answer) {
            if (!answer) {
                done({CameraOutcome::Failed, peer + QStringLiteral(": ") + answer.error().logText()});
                return;
            }
            const QString text = answer.value().trimmed();
            // The answer counts only when its trimmed text is exactly "OK". Any other text goes
            // into the Failed detail after the peer's title.
            if (text != QLatin1String("OK")) {
                done({CameraOutcome::Failed, peer + QStringLiteral(" answered: ") + text});
                return;
            }
            // "OK" alone is not a picture: the file must be there and be one.
            if (const Status jpeg = PaperFormStore::checkJpeg(path); !jpeg) {
                done({CameraOutcome::Failed, jpeg.error().logText()});
                return;
            }
            done({CameraOutcome::Taken, path});
        });
    // When the request could not be sent, the outcome is NotRunning, with the error's log text as
    // its detail.
    if (!sent)
        done({CameraOutcome::NotRunning, sent.error().logText()});
}

} // namespace sd
