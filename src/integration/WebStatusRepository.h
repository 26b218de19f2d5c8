#pragma once

#include "core/Result.h"
#include "integration/FileTransferCommand.h"

#include <QList>
#include <QString>

namespace sd {

class DbConnection;

// The billing items of an examination as the hospital's view `v_patient_ItemStatus`
// gives them, made into web-status fields. Every value is bound. Connection's thread.
class WebStatusRepository
{
public:
    explicit WebStatusRepository(DbConnection &connection);

    // One entry per row for the examination number (and only itemId's row when given),
    // with status as the state to report ("1" confirmed, "0" cancelled).
    Result<QList<WebStatusFields>> itemStatus(const QString &examinationNumber, const QString &status,
                                              const QString &itemId = {});

    // The web services' code of a patient source: "住院" and "体检" give "Z", anything
    // else "M".
    static QString sourceCode(const QString &patientSource);

private:
    DbConnection &m_connection;
};

} // namespace sd
