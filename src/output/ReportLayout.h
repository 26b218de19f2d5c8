#pragma once

#include "core/Result.h"
#include "output/ReportPage.h"

#include <QDateTime>

#include <vector>

namespace sd {

class ReportData;
class ReportTemplate;

// A report laid out into pages, once: the report title, the master data band repeated for
// each row of its data set, and the summary flow down the pages between each page's
// header and footer; a band that does not fit continues on the next page, a rich text at
// a line boundary. Page numbers are filled in when the pages are counted. The result no
// longer refers to the template or the data; it is drawn by ReportRenderer.
class ReportLayout
{
public:
    // GUI thread (text layout). now is what [Date] and [Time] show.
    static Result<ReportLayout> build(const ReportTemplate &report, const ReportData &data, const QDateTime &now);

    int pageCount() const { return int(m_pages.size()); }
    const ReportPage &page(int index) const { return m_pages.at(index); }
    const std::vector<ReportPage> &pages() const { return m_pages; }

private:
    std::vector<ReportPage> m_pages;
};

} // namespace sd
