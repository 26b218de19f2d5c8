/*
 * Builds the report printing wiring for the station window and connects it to whatever the other
 * features have provided: the record lifecycle, the record wiring's patient form, the report
 * choice, the message hub and file transfer. The window is the wiring's parent, so the window owns
 * it. The wiring is then provided to the context so other code can find it.
 */
#include "window/features/printing/PrintingFeature.h"

#include "app/Tdm.h"
#include "integration/FileTransfer.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/StationEvents.h"
#include <QMenu>
#include "window/Tmainform.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"
#include "output/PrintKeys.h"
#include "app/SettingDeclarations.h"

namespace sd {

void PrintingFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(printKeys());
}

void PrintingFeature::attach(FeatureContext &context)
{
    CurrentExamination *examination = &context.examination;
    // The record lifecycle comes from find, and PrintWiring keeps it only through a QPointer.
    auto *printing = new PrintWiring(context.window, context.station, context.dm.mainconnect(),
                                     context.find<RecordLifecycle>(), examination, context.services.desktop,
                                     &context.window);
    printing->setMessageHub(context.services.ipcHub);
    // Without a record wiring no patient form is set, and the preview works without one.
    if (RecordWiring *records = context.find<RecordWiring>())
        printing->setPatientForm(records->form());
    printing->setReportChoice(context.find<ReportChoice>());
    // A user switch applies the print lock of the shown record for the new user.
    QObject::connect(&context.events, &StationEvents::userSwitched, printing, [printing, examination] {
        // Only an open examination has a csid to lock, so a user switch with no record shown
        // changes nothing.
        if (examination->isOpen())
            printing->ApplyPrintLock(examination->csid(), PrintLock::Target::Main);
    });
    // The uploads a print asks for go to the file-transfer companion.
    if (FileTransfer *transfer = context.find<FileTransfer>())
        QObject::connect(printing, &PrintWiring::uploadsRequested, transfer, &FileTransfer::printUploads);
    // Provided after every connection above is made, so whatever finds PrintWiring gets it fully
    // hooked up.
    context.provide(printing);
}

} // namespace sd
