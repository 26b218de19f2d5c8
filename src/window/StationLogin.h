#pragma once

#include "core/Result.h"

#include <QString>

#include <memory>

namespace sd {

class HelperSupervisor;
class Station;
class TLoginForm;
class UserRepository;

// The login steps of start-up: the login window is created in step 4 (and the programs
// that run beside the station are started then), and runs modally in step 7. "确定"
// fills the station's user record; "退出" ends those programs and the start-up.
class StationLogin
{
public:
    StationLogin(Station &station, UserRepository &repository, HelperSupervisor *supervisor);
    ~StationLogin();

    void createLoginWindow();
    // The user's name, or Cancelled when the user leaves by "退出" or closing.
    Result<QString> login();
    // The station ends while the login window is up: the window closes as by "退出".
    void abort();

    TLoginForm *form() const { return m_form.get(); }

private:
    Station &m_station;
    UserRepository &m_repository;
    HelperSupervisor *m_supervisor;
    std::unique_ptr<TLoginForm> m_form;
};

} // namespace sd
