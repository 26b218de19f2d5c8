#pragma once

#include "platform/DesktopOpener.h"
#include "platform/HelperSupervisor.h"
#include "platform/IpcHub.h"
#include "platform/ShareMounter.h"

#include <QStringList>

namespace sd::test {

// Doubles of the platform services. Each keeps a journal of the calls it got and can
// be told to fail.

class FakeIpcHub final : public IpcHub
{
    Q_OBJECT

public:
    using IpcHub::IpcHub;

    Status start() override;
    void stop() override;
    QString socketName() const override { return m_started ? QStringLiteral("/fake/sonodesk-station.sock") : QString(); }

    // Records "send <peer> <kind> <text>"; fails (IpcFailed) unless peer is in peers.
    Status sendTo(const QString &peer, const IpcMessage &message) override;

    // Delivers a message as if a peer had posted it.
    void deliver(const IpcMessage &message) { Q_EMIT messageReceived(message); }

    QStringList journal;
    QStringList peers; // the peers that count as connected
    bool failStart = false;

private:
    bool m_started = false;
};

class FakeHelperSupervisor final : public HelperSupervisor
{
public:
    Status startHelper(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
    int endLeftovers(const QStringList &programs) override;
    bool isRunning(const QString &program) override { return running.contains(program); }

    QStringList journal;
    int endedPerCall = 0;
    QStringList running; // programs that count as running
};

class FakeDesktopOpener final : public DesktopOpener
{
public:
    Status openUrl(const QUrl &url) override;
    Status openFile(const QString &path) override;
    Status startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override;

    QStringList journal;
    bool fail = false;
};

class FakeShareMounter final : public ShareMounter
{
public:
    void mount(const Request &request, std::function<void(Status)> done) override;

    QList<Request> requests;
    bool fail = false;
};

} // namespace sd::test
