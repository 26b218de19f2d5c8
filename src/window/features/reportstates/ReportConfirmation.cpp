/*
 * Runs the confirmation view's database and companion commands and reports their outcome. query
 * and items read through the repository and only log failures, leaving any message to the caller;
 * sendFeeStatus and releaseReport check rights, show their own messages and log both failures and
 * successes. The title below labels every log entry and message box.
 */
#include "window/features/reportstates/ReportConfirmation.h"

#include "app/AuthoriseEdit.h"
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/FileTransfer.h"

namespace sd {

namespace {

const QString &title()
{
    static const QString text = QStringLiteral("报告确认状态查询");
    return text;
}

} // namespace

ReportConfirmation::ReportConfirmation(Station &station, Tdm &dm, DbConnection &main, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_dm(dm)
    , m_main(main)
{
}

Result<ConfirmationRows> ReportConfirmation::query(const ConfirmationConditions &conditions)
{
    // The select list is looked up for each query and passed, with the station's "sql" file path,
    // to the repository's master query.
    const QString selectList = m_dm.LookupDictionary(ReportConfirmationRepository::selectListEntry());
    Result<ConfirmationRows> rows =
        ReportConfirmationRepository(m_main).master(selectList, conditions, m_station.filePath(QStringLiteral("sql")));
    // Failures are logged here and still returned, so the view decides what to show.
    if (!rows)
        m_station.log().error(title(), rows.error().logText());
    return rows;
}

Result<ConfirmationRows> ReportConfirmation::items(const QString &accnu)
{
    Result<ConfirmationRows> rows = ReportConfirmationRepository(m_main).detail(accnu);
    if (!rows)
        m_station.log().error(title(), rows.error().logText());
    return rows;
}

bool ReportConfirmation::mayChangeFees() const
{
    return RightsGuard::allows(m_station.user(), Right::HisFeeChange);
}

Result<QStringList> ReportConfirmation::sendFeeStatus(const QString &accnu, const QString &status, const QString &itemId,
                                                      QWidget *parent)
{
    // The right is asked when the command runs: the user may have changed since the
    // menu was built.
    if (!RightsGuard::require(m_station.user(), Right::HisFeeChange, parent))
        return makeError(ErrorCode::RecordRefused, QStringLiteral("B_HisFeeChange"));
    // m_transfer is a QPointer, so it also reads null once the companion object has been
    // destroyed, not only when none was set.
    if (!m_transfer) {
        const Error missing = makeError(ErrorCode::TransferCommandRefused, QStringLiteral("no file-transfer companion"));
        m_station.log().error(title(), missing.logText());
        Messages::warning(missing.userText(), title(), parent);
        return missing;
    }
    const Result<QStringList> sent = m_transfer->sendItemStatus(accnu, status, itemId);
    if (!sent) {
        // The user text and the technical detail are shown on separate lines.
        Messages::warning(sent.error().userText() + QStringLiteral("\r\n") + sent.error().detail, title(), parent);
        return sent;
    }
    // For accnu A1, item 7, status 1 and two texts sent, the log reads "A1 7 1: 2 项".
    m_station.log().add(title(), QStringLiteral("%1 %2 %3: %4 项").arg(accnu, itemId, status).arg(sent.value().size()));
    return sent;
}

QString ReportConfirmation::releasedText(const QString &csid)
{
    return QStringLiteral("超声号为") + csid + QStringLiteral("的病人状态更改成功,客户端已经可以再次修改,保存,并打印!");
}

const QString &ReportConfirmation::noRecordText()
{
    static const QString text = QStringLiteral("记录数为0,无法定位要更改的记录,放弃操作");
    return text;
}

bool ReportConfirmation::releaseReport(const QString &csid, QWidget *parent)
{
    // A closed connection and an empty or blank number give the same "no record" warning as a
    // release that finds no record.
    if (!m_main.isOpen() || csid.trimmed().isEmpty()) {
        Messages::warning(noRecordText(), title(), parent);
        return false;
    }
    // Releasing a printed report lets it be changed again: a manager may, anyone else
    // authorises with the second password as for editing a finished report.
    const TLoginQX &user = m_station.user();
    // A manager skips the second password; AuthoriseEdit runs only when the manager check fails,
    // and a refused authorisation ends here.
    if (!RightsGuard::allows(user, Right::IsManger) && !AuthoriseEdit(m_station, user, parent)) {
        Messages::warning(RightsGuard::refusalText(), RightsGuard::refusalTitle(), parent);
        return false;
    }
    // The number is trimmed for the release and the success message, but the log entry below keeps
    // it as given.
    const Status released = ReportConfirmationRepository(m_main).releaseReport(csid.trimmed());
    if (!released) {
        m_station.log().error(title(), released.error().logText());
        // A missing record gets the milder warning; any other error a critical box with its
        // detail.
        if (released.error().code == ErrorCode::ReportRecordMissing)
            Messages::warning(noRecordText(), title(), parent);
        else
            Messages::critical(released.error().userText() + QStringLiteral("\r\n") + released.error().detail, title(),
                               parent);
        return false;
    }
    m_station.log().add(title(), QStringLiteral("解除限制: ") + csid);
    Messages::information(releasedText(csid.trimmed()), QStringLiteral("提示"), parent);
    return true;
}

} // namespace sd
