#pragma once

#include "window/StationFeature.h"

namespace sd {

// "切换用户", "获取管理权限", "用户管理" and the rights guard of "系统设置". A switch is
// announced as StationEvents::userSwitched and then userSettled. Provides UserCommands.
class UsersFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("用户"); }
    void attach(FeatureContext &context) override;
};

} // namespace sd
