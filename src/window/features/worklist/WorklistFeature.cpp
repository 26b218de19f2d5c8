/*
 * Adds a WorkList submenu to the operation menu with two commands. Registration is declared only
 * when the records feature supplies both its form and its lifecycle. When triggered, it does
 * nothing without an open examination. It may fill the shown record's PACS patient id with the
 * examination number, builds a proposed entry, and runs the registration dialog modally with it.
 * Configuration is always declared, but it checks the system-setup right at each trigger before
 * opening the service settings dialog.
 */
#include "window/features/worklist/WorklistFeature.h"

#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "flow/WorklistProposal.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/worklist/TRegWorkListForm.h"
#include "window/features/worklist/TWorklistServiceForm.h"

#include <QMenu>

namespace sd {

void WorklistFeature::attach(FeatureContext &context)
{
    Tmainform &window = context.window;
    CommandRegistry &commands = context.commands();
    QMenu *menu = window.menus()->operationMenu->addMenu(QStringLiteral("WorkList"));
    menu->setObjectName(QStringLiteral("TBSubmenuItem_WorkList"));

    RecordWiring *records = context.find<RecordWiring>();
    if (records && records->form() && records->lifecycle()) {
        menu->addAction(commands.declare(QStringLiteral("SB_RegToWorkList"), QStringLiteral("登记"), Rules::recordOpen(), records));
        Station *station = &context.station;
        Tdm *dm = &context.dm;
        CurrentExamination *examination = &context.examination;
        commands.onTriggered(QStringLiteral("SB_RegToWorkList"), records, [records, station, dm, examination, &window] {
            // A trigger with no open examination has no csid to propose, so it returns silently.
            if (!examination->isOpen())
                return;
            const QString csid = examination->csid();
            // A record without a PACS patient id takes its examination number, so that
            // the images the machine sends back carry the record's id.
            if (records->form()->values().Ris_PatientId.trimmed().isEmpty())
                (void)records->lifecycle()->fillShownForm([&csid](PatientRecord &form) { form.Ris_PatientId = csid; });
            TSystemParams &settings = station->settings();
            // The proposal is built after the patient-id fill and reads the form again. A record
            // shown with an empty id and examination number X is therefore proposed with id X. The
            // scanner AE comes from the stored Pacs_workListScu_AE value and the time from the
            // current clock.
            const WorklistEntry proposed =
                proposeWorklistEntry(records->form()->values(), csid, station->roomName(),
                                     settings.read(requestFormKeys().workListScuAe), QDateTime::currentDateTime());
            // The dialog lives on the stack and exec blocks until it closes, so nothing of it
            // remains after the trigger returns.
            TRegWorkListForm form(dm->mainconnect(), &window);
            form.setInspectionFolder(station->filePath(QStringLiteral("sql")));
            // The room filter is split at commas with empty parts dropped, so "A,,B," offers
            // exactly A and B.
            form.setRooms(settings.read(stationKeys().roomFilter).split(QLatin1Char(','), Qt::SkipEmptyParts));
            form.setEntry(proposed);
            form.exec();
        });
    }

    QAction *configure = commands.declare(QStringLiteral("N_WorkListConfig"), QStringLiteral("WorkList(SCP)登记模块配置"),
                                          Rules::always(), menu);
    menu->addAction(configure);
    // The checker is made once here, but allowed() is called on every trigger, so the right is
    // checked each time and a refusal opens nothing.
    const std::function<bool()> allowed = RightsGuard::checker(context.station, Right::SysSetup, &window);
    Station *station = &context.station;
    commands.onTriggered(QStringLiteral("N_WorkListConfig"), menu, [allowed, station, &window] {
        if (!allowed())
            return;
        TWorklistServiceForm form(*station, &window);
        form.exec();
    });
}

} // namespace sd
