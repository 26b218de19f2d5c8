#pragma once

#include "window/features/registration/NewCaseController.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace sd {

class DesktopOpener;
class PatientInfoEntry;
class QuickListController;
class RecordLifecycle;
class RecordWiring;
class RegistrationListController;
class Station;
class TDengJiForm;
class TInputPatientForm;
class TNewCaseForm;
class TodayListController;
class Tmainform;
class TQuickListForm;

// Puts the registration windows into the main window: "新病例-窗口" (the "新病例" menu
// of the tool bar), "登记列表" and "输入病人基本信息" (menu "文件"), and "快速列表"
// (the name button of the patient form). The windows are made when first opened and
// live as long as the wiring; each is modal. A child of the main window.
class RegistrationWiring : public QObject
{
    Q_OBJECT

public:
    // records, todayList and desktop may be null (not in the build).
    RegistrationWiring(Station &station, Tmainform &window, RecordLifecycle &lifecycle, RecordWiring *records,
                       TodayListController *todayList, DesktopOpener *desktop);
    ~RegistrationWiring() override;

    // "新病例": needs "B_DengJi"; draws the number, then shows the window.
    void showNewCase();
    // "登记列表": needs "B_DengJi"; registrationId > 0 lists only that registration
    // (a calling program handed it over).
    void showRegistrationList(qlonglong registrationId = 0);
    void showQuickList();
    // "输入病人基本信息": only for a shown record.
    void showPatientEntry();

private:
    void onNewCase(NewCaseController::Mode mode);
    // A record created here is shown: the window takes it as after "新病例"; values the
    // window filled in keep "保存" offered.
    void shownCreated();
    void selectPages(bool findings);
    void refreshTodayList(bool search);

    Station &m_station;
    QPointer<Tmainform> m_window;
    RecordLifecycle &m_lifecycle;
    QPointer<RecordWiring> m_records;
    QPointer<TodayListController> m_todayList;
    DesktopOpener *m_desktop = nullptr;
    std::unique_ptr<NewCaseController> m_newCase;
    std::unique_ptr<RegistrationListController> m_registrations;
    std::unique_ptr<QuickListController> m_quickList;
    std::unique_ptr<PatientInfoEntry> m_entry;
    QPointer<TNewCaseForm> m_newCaseForm;
    QPointer<TDengJiForm> m_registrationForm;
    QPointer<TQuickListForm> m_quickListForm;
    QPointer<TInputPatientForm> m_entryForm;
};

} // namespace sd
