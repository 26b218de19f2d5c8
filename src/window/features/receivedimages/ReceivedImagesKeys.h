/*
 * Declares the settings group of the received-images tab and its accessor: one boolean setting
 * under `/config/pacs`, off by default and marked StartUp.
 */
#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The tab "接收影像列表" ("显示Dicom图像接收列表").
struct ReceivedImagesKeys : SettingGroup
{
    ReceivedImagesKeys() : SettingGroup("receivedimages", "接收影像列表") {}

    BoolSetting useDicomReceivedImageTab{*this, "/config/pacs", "useDicomReceivedImgTab", false, "显示接收图像页",
                                         StartUp};
};

const ReceivedImagesKeys &receivedImagesKeys();

} // namespace sd
