#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The paper forms' own settings (the request-form settings of the station are
// RequestFormKeys; the camera's title is StationKeys::documentCameraTitle).
struct PaperFormKeys : SettingGroup
{
    PaperFormKeys() : SettingGroup("paperforms", "纸质申请单") {}

    // The SANE device "设置扫描仪来源" chose ("test:0"); empty: the only one there.
    TextSetting scannerDevice{*this, "/config/SQD", "S_ScannerDevice", "", "扫描仪来源", Live};
    // How long the document camera program may take to write its picture.
    IntSetting cameraTimeout{*this, "/config/GaoPaiYi", "I_Gpy_TimeOut", 15000, IntSetting::Range{1000, 120000},
                             "高拍仪等待时间(毫秒)", StartUp};
};

const PaperFormKeys &paperFormKeys();

} // namespace sd
