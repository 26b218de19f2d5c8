/*
 * Attaches the report-state feature to the main window. attach creates the reviewing-doctor picker
 * when the record wiring offers a form, creates and provides ReportConfirmation, and registers two
 * PACS menu commands whose triggers open their windows. Both windows are created on first use and
 * reused; windowClosing clears the context so later triggers do nothing.
 */
#include "window/features/reportstates/ReportStatesFeature.h"

#include "app/SettingDeclarations.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/FileTransfer.h"
#include "records/CurrentExamination.h"
#include "window/CommandRegistry.h"
#include "window/MainToolBar.h"
#include "window/ReportControls.h"
#include "window/StationEvents.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/reportstates/ReportConfirmation.h"
#include "window/features/reportstates/ReportStateKeys.h"
#include "window/features/reportstates/ReviewingDoctorPicker.h"
#include "window/features/reportstates/TReportArchiveForm.h"
#include "window/features/reportstates/TReportStateQueRenState.h"

#include <QMenu>

namespace sd {

ReportStatesFeature::ReportStatesFeature() = default;
ReportStatesFeature::~ReportStatesFeature() = default;

void ReportStatesFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(reportStateKeys());
}

void ReportStatesFeature::attach(FeatureContext &context)
{
    m_context = &context;
    Tmainform &window = context.window;

    // The reviewing doctor: its right, its label's toggle and the print lock.
    RecordWiring *records = context.find<RecordWiring>();
    if (records && records->form()) {
        // Without record wiring or its form no picker is created and the user signal stays
        // unconnected.
        m_reviewing = new ReviewingDoctorPicker(window.reportControls(), *records->form(), context.station, &window);
        QObject::connect(&context.events, &StationEvents::userSettled, m_reviewing.data(),
                         &ReviewingDoctorPicker::applyUser);
    }

    m_confirmation = new ReportConfirmation(context.station, context.dm, context.dm.mainconnect(), &window);
    // find may return null; sendFeeStatus then refuses the fee commands.
    m_confirmation->setTransfer(context.find<FileTransfer>());
    // Provided so later features share this object, for example to release reports.
    context.provide(m_confirmation.data());

    CommandRegistry &commands = window.commands();
    QMenu *menu = window.tools()->pacsMenu;
    menu->addAction(commands.declare(QStringLiteral("N_ReportQueRenState"), QStringLiteral("申请单确认状态查询"),
                                     Rules::always(), m_confirmation));
    commands.onTriggered(QStringLiteral("N_ReportQueRenState"), m_confirmation, [this] { openConfirmation(); });
    // The confirmation query is always allowed; the archive only while a record is open.
    menu->addAction(commands.declare(QStringLiteral("N_ReportArchive"), QStringLiteral("报告存档"), Rules::recordOpen(),
                                     m_confirmation));
    commands.onTriggered(QStringLiteral("N_ReportArchive"), m_confirmation, [this] { openArchive(); });
    commands.setRule(QStringLiteral("TB_Pacs"), Rules::always());
    // Refreshed once all three rules are set.
    commands.refresh();
}

void ReportStatesFeature::windowClosing()
{
    m_context = nullptr;
}

void ReportStatesFeature::openConfirmation()
{
    // Triggers after windowClosing find no context and return.
    if (!m_context || !m_confirmation)
        return;
    // Created on first use and kept for the run; modal while shown.
    if (!m_confirmationWindow) {
        m_confirmationWindow = new TReportStateQueRenState(m_context->station, *m_confirmation, &m_context->window);
        // Application-modal, so the rest of the program waits while it is shown; raise and
        // activate bring an existing window back to the front.
        m_confirmationWindow->setWindowModality(Qt::ApplicationModal);
    }
    m_confirmationWindow->show();
    m_confirmationWindow->raise();
    m_confirmationWindow->activateWindow();
}

void ReportStatesFeature::openArchive()
{
    // Without an open examination nothing happens, on top of the command's record-open rule.
    if (!m_context || !m_context->examination.isOpen())
        return;
    if (!m_archiveWindow)
        m_archiveWindow =
            new TReportArchiveForm(m_context->services.desktop, &m_context->station.log(), &m_context->window);
    // Each opening loads the current examination's number and image folder, so a reused window
    // shows the record open now.
    m_archiveWindow->showRecord(m_context->examination.csid(), m_context->examination.imageFolder());
    m_archiveWindow->show();
    m_archiveWindow->raise();
}

} // namespace sd
