/*
 * Plugs the registration windows into the main window. It registers the registration settings,
 * builds one RegistrationWiring on top of the record lifecycle and provides it to other features.
 * It then declares the three file/toolbar commands routed to that wiring, and connects the patient
 * form's quick-list request and the print feature's new-record-after-print signal.
 */
#include "window/features/registration/RegistrationFeature.h"

#include "app/SettingDeclarations.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "records/TodayListController.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/registration/RegistrationKeys.h"
#include "window/features/registration/RegistrationWiring.h"

#include <QMenu>

namespace sd {

void RegistrationFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(registrationKeys());
}

void RegistrationFeature::attach(FeatureContext &context)
{
    // Without a record lifecycle nothing is attached: no wiring is provided, no commands exist,
    // and no signals are connected.
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    if (!lifecycle)
        return;
    RecordWiring *records = context.find<RecordWiring>();
    // records and today's list may be null; the wiring receives them as found.
    auto *wiring = new RegistrationWiring(context.station, context.window, *lifecycle, records,
                                          context.find<TodayListController>(), context.services.desktop);
    context.provide(wiring);

    CommandRegistry &commands = context.commands();
    QAction *newCase = commands.declare(QStringLiteral("N_NewRecordWindow"), QStringLiteral("新病例-窗口"), Rules::always(), wiring);
    context.window.tools()->newRecordMenu->addAction(newCase);
    commands.onTriggered(QStringLiteral("N_NewRecordWindow"), wiring, [wiring] { wiring->showNewCase(); });
    context.window.menus()->addFileCommand(
        commands.declare(QStringLiteral("N_DengJiList"), QStringLiteral("登记列表"), Rules::always(), wiring));
    commands.onTriggered(QStringLiteral("N_DengJiList"), wiring, [wiring] { wiring->showRegistrationList(); });
    context.window.menus()->addFileCommand(
        commands.declare(QStringLiteral("N_InputPatientInfo"), QStringLiteral("输入病人基本信息"), Rules::recordOpen(), wiring));
    commands.onTriggered(QStringLiteral("N_InputPatientInfo"), wiring, [wiring] { wiring->showPatientEntry(); });

    // The quick-list button is offered only when the record wiring exists and has a form.
    if (records && records->form()) {
        TPatientForm *form = records->form();
        form->setQuickListOffered(true);
        QObject::connect(form, &TPatientForm::quickListRequested, wiring, &RegistrationWiring::showQuickList);
    }
    // "打印后新建病例": after the preview has finished its print.
    if (PrintWiring *printing = context.find<PrintWiring>()) {
        // Queued, so showNewCase runs from the event loop after the emitting print code has
        // returned, rather than inside the print call.
        QObject::connect(printing, &PrintWiring::newRecordAfterPrintRequested, wiring, &RegistrationWiring::showNewCase,
                         Qt::QueuedConnection);
    }
}

} // namespace sd
