/*
 * Wires the station to the hospital's other systems in a fixed order. First the HIS look-up, built
 * only with useHisPort and an IPC hub. Then the web-service client, built only with useWebUpload.
 * Then the web-service wiring, always. Then the fee-check wiring, only with feeCheck. Then the
 * viewers, always. attach finds RecordLifecycle, RecordWiring and PrintWiring from earlier
 * features and provides the look-up and web-service wiring to later ones. windowClosing sends
 * HisFree through the bridge provider when one exists.
 */
#include "window/features/his/HisFeature.h"

#include "app/RunLog.h"
#include "app/SettingDeclarations.h"
#include "app/StartupSettings.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "capture/PrintImageSlots.h"
#include "integration/HisBridgeProvider.h"
#include "integration/HisKeys.h"
#include "integration/HospitalWebServices.h"
#include "platform/HelperSupervisor.h"
#include "records/RecordLifecycle.h"
#include "window/CapturePage.h"
#include "window/StationEvents.h"
#include "window/Tmainform.h"
#include "window/features/his/FeeCheckWiring.h"
#include "window/features/his/HisLookupWiring.h"
#include "window/features/his/ViewerWiring.h"
#include "window/features/his/WebServiceWiring.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sd {

HisFeature::HisFeature() = default;
HisFeature::~HisFeature() = default;

void HisFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(hisKeys());
}

QString HisFeature::bridgeProgram(const QString &stationFolder)
{
    // The station folder's "HisBridge" wins only when it is both a file and executable.
    const QFileInfo inStation(QDir(stationFolder).filePath(QStringLiteral("HisBridge")));
    if (inStation.isFile() && inStation.isExecutable())
        return inStation.filePath();
    // This fallback path is not checked here; startBridge checks it before starting anything.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sonodesk-hisbridge"));
}

void HisFeature::startBridge(FeatureContext &context)
{
    const QString title = QStringLiteral("HIS接口");
    HelperSupervisor *supervisor = context.services.supervisor;
    const QString program = bridgeProgram(context.station.folder());
    // Without a supervisor only a warning is logged, and the bridge is not started.
    if (!supervisor) {
        context.station.log().warning(title, QStringLiteral("no helper supervisor: the HIS bridge must be started by hand"));
        return;
    }
    const QFileInfo file(program);
    // A missing or non-executable program is logged as an error, and nothing is ended or started.
    if (!file.isFile() || !file.isExecutable()) {
        context.station.log().error(title, QStringLiteral("HIS接口程序未安装: ") + program);
        return;
    }
    // A bridge left from an earlier run speaks to a hub that is gone.
    supervisor->endLeftovers({program});
    // The station folder is passed twice: after "--station" and as startHelper's third argument.
    const Status started = supervisor->startHelper(program, {QStringLiteral("--station"), context.station.folder()},
                                                   context.station.folder());
    if (started)
        context.station.log().add(title, QStringLiteral("HIS接口程序已启动: ") + program);
    else
        context.station.log().error(title, started.error().logText());
}

