/*
 * Builds the today-list tab from a controller and a form. The controller works over the data
 * module's main connection, its dictionary lookups and its local and server image paths. The form
 * fills the right panel's TodayList page and searches whenever that tab becomes current. Requests
 * to open a record are only logged.
 */
#include "window/features/todaylist/TodayListWiring.h"

#include "app/Station.h"
#include "app/Tdm.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "core/SoftAssert.h"
#include "records/TodayListController.h"
#include "records/TodayListForm.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

TodayListWiring::TodayListWiring(Station &station, Tmainform &window)
    : QObject(&window)
{
    Tdm *dm = station.dm();
    // With no data module the constructor stops here, and both the controller and the form stay
    // null.
    SD_ASSERT(dm, return);
    // The lookup lambda copies the data module pointer, so the data module must outlive the
    // controller.
    m_controller = new TodayListController(station, dm->mainconnect(), [dm](const QString &name) { return dm->LookupDictionary(name); },
                                           dm->savePath().localImagePath, this);
    m_controller->marks().setServerImageRoot(dm->savePath().serverImagePath);
    RightPanel *panel = window.rightPanel();
    QWidget *page = panel->page(RightPanel::TodayList);
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_form = new TodayListForm(station, *m_controller, page);
    layout->addWidget(m_form);
    // The form is the connection context, so the handler goes away with the form.
    connect(panel->tabs, &QTabWidget::currentChanged, m_form, [form = m_form](int index) {
        if (index == RightPanel::TodayList)
            form->tabShown();
    });
    // The record lifecycle opens the record; until it is part of the build the request
    // is logged.
    connect(m_controller, &TodayListController::openRecordRequested, this, [&station](qlonglong id, const QString &csid) {
        station.log().add(QStringLiteral("当日列表"), QStringLiteral("打开病例 id=%1 csid=%2").arg(id).arg(csid));
    });
    // currentChanged does not fire for a tab that is already current at start-up, so the first
    // search is run here.
    if (panel->tabs->currentIndex() == RightPanel::TodayList)
        m_form->tabShown();
}

} // namespace sd
