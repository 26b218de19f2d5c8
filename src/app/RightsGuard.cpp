/*
 * Rights checks for commands: require and requireAny pass as soon as hasRight holds for one given
 * right, and otherwise show the shared refusal warning and return false (an empty list always
 * refuses); checker wraps require in a closure.
 */
#include "app/RightsGuard.h"

#include "app/Messages.h"
#include "app/Station.h"

#include <QPointer>
#include <QWidget>

namespace sd {

const QString &RightsGuard::refusalText()
{
    static const QString text = QStringLiteral("    您没有权限来执行此操作！");
    return text;
}

const QString &RightsGuard::refusalTitle()
{
    static const QString title = QStringLiteral("权限管理");
    return title;
}

bool RightsGuard::require(const TLoginQX &user, Right right, QWidget *parent)
{
    return requireAny(user, {right}, parent);
}

bool RightsGuard::requireAny(const TLoginQX &user, std::initializer_list<Right> rights, QWidget *parent)
{
    for (Right right : rights) {
        if (hasRight(user, right))
            return true;
    }
    Messages::warning(refusalText(), refusalTitle(), parent);
    return false;
}

std::function<bool()> RightsGuard::checker(Station &station, Right right, QWidget *parent)
{
    // QPointer turns null if the parent widget is destroyed before the closure runs, so the
    // warning then has no parent.
    QPointer<QWidget> owner(parent);
    return [&station, right, owner] { return require(station.user(), right, owner.data()); };
}

} // namespace sd