void HisFeature::attach(FeatureContext &context)
{
    Tmainform &window = context.window;
    Station &station = context.station;
    const StartupSettings &settings = window.startupSettings();
    const HospitalInterfaceKeys &keys = hospitalInterfaceKeys();
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    RecordWiring *records = context.find<RecordWiring>();
    // The form is null when no RecordWiring was provided; the wirings below are built with that
    // null.
    TPatientForm *form = records ? records->form() : nullptr;

    // The HIS look-up.
    const bool useHisPort = settings.value(keys.useHisPort);
    // The look-up is provided before startBridge and initialise run. A failed HisInit is only
    // logged, so attach continues.
    if (useHisPort && context.services.ipcHub) {
        m_provider = new HisBridgeProvider(*context.services.ipcHub, &window);
        HisLookupWiring::Settings lookupSettings;
        lookupSettings.lockHisPort = settings.value(keys.lockHisPort);
        lookupSettings.easyHisPort = settings.value(keys.useEasyHisPort);
        m_lookup = new HisLookupWiring(station, context.dm, window, context.examination, lifecycle, form, *m_provider,
                                       lookupSettings, &window);
        context.provide(m_lookup.data());
        startBridge(context);
        m_lookup->initialise();
        // The raw pointer serves as the connection context, so the user-switch connection ends
        // with the look-up object.
        HisLookupWiring *lookup = m_lookup;
        QObject::connect(&context.events, &StationEvents::userSwitched, lookup, [lookup] { lookup->sendDepartmentAndDoctor(); });
    } else if (useHisPort) {
        station.log().error(QStringLiteral("HIS接口"), QStringLiteral("本机消息端口不可用: HIS接口不能使用"));
    }

    // The web services.
    if (settings.value(keys.useWebUpload)) {
        // m_services is set only here; otherwise WebServiceWiring below receives a null client.
        const QString address = settings.value(keys.webUploadAddress).trimmed();
        m_services = new HospitalWebServices(QUrl(address), &window);
        station.log().add(QStringLiteral("Web服务"), QStringLiteral("WSDL: ") + address);
    }
    WebServiceWiring::Settings webSettings;
    webSettings.useHisPort = useHisPort;
    webSettings.returnToHisOnPreview = settings.value(keys.returnToHisOnPrintView);
    webSettings.returnToTiJianOnPreview = settings.value(keys.returnToTJOnPrintView);
    webSettings.returnReportFinished = settings.value(keys.returnReportFinished);
    webSettings.useHisReturn = settings.value(keys.useHisReturnPort);
    webSettings.useTiJianReturn = settings.value(keys.useTiJianReturnPort);
    // PostgreSQL names its database (current_database()); an SQLite station is told.
    webSettings.databaseName = context.dm.databaseName();
    // Worked example: SQLite with a configured "his" uses "his". SQLite with an empty setting
    // keeps databaseName(). Any other provider ignores the setting.
    const QString configuredName = settings.value(hisKeys().databaseName).trimmed();
    if (context.dm.mainconnect().provider() == DbProvider::SQLite && !configuredName.isEmpty())
        webSettings.databaseName = configuredName;
    m_webServices = new WebServiceWiring(station, context.dm, window, context.examination, lifecycle, m_services,
                                         webSettings, &window);
    // No capture page or no print slots leaves the filled-slots callback unset.
    if (PrintImageSlots *printSlots = window.capturePage() ? window.capturePage()->printSlots : nullptr) {
        // Through the QPointer the callback returns all false once the slots object is gone. Slot
        // n fills index n - 1.
        QPointer<PrintImageSlots> slotsShown(printSlots);
        m_webServices->setFilledSlots([slotsShown] {
            std::array<bool, 6> filled{};
            for (int slot = 1; slotsShown && slot <= PrintImageSlots::count; ++slot)
                filled[slot - 1] = slotsShown->isFilled(slot);
            return filled;
        });
    }
    // Printing is connected only when a PrintWiring was provided before this feature attached.
    if (PrintWiring *printing = context.find<PrintWiring>())
        m_webServices->connectPrinting(*printing);
    context.provide(m_webServices.data());

    // The fee-check program.
    if (settings.value(keys.feeCheck))
        m_feeCheck = new FeeCheckWiring(station, window, context.examination, lifecycle, form, context.services.ipcHub,
                                        &window);

    // The viewers.
    m_viewers = new ViewerWiring(station, context.dm, window, context.examination, lifecycle, context.services.desktop,
                                 settings.value(stationKeys().emrTag), settings.value(keys.merovakAddress), &window);
}

void HisFeature::windowClosing()
{
    // The bridge is told the station is done ("HisFree") and ends itself.
    if (m_provider)
        m_provider->HisFree();
}

} // namespace sd
