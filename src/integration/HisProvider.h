#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace sd {

// The hospital information system's patient look-up, with the calls of the supplier's
// library in their order of use: HisInit once at start-up, Zhis_setDeptAndDoctor after
// it and after every change of user, GetMzinfo per look-up (the answer comes later as
// patientFileReady, never as a return value), ReadYBCard before a card look-up, HisFree
// once at the end. GUI thread; signals are emitted there.
class HisProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~HisProvider() override = default;

    // configPath: full path of the station's config.xml; its folder is where
    // "HisPatient.ini" is written.
    virtual Status HisInit(const QString &configPath) = 0;
    virtual Status Zhis_setDeptAndDoctor(const QString &departmentCode, const QString &departmentName,
                                         const QString &staffNumber, const QString &userName) = 0;
    // Asks for the patient of number (HIS prefix + number text); requestId comes back
    // with patientFileReady. HisBridgeMissing when the HIS cannot be reached now.
    virtual Status GetMzinfo(const QString &requestId, const QString &number) = 0;
    // Reads the insurance card; done gets the number (empty: no card) or the failure,
    // once, later. A failure to ask at all is returned at once (done not called).
    virtual Status ReadYBCard(std::function<void(const Result<QString> &number)> done) = 0;
    virtual void HisFree() = 0;
    // Whether calls can reach the HIS now.
    virtual bool isConnected() const = 0;

Q_SIGNALS:
    // "HisPatient.ini" holds the answer to the look-up requestId (empty when the HIS
    // did not say which).
    void patientFileReady(const QString &requestId);
    // The HIS became reachable (the bridge connected): the start-up calls may go again.
    void connected();
};

} // namespace sd
