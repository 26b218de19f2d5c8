#include "app/VideoWindowRule.h"

namespace sd {

QSize VideoWindowRule::size(int sourceType, int width, int height, int aspectSetting)
{
    if (sourceType < 3 || sourceType > 5)
        return QSize(width, height);
    // width / (num / den) truncated, in integers so that 640 at 16/9 is exactly 360.
    int numerator = 4;
    int denominator = 3;
    if (aspectSetting == 1) {
        numerator = 16;
        denominator = 9;
    } else if (aspectSetting == 2) {
        numerator = 16;
        denominator = 10;
    }
    return QSize(width, static_cast<int>(static_cast<long long>(width) * denominator / numerator));
}

} // namespace sd
