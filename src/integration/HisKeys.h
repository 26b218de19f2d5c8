#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// Settings of the HIS look-up and the web services that the hospital interface group
// (hospitalInterfaceKeys) does not hold.
struct HisKeys : SettingGroup
{
    HisKeys() : SettingGroup("his", "HIS接口") {}

    // The database name the web services are given. PostgreSQL names its database
    // itself (current_database()); an SQLite station has none the HIS knows, so it is
    // set here (empty: the database file's name).
    TextSetting databaseName{*this, "/config/HIS", "S_DataBaseName", "", "Web服务中的数据库名称", StartUp};
};

const HisKeys &hisKeys();

} // namespace sd
