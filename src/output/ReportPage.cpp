/*
 * Gives the laid-out page's paper size in the template's pixels.
 */
#include "output/ReportPage.h"

#include "output/ReportPageTemplate.h"

namespace sd {

QSizeF ReportPage::sizePixels() const
{
    return {mmToPixels(paperMm.width()), mmToPixels(paperMm.height())};
}

} // namespace sd
