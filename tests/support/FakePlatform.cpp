/*
 * Implements the recording doubles: each call first appends one line to its journal and only then
 * succeeds or fails by a flag the test sets, so refused calls still appear in the journal. The hub
 * refuses sends to any peer not listed in peers, and the mounter reports its outcome by calling
 * done before mount returns.
 */
#include "FakePlatform.h"

namespace sd::test {

Status FakeIpcHub::start()
{
    journal.append(QStringLiteral("start"));
    // The start is journaled even when failStart refuses it, and m_started stays false then, so
    // socketName() stays empty.
    if (failStart)
        return makeError(ErrorCode::IpcFailed, QStringLiteral("fake start failure"));
    m_started = true;
    return {};
}

Status FakeIpcHub::sendTo(const QString &peer, const IpcMessage &message)
{
    // Recorded before the peer check, so a send to an unconnected peer is in the journal as well
    // as failing.
    journal.append(QStringLiteral("send %1 %2 %3").arg(peer).arg(message.kind).arg(message.text()));
    if (!peers.contains(peer))
        return makeError(ErrorCode::IpcFailed, peer + QStringLiteral(": not connected"));
    return {};
}

void FakeIpcHub::stop()
{
    journal.append(QStringLiteral("stop"));
    m_started = false;
}

Status FakeHelperSupervisor::startHelper(const QString &program, const QStringList &arguments, const QString &)
{
    journal.append(QStringLiteral("start ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return {};
}

int FakeHelperSupervisor::endLeftovers(const QStringList &programs)
{
    journal.append(QStringLiteral("end ") + programs.join(QLatin1Char(',')));
    // Returns the same endedPerCall on every call, whatever programs holds.
    return endedPerCall;
}

Status FakeDesktopOpener::openUrl(const QUrl &url)
{
    journal.append(QStringLiteral("url ") + url.toString());
    return fail ? Status(makeError(ErrorCode::ProcessFailed, url.toString())) : Status();
}

Status FakeDesktopOpener::openFile(const QString &path)
{
    journal.append(QStringLiteral("file ") + path);
    return fail ? Status(makeError(ErrorCode::FileNotFound, path)) : Status();
}

Status FakeDesktopOpener::startProgram(const QString &program, const QStringList &arguments, const QString &)
{
    journal.append(QStringLiteral("program ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return fail ? Status(makeError(ErrorCode::FileNotFound, program)) : Status();
}

void FakeShareMounter::mount(const Request &request, std::function<void(Status)> done)
{
    requests.append(request);
    // done runs synchronously inside mount, and the request is kept in requests even when fail
    // makes it fail.
    done(fail ? Status(makeError(ErrorCode::ProcessFailed, request.sharePath)) : Status());
}

} // namespace sd::test
