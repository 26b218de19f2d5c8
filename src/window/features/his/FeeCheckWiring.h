#pragma once

#include <QObject>
#include <QPointer>

namespace sd {

class CurrentExamination;
class IpcHub;
class RecordLifecycle;
class Station;
class TPatientForm;
class Tmainform;

// The fee-check program's share of a new record ("/config/HIS" "FangLouFei_System"):
// after a record is created the program is told the window's caption, asked to show
// itself ("MAX") and to take the patient ("UPDATA"); its answer "LouFi#..." fills the
// shown record's form. With no such peer on the hub the user is told at once
// ("与防漏费系统接口通迅失败!"). The print permission ("YZP"/"YYZ") is the report
// preview's. GUI thread.
class FeeCheckWiring : public QObject
{
    Q_OBJECT

public:
    FeeCheckWiring(Station &station, Tmainform &window, CurrentExamination &examination, RecordLifecycle *lifecycle,
                   TPatientForm *form, IpcHub *hub, QObject *parent = nullptr);

    // The texts after a new record; false (and the message shown) when the program is
    // not connected.
    bool announceNewRecord();
    // A text of the hub; the program's patient answer fills the form.
    void onTextMessage(const QString &text);

private:
    Station &m_station;
    Tmainform &m_window;
    CurrentExamination &m_examination;
    QPointer<RecordLifecycle> m_lifecycle;
    QPointer<TPatientForm> m_form;
    QPointer<IpcHub> m_hub;
};

} // namespace sd
