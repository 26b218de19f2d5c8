/*
 * Builds the four registration controllers once, all on the lifecycle's main connection and the
 * "sql" folder under the station folder, and opens their modal windows on demand. Each window is
 * made on first use and reset before every showing. When a controller reports a created record,
 * the wiring shows it, re-searches the today list, and for a new case picks pages and panels by
 * the chosen mode. The main window, record wiring and today list are held through QPointer, so
 * every step checks them before use.
 */
#include "window/features/registration/RegistrationWiring.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "records/RecordLifecycle.h"
#include "records/TodayListController.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/registration/PatientInfoEntry.h"
#include "window/features/registration/QuickListController.h"
#include "window/features/registration/RegistrationListController.h"
#include "window/features/registration/TDengJiForm.h"
#include "window/features/registration/TInputPatientForm.h"
#include "window/features/registration/TNewCaseForm.h"
#include "window/features/registration/TQuickListForm.h"

#include <QDir>
#include <QTabWidget>

namespace sd {

RegistrationWiring::RegistrationWiring(Station &station, Tmainform &window, RecordLifecycle &lifecycle,
                                       RecordWiring *records, TodayListController *todayList, DesktopOpener *desktop)
    : QObject(&window)
    , m_station(station)
    , m_window(&window)
    , m_lifecycle(lifecycle)
    , m_records(records)
    , m_todayList(todayList)
    , m_desktop(desktop)
{
    // The main connection is dereferenced unchecked: lifecycle.context().main must be set before
    // the wiring is built, and all three database controllers share it.
    DbConnection &connection = *lifecycle.context().main;
    const QString sqlFolder = QDir(station.folder()).filePath(QStringLiteral("sql"));
    m_newCase = std::make_unique<NewCaseController>(lifecycle);
    // The new record's id is dropped; only the chosen mode decides what the main window shows
    // next.
    connect(m_newCase.get(), &NewCaseController::created, this,
            [this](qlonglong, NewCaseController::Mode mode) { onNewCase(mode); });
    m_registrations = std::make_unique<RegistrationListController>(lifecycle, connection, sqlFolder);
    m_registrations->setDesktop(desktop);
    // A record taken from a registration is shown and the today list re-searched, the same steps
    // as "仅写报告" without the page selection.
    connect(m_registrations.get(), &RegistrationListController::created, this, [this] {
        shownCreated();
        refreshTodayList(true);
    });
    m_quickList = std::make_unique<QuickListController>(lifecycle, station.settings(), connection, sqlFolder);
    connect(m_quickList.get(), &QuickListController::created, this, [this] {
        shownCreated();
        refreshTodayList(true);
    });
    m_entry = std::make_unique<PatientInfoEntry>(lifecycle);
}

// data() is null for a window already gone, and deleting null does nothing, so each delete is
// harmless if the main window destroyed the form first.
RegistrationWiring::~RegistrationWiring()
{
    // The windows go before the controllers they hold references to.
    delete m_newCaseForm.data();
    delete m_registrationForm.data();
    delete m_quickListForm.data();
    delete m_entryForm.data();
}

void RegistrationWiring::showNewCase()
{
    // prepare() runs before the window exists; when it refuses, no window is built or shown.
    if (!m_window || !m_newCase->prepare())
        return;
    if (!m_newCaseForm)
        m_newCaseForm = new TNewCaseForm(*m_newCase, m_window);
    // reset() comes after prepare() so the read-only number shows the one just drawn.
    m_newCaseForm->reset();
    m_newCaseForm->exec();
}

void RegistrationWiring::showRegistrationList(qlonglong registrationId)
{
    if (!m_window || !m_registrations->mayOpen())
        return;
    if (!m_registrationForm)
        m_registrationForm = new TDengJiForm(*m_registrations, m_window);
    // reset() reloads the departments and dates for today first. An id then replaces the rows
    // through the controller's rowsChanged signal.
    m_registrationForm->reset(QDate::currentDate());
    if (registrationId > 0)
        m_registrationForm->selectRegistration(registrationId);
    m_registrationForm->exec();
}

void RegistrationWiring::showQuickList()
{
    if (!m_window)
        return;
    if (!m_quickListForm)
        m_quickListForm = new TQuickListForm(*m_quickList, m_window);
    m_quickListForm->reset(QDate::currentDate());
    m_quickListForm->exec();
}

void RegistrationWiring::showPatientEntry()
{
    if (!m_window)
        return;
    // Entering patient data needs an open examination; without one, only the message is shown and
    // no window is made.
    if (!m_lifecycle.examination().isOpen()) {
        Messages::information(QStringLiteral("当前没有打开的病例，无法录入病人信息!\r\n请先新建病例或打开病例。"),
                              QStringLiteral("录入病人信息"));
        return;
    }
    if (!m_entryForm)
        m_entryForm = new TInputPatientForm(*m_entry, m_window);
    m_entryForm->reset();
    m_entryForm->exec();
}

void RegistrationWiring::shownCreated()
{
    if (m_records)
        m_records->onCreated();
    // "保存" is offered only while the examination has unsaved values; nothing here withdraws it.
    if (m_window && m_lifecycle.examination().unsaved())
        m_window->commands().update([](CommandState &state) { state.saveOffered = true; });
}

void RegistrationWiring::onNewCase(NewCaseController::Mode mode)
{
    // "写报告+采集图像" refreshes the today list's targets without a new search, "仅采集图像" skips
    // shownCreated and turns to the today list, and "仅增加记录不采集、不写报告" only refreshes the list.
    switch (mode) {
    case NewCaseController::Mode::WriteAndCapture:
        shownCreated();
        refreshTodayList(false);
        selectPages(true);
        break;
    case NewCaseController::Mode::WriteOnly:
        shownCreated();
        refreshTodayList(true);
        selectPages(true);
        break;
    case NewCaseController::Mode::CaptureOnly:
        refreshTodayList(true);
        if (m_window)
            m_window->rightPanel()->select(RightPanel::TodayList);
        break;
    case NewCaseController::Mode::RecordOnly:
        refreshTodayList(true);
        break;
    }
}

void RegistrationWiring::selectPages(bool findings)
{
    if (!m_window)
        return;
    // The tab is found by its caption. The loop does not stop at a match, so if two tabs were
    // named "所见", the last one would end up current.
    if (findings) {
        QTabWidget *pages = m_window->capturePage()->bottomPages;
        for (int index = 0; index < pages->count(); ++index) {
            if (pages->tabText(index) == QStringLiteral("所见"))
                pages->setCurrentIndex(index);
        }
    }
    // The patient panel is selected whether or not a findings tab was found.
    m_window->rightPanel()->select(RightPanel::PatientInfo);
}

void RegistrationWiring::refreshTodayList(bool search)
{
    if (!m_todayList)
        return;
    // The search result is ignored; refreshTargets() runs even when the search failed.
    if (search)
        (void)m_todayList->Search();
    m_todayList->refreshTargets();
}

} // namespace sd
