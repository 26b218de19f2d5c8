#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

// The discovery file outside programs read to find the station's hub (it takes the
// place of the registry key Software\ThirdJiaoHao). A key=value INI file:
//   [ThirdJiaoHao]
//   RevFromHandle=<full path of the hub's socket>
//   RevHisPortMsg=1125
//   RevJiaoHaoMsg=1126
struct IpcDiscovery
{
    QString socketName;
    int hisPortMessage = 1125;
    int jiaoHaoMessage = 1126;

    // "<runtime folder>/sonodesk-ThirdJiaoHao.ini"
    static QString defaultFileName(const QString &runtimeFolder);

    // Written atomically, readable by the owner only.
    Status write(const QString &fileName) const;
    static Result<IpcDiscovery> read(const QString &fileName);
};

} // namespace sd
