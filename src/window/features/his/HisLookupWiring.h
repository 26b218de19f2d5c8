#pragma once

#include "integration/HisPatientFile.h"

#include <QObject>
#include <QPointer>

namespace sd {

class CurrentExamination;
class HisLookup;
class HisProvider;
class RecordLifecycle;
class Station;
class TPatientForm;
class Tdm;
class Tmainform;

// The HIS look-up in the patient form ("/config/HIS" "useHisPort"): Enter in the number
// box asks the HIS for the number with its kind's prefix, Ctrl+Enter and "查询"
// (SB_SelectHis) read the insurance card first; the HIS's answer ("HisPatient.ini" and
// 1125) fills the record that asked and saves it. "测试HIS消息接口文件" fills from
// whatever file is there. The department and doctor go to the HIS at start and after
// each change of user. GUI thread; the window owns the wiring.
class HisLookupWiring : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        bool lockHisPort = false;    // B_LockHisPort
        bool easyHisPort = false;    // B_UseEasyHisPort
    };

    HisLookupWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                    RecordLifecycle *lifecycle, TPatientForm *form, HisProvider &provider, Settings settings,
                    QObject *parent = nullptr);
    ~HisLookupWiring() override;

    // HisInit and Zhis_setDeptAndDoctor (the bridge gets them again when it joins later).
    void initialise();
    // After "切换用户".
    void sendDepartmentAndDoctor();

    // Enter in the number box / Ctrl+Enter / "查询" (card first).
    void lookUpTyped();
    void lookUpByCard();
    // "测试HIS消息接口文件".
    void fillFromFile();

    HisLookup *lookup() const { return m_lookup; }

Q_SIGNALS:
    // The record was filled from the HIS (before its save): the request forms' steps
    // (the scan question, the patient's forms by PatientGuid, the items of HBsqdid, the
    // item selection) follow it.
    void hisFilled(const sd::HisPatientData &data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const HisPatientData &data);
    void report(const QString &text);

    Station &m_station;
    Tdm &m_dm;
    Tmainform &m_window;
    CurrentExamination &m_examination;
    QPointer<RecordLifecycle> m_lifecycle;
    QPointer<TPatientForm> m_form;
    HisProvider &m_provider;
    Settings m_settings;
    HisLookup *m_lookup = nullptr;
};

} // namespace sd
