#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The DICOM receiving companion's settings ("启动时启动Dicom图像接收模块" starts it,
// "/config/pacs" "opendicom"): the room its rows are filed under (empty: the station's
// room), the port it listens on and the AE title modalities must call.
struct DicomReceiverKeys : SettingGroup
{
    DicomReceiverKeys() : SettingGroup("dicomreceiver", "Dicom图像接收模块") {}

    TextSetting localName{*this, "/config/DicomRecv", "LocalName", "", "接收诊室"};
    IntSetting localPort{*this, "/config/DicomRecv", "Localport", 15000, {1, 65535}, "接收端口"};
    TextSetting aeTitle{*this, "/config/DicomRecv", "AETitle", "US", "AE Title"};
};

const DicomReceiverKeys &dicomReceiverKeys();

} // namespace sd
