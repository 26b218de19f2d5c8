/*
 * Creates the login form with the station logo, applies the self-registration setting and starts
 * the at-login auxiliary programs when a supervisor exists. login() runs the form modally, copies
 * the chosen user into the station and releases the form; abort() lets a forced end reject a form
 * that is still shown.
 */
#include "window/StationLogin.h"

#include "app/AuxiliaryPrograms.h"
#include "app/Station.h"
#include "app/StartupSettings.h"
#include "app/TLoginForm.h"
#include "platform/HelperSupervisor.h"
#include "app/StationKeys.h"

namespace sd {

StationLogin::StationLogin(Station &station, UserRepository &repository, HelperSupervisor *supervisor)
    : m_station(station)
    , m_repository(repository)
    , m_supervisor(supervisor)
{
}

StationLogin::~StationLogin() = default;

void StationLogin::createLoginWindow()
{
    m_form = std::make_unique<TLoginForm>(m_repository, m_station.filePath(QStringLiteral("backimage/logo.jpg")));
    // The main window has read these settings already (step 3): an unreadable integer
    // would have ended the start-up there.
    const Result<StartupSettings> settings = StartupSettings::read(m_station.settings(), m_station.declarations());
    // An unreadable setting leaves the form's own registration default and starts no auxiliary
    // programs; start-up step 3 would already have ended the run.
    if (!settings)
        return;
    m_form->setRegistrationAllowed(settings.value().value(stationKeys().allowSelfRegistration));
    if (!m_supervisor)
        return;
    AuxiliaryPrograms::startAtLogin(AuxiliaryPrograms::atLogin(settings.value(), m_station.folder()), *m_supervisor,
                                    m_station.log(), m_station.folder());
}

Result<QString> StationLogin::login()
{
    // login() also works when step 4 was skipped: the form is then created here, with its side
    // effects.
    if (!m_form)
        createLoginWindow();
    // Accepting without a chosen user counts as leaving too; either way the leftover programs end.
    if (m_form->exec() != QDialog::Accepted || !m_form->user()) {
        if (m_supervisor)
            m_supervisor->endLeftovers(AuxiliaryPrograms::leftovers(m_station.folder()));
        return makeError(ErrorCode::Cancelled, QStringLiteral("登录窗口: 退出"));
    }
    m_station.user() = *m_form->user();
    m_station.log().add(QStringLiteral("登录"), m_station.user().number + QLatin1Char(' ') + m_station.user().name);
    const QString name = m_station.user().name;
    // The name was copied from the station's record before this, so the form can go; a later
    // abort() finds no form and does nothing.
    m_form.reset();
    return name;
}

void StationLogin::abort()
{
    // A form that is not shown (never exec'd, or already closed) is left alone.
    if (m_form && m_form->isVisible())
        m_form->reject();
}

} // namespace sd
