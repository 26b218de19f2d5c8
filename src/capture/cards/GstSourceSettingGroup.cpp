/*
 * Registers the GStreamer source's setting group under the key gstSource, with a single instance
 * made on first use.
 */
#include "capture/cards/GstSourceSettingGroup.h"

namespace sd {

GstSourceSettingGroup::GstSourceSettingGroup()
    : SettingGroup("gstSource", "DS视频设置")
{
}

const GstSourceSettingGroup &GstSourceSettingGroup::instance()
{
    static const GstSourceSettingGroup group;
    return group;
}

} // namespace sd
