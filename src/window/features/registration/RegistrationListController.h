#pragma once

#include "core/Result.h"
#include "records/RegistrationRepository.h"

#include <QObject>

namespace sd {

class DbConnection;
class DesktopOpener;
class RecordLifecycle;
class RootMap;

// The logic of "登记列表": the day's departments, the search over the registration
// desk's list, "确定" (take the registration, create a record filled from it) and
// "查看申请单". Reports through Messages. GUI thread; the lifecycle and the connection
// outlive it.
class RegistrationListController : public QObject
{
    Q_OBJECT

public:
    RegistrationListController(RecordLifecycle &lifecycle, DbConnection &connection, QString sqlFolder,
                               QObject *parent = nullptr);

    // Opens "查看申请单" files; may be null (the form is then not opened).
    void setDesktop(DesktopOpener *desktop) { m_desktop = desktop; }

    // Before the window shows: the user needs "B_DengJi" (refusal shown). False: the
    // window is not to be shown.
    bool mayOpen() const;
    // "不限" and the departments of day's ultrasound registrations.
    QStringList departments(const QDate &day);
    // "查询"; false when the statement failed (reported).
    bool search(const RegistrationFilter &filter);
    // "SelectID": only the registration id.
    bool selectById(qlonglong id);
    const QList<RegistrationRow> &rows() const { return m_rows; }

    // "确定" on rows()[row]: the registration is taken first (its state becomes 2 in one
    // conditional update); a registration another station took meanwhile is refused with
    // a message and no record. Then a record is created and filled from it; a creation
    // that fails or is cancelled gives the registration back. Returns the new record's id.
    Result<qlonglong> accept(int row);
    // "查看申请单" for rows()[row]: the scanned form under `vSqdPath.tValue`, opened when
    // it is an image or PDF file there.
    Status showScannedForm(int row);

    // The scanned form relativePath under root as a local file: it must lie under root
    // (also after links are followed), exist, and be an image or a PDF (the desktop
    // would start anything else that it opens).
    static Result<QString> scannedFormFile(const RootMap &rootMap, const QString &root, const QString &relativePath);

    // The patient form filled from a registration.
    static void fillForm(PatientRecord &form, const RegistrationRow &row);

Q_SIGNALS:
    void rowsChanged();
    void created(qlonglong id);

private:
    bool report(const Status &status, const QString &title);

    RecordLifecycle &m_lifecycle;
    DbConnection &m_connection;
    RegistrationRepository m_repository;
    DesktopOpener *m_desktop = nullptr;
    QList<RegistrationRow> m_rows;
    RegistrationFilter m_lastFilter;
    bool m_searched = false;
};

} // namespace sd
