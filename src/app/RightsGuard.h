#pragma once

#include "app/UserRights.h"

#include <QString>

#include <functional>

class QWidget;

namespace sd {

class Station;

// The one check every command makes before it acts on a right of the logged-in user.
// A missing right shows "    您没有权限来执行此操作！" titled "权限管理" (through Messages,
// so it is logged) and the command stops.
class RightsGuard
{
public:
    static const QString &refusalText();
    static const QString &refusalTitle();

    // Whether user has the right (no message).
    static bool allows(const TLoginQX &user, Right right) { return hasRight(user, right); }
    // Whether user has the right; shows the refusal when not.
    static bool require(const TLoginQX &user, Right right, QWidget *parent = nullptr);
    // Whether user has any of the rights; shows the refusal when none.
    static bool requireAny(const TLoginQX &user, std::initializer_list<Right> rights, QWidget *parent = nullptr);
    // A check bound to the station's current user (read at each call, so it follows a
    // switch of user), for commands that take a rights hook.
    static std::function<bool()> checker(Station &station, Right right, QWidget *parent = nullptr);
};

} // namespace sd
