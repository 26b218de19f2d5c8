#pragma once

#include <QSize>

namespace sd {

// The size of the live video window. Source types 3, 4 and 5 (DirectShow, DGC133, VT-133)
// derive the height from the width and "/config/Display" "Videopanel_W_h": 0 is 4/3,
// 1 is 16/9, 2 is 16/10, the height truncated to an integer. Other aspect values have
// no defined ratio and are taken as 4/3. Types 0 to 2 use the configured height.
namespace VideoWindowRule {

QSize size(int sourceType, int width, int height, int aspectSetting);

} // namespace VideoWindowRule

} // namespace sd
