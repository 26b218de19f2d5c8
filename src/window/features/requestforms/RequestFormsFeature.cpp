/*
 * Attaches the request-form feature to the main window. It registers the paper-form settings, adds
 * a 申请单列表 tab to the capture page when there is one, and builds a RequestFormsWiring from the
 * context's services and start-up settings. The wiring is offered to other features as
 * RequestFormPanel. Its commands are placed in the menus and on the tool bar, and it is connected
 * to HIS lookups and to the record lifecycle.
 */
#include "window/features/requestforms/RequestFormsFeature.h"

#include "app/SettingDeclarations.h"
#include "app/StartupSettings.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "records/RecordLifecycle.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "window/features/his/HisLookupWiring.h"
#include "window/features/his/WebServiceWiring.h"
#include "window/features/parts/ExamPartsRecord.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/requestforms/PaperFormKeys.h"
#include "window/features/requestforms/RequestFormsPanel.h"
#include "window/features/requestforms/RequestFormsWiring.h"

#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace sd {

RequestFormsFeature::RequestFormsFeature() = default;
RequestFormsFeature::~RequestFormsFeature() = default;

void RequestFormsFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(paperFormKeys());
}

void RequestFormsFeature::attach(FeatureContext &context)
{
    Tmainform &window = context.window;
    const StartupSettings &startup = window.startupSettings();

    // Without a capture page the panel stays null, and the wiring is built with no panel.
    RequestFormsPanel *panel = nullptr;
    if (CapturePage *page = window.capturePage()) {
        panel = new RequestFormsPanel(page->bottomPages);
        page->bottomPages->addTab(panel, QStringLiteral("申请单列表"));
    }

    RequestFormsWiring::Services services;
    services.station = &context.station;
    services.dm = &context.dm;
    services.window = &window;
    services.examination = &context.examination;
    // These lookups can come back null, and the wiring receives whatever was found.
    services.lifecycle = context.find<RecordLifecycle>();
    services.records = context.find<RecordWiring>();
    services.web = context.find<WebServiceWiring>();
    services.parts = context.find<ExamPartsRecord>();
    services.desktop = context.services.desktop;
    services.hub = context.services.ipcHub;
    RequestFormsWiring::Settings settings;
    // These values are read once, here, from the start-up settings.
    settings.hintScan = startup.value(requestFormKeys().hintScanRequestForm);
    settings.localFormFile = startup.value(requestFormKeys().requestFormLocalFile);
    settings.cameraTitle = startup.value(stationKeys().documentCameraTitle);
    settings.cameraTimeoutMs = startup.value(paperFormKeys().cameraTimeout);
    // The window owns the wiring through QObject parentage, and m_wiring tracks it.
    m_wiring = new RequestFormsWiring(services, settings, panel, &window);
    context.provide<RequestFormPanel>(m_wiring.data());

    // The paper forms' commands under "操作" ("申请单"); "查看扫描申请单" also on the tool
    // bar when the site shows it there.
    CommandRegistry &commands = window.commands();
    if (MainMenus *menus = window.menus()) {
        QMenu *forms = menus->operationMenu->addMenu(QStringLiteral("申请单"));
        forms->setObjectName(QStringLiteral("N_SQD"));
        // Actions are looked up by id in the command registry, so the menu and the tool bar share
        // the same QAction for 查看扫描申请单.
        for (const char *id : {"TB_ScanPaperSQD", "TB_ConfigScan", "TB_CanDidplayScanDialog", "TB_GPY_Cap", "TB_ViewSQD"})
            forms->addAction(commands.action(QString::fromLatin1(id)));
    }
    // The tool-bar button needs both the start-up setting and a window that has a tool bar.
    if (startup.value(requestFormKeys().showRequestFormViewButton) && window.tools() && window.tools()->toolBar)
        window.tools()->toolBar->addAction(commands.action(QStringLiteral("TB_ViewSQD")));

    // With wiring as the receiver context, each connection below ends when the wiring is
    // destroyed.
    RequestFormsWiring *wiring = m_wiring;
    if (HisLookupWiring *his = context.find<HisLookupWiring>())
        QObject::connect(his, &HisLookupWiring::hisFilled, wiring, &RequestFormsWiring::hisFilled);
    if (RecordLifecycle *lifecycle = services.lifecycle) {
        // The wiring hears of opened records and joins the lifecycle's parts only when a lifecycle
        // exists.
        QObject::connect(lifecycle, &RecordLifecycle::recordOpened, wiring, [wiring] { wiring->recordOpened(); });
        lifecycle->addPart(wiring, wiring);
    }
}

} // namespace sd
