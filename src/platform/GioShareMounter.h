#pragma once

#include "platform/ShareMounter.h"

#include <QObject>

namespace sd {

// ShareMounter through "gio mount <smb url>" (GVfs). gio asks for user, domain and
// password on its standard input; they are written there and the channel closed.
// A missing gio or a failed mount is reported through done with the program's output
// (which never contains the password).
class GioShareMounter final : public QObject, public ShareMounter
{
    Q_OBJECT

public:
    explicit GioShareMounter(QObject *parent = nullptr, QString program = QStringLiteral("gio"));

    void mount(const Request &request, std::function<void(Status)> done) override;

private:
    QString m_program;
};

} // namespace sd
