#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace sd {

class IpcHub;
class IpcRequests;

// How a document camera picture ended.
struct CameraOutcome
{
    enum Kind {
        Taken,         // the file is there and decodes as JPEG
        NotConfigured, // no program title ("/config/GaoPaiYi" "Gpy_AppTitle")
        NotRunning,    // no peer of that name on the hub
        Failed,        // ERR, no answer in time, or no JPEG at the path
    };
    Kind kind = Failed;
    QString detail; // for the log
};

// The document camera program (高拍仪) as a named peer of the station's message hub: it
// is asked "CAPTURE <path>" and answers "OK" once it has written the JPEG there, or
// "ERR <reason>". The answer must come within the time-out; a file is taken only when it
// exists and decodes as JPEG. GUI thread; the hub must outlive the object.
class DocumentCamera : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const CameraOutcome &outcome)>;

    static constexpr int defaultTimeoutMs = 15000;

    explicit DocumentCamera(IpcHub &hub, QObject *parent = nullptr);
    ~DocumentCamera() override;

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // The request's text for path.
    static QString requestText(const QString &path);

    // Asks the program named title for a picture at path. done is called exactly once:
    // at once when the title is blank or no such peer is there, else on the answer or
    // the time-out.
    void capture(const QString &title, const QString &path, Done done);

private:
    IpcRequests *m_requests = nullptr;
    int m_timeoutMs = defaultTimeoutMs;
};

} // namespace sd
