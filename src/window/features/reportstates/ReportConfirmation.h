#pragma once

#include "core/Result.h"
#include "integration/FileTransfer.h"
#include "output/ReportConfirmationRepository.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace sd {

class DbConnection;
class Station;
class Tdm;

// What the confirmation view and the release of a printed report do, without widgets:
// the query of the examinations by the site's select list, their request items, the
// fee confirmation and its withdrawal through the file-transfer companion ("WB^"), and
// the release. The commands check the user's right each time they run and say their
// outcome through Messages (parent is the window asking). Provided to later features
// (the record search releases reports through it). GUI thread.
class ReportConfirmation : public QObject
{
    Q_OBJECT

public:
    ReportConfirmation(Station &station, Tdm &dm, DbConnection &main, QObject *parent = nullptr);

    // The companion's commands (not owned; may be null: the fee commands then fail).
    void setTransfer(FileTransfer *transfer) { m_transfer = transfer; }

    // "查询": the select list of the dictionary entry "确费查询左侧sql列" over the view.
    Result<ConfirmationRows> query(const ConfirmationConditions &conditions);
    // The request items of examination accnu.
    Result<ConfirmationRows> items(const QString &accnu);

    // Whether the user may change fee states now (B_HisFeeChange).
    bool mayChangeFees() const;
    // Status "1" (confirm) or "0" (cancel) for every item of accnu, or only itemId's.
    // Refused without the right; returns the status texts sent.
    Result<QStringList> sendFeeStatus(const QString &accnu, const QString &status, const QString &itemId,
                                      QWidget *parent);

    // The release of the printed report numbered csid, for a manager or a user who
    // authorises with the second password; says the outcome. True when released.
    bool releaseReport(const QString &csid, QWidget *parent);

    static QString releasedText(const QString &csid);
    static const QString &noRecordText();

private:
    Station &m_station;
    Tdm &m_dm;
    DbConnection &m_main;
    QPointer<FileTransfer> m_transfer;
};

} // namespace sd
