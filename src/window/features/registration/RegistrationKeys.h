#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The registration windows' own settings. ("打印后新建病例", which opens "新病例" after a
// print, is the printing feature's PrintKeys::newRecordAfterPrint.)
struct RegistrationKeys : SettingGroup
{
    RegistrationKeys() : SettingGroup("registration", "登记") {}

    // "快速列表": create a new record first, then copy the earlier patient's data into it
    // (the key is spelled so in every station's config.xml). Saved when the box is clicked.
    BoolSetting quickListNewFirst{*this, "/config/Quick", "FirdtNewAfterGet", false, "先建新病例，再引用此病人相关信息"};
};

const RegistrationKeys &registrationKeys();

} // namespace sd
