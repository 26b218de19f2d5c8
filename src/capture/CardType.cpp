/*
 * Supplies the card entries of the video window's menu and applies a card choice. A choice needs
 * the system-setup right; with it, the type is written and the settings are saved.
 */
#include "capture/CardType.h"

#include "capture/CaptureKeys.h"

#include "app/TSystemParams.h"

namespace sd::CardTypes {

const QList<CardMenuItem> &menuItems()
{
    // The order follows the enum values 0 to 5, and the list is built once on first call.
    static const QList<CardMenuItem> items = {
        {CardType::VT220, QStringLiteral("Check_VT220"), QStringLiteral("使用VT-220/230/330采集卡")},
        {CardType::OkSeries, QStringLiteral("Check_Ok"), QStringLiteral("使用ok系列采集卡")},
        {CardType::Sdk3000, QStringLiteral("Check_Sdk3000"), QStringLiteral("使用天敏SDK3000采集卡")},
        {CardType::DirectShow, QStringLiteral("Check_DShow"), QStringLiteral("使用Dshow(支持所有采集卡)")},
        {CardType::HdDgc133, QStringLiteral("Check_HDcaptureDGC133"), QStringLiteral("使用高清HD图像采集卡(HDMI/VGA/DVI/RGB)")},
        {CardType::VT133, QStringLiteral("check_vt133"), QStringLiteral("使用VT-133高清采集卡(HDMI/VGA/DVI/RGB)")},
    };
    return items;
}

CardMenuItem vt330Item()
{
    // The item carries the VT220 type value.
    return {CardType::VT220, QStringLiteral("Check_vt330"), QStringLiteral("使用vt_330高清hdmi采集卡")};
}

bool fullScreenOffered(CardType type)
{
    return type == CardType::VT220 || type == CardType::Sdk3000 || type == CardType::DirectShow;
}

CardChoice choose(CardType type, TSystemParams &settings, const std::function<bool()> &hasSystemSetupRight)
{
    CardChoice choice;
    // An empty function counts as no right, so nothing is written.
    if (!hasSystemSetupRight || !hasSystemSetupRight()) {
        choice.title = QStringLiteral("权限管理");
        choice.text = QStringLiteral("    您没有权限来执行此操作！");
        return choice;
    }
    settings.write(captureKeys().cardType, static_cast<int>(type));
    // A failed save still reports changed; the caller finds the failure in saved.
    choice.saved = settings.Save();
    choice.changed = true;
    choice.title = QStringLiteral("切换视频采集卡");
    choice.text = QStringLiteral("    你选择的视频采集卡设置成功，\r\n但要重新启动软件才会生效！");
    return choice;
}

} // namespace sd::CardTypes
