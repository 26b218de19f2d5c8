/*
 * Lays a report template out into positioned items on pages. For each page template, PageFlow
 * starts a page with the headers on top and the footers' height kept free at the bottom. It then
 * places the visible title bands, each master data band once per row of its data set, and the
 * summary bands. Any band that overflows is split onto new pages, and the footers are put when
 * each page ends. Every page template appends to one shared page list. Texts that wait for page
 * numbers are expanded only after all pages exist.
 */
#include "output/ReportLayout.h"

#include "output/BandLayout.h"
#include "output/ReportData.h"
#include "output/TemplateFonts.h"
#include "output/ReportTemplate.h"

namespace sd {

namespace {

// Tolerance in pixels for the fit and straddle comparisons. A band that overshoots by a fraction
// of a pixel still fits, and a page that holds only headers is still recognised as fresh.
constexpr double epsilon = 0.5;
// A template whose bands never fit would otherwise make pages without end.
constexpr int maximumPages = 5000;

// Places the bands of one template page onto as many pages as they need.
class PageFlow
{
public:
    PageFlow(const ReportPageTemplate &setup, const ReportExpressionContext &context, std::vector<ReportPage> &pages)
        : m_setup(setup), m_context(context), m_pages(pages), m_content(setup.contentPixels())
    {
    }

    bool run()
    {
        startPage();
        for (const ReportBand &band : m_setup.bands) {
            if (band.visible && band.kind == ReportBandKind::ReportTitle)
                place(band, m_context);
        }
        for (const ReportBand &band : m_setup.bands) {
            if (!band.visible || band.kind != ReportBandKind::MasterData)
                continue;
            // A band with no data set, or a layout without data, is placed once. A data set of 3
            // rows places the band 3 times, each time with its own row in the context.
            const int rows = band.dataSet.isEmpty() || !m_context.data ? 1 : m_context.data->rowCount(band.dataSet);
            for (int row = 0; row < rows && !m_overflow; ++row) {
                ReportExpressionContext rowContext = m_context;
                rowContext.dataSet = band.dataSet;
                rowContext.row = row;
                place(band, rowContext);
            }
        }
        for (const ReportBand &band : m_setup.bands) {
            if (band.visible && band.kind == ReportBandKind::ReportSummary)
                place(band, m_context);
        }
        finishPage();
        return !m_overflow;
    }

private:
    void startPage()
    {
        // At the limit this sets the overflow flag instead of adding a page. Every later place
        // loop then stops, and run returns false.
        if (int(m_pages.size()) >= maximumPages) {
            m_overflow = true;
            return;
        }
        ReportPage page;
        page.paperMm = m_setup.paperMm;
        page.landscape = m_setup.landscape;
        m_pages.push_back(std::move(page));
        m_y = m_content.top();
        for (const ReportBand &band : m_setup.bands) {
            if (band.visible && band.kind == ReportBandKind::PageHeader) {
                LaidBand laid = BandLayout::layout(band, m_content.left(), m_content.width(), m_context);
                put(laid);
            }
        }
        // A band placed below this y makes the page no longer fresh; place uses this to recognise
        // a page that holds only headers.
        m_pageTop = m_y;
        // Footers are measured on every page: their height is kept free at the bottom.
        m_footers.clear();
        double footerHeight = 0.0;
        for (const ReportBand &band : m_setup.bands) {
            if (band.visible && band.kind == ReportBandKind::PageFooter) {
                m_footers.push_back(BandLayout::layout(band, m_content.left(), m_content.width(), m_context));
                footerHeight += m_footers.back().height;
            }
        }
        m_bottom = m_content.bottom() - footerHeight;
    }

    void finishPage()
    {
        if (m_pages.empty())
            return;
        // Footers go at m_bottom, the height kept free when the page started, not directly under
        // the last band.
        m_y = m_bottom;
        for (LaidBand &footer : m_footers)
            put(footer);
        m_footers.clear();
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void put(LaidBand &laid)
    {
        for (ReportItem &item : laid.items) {
            // Items arrive in band coordinates; adding the current y moves them down to where the
            // band starts on the page.
            item.rect.translate(0, m_y);
            m_pages.back().items.push_back(std::move(item));
        }
        laid.items.clear();
        m_y += laid.height;
    }

    // The lowest y (band coordinates) at or above limit where the band may break without
    // cutting an object: rich text breaks between lines, lines may be cut anywhere.
    static double findBreak(const LaidBand &laid, double limit)
    {
        double y = limit;
        for (int round = 0; round < 1000; ++round) {
            double next = y;
            for (const ReportItem &item : laid.items) {
                if (item.rect.top() >= next - epsilon || item.rect.bottom() <= next + epsilon)
                    continue;
                if (item.object.kind == ReportObjectKind::Line)
                    continue;
                if (item.object.kind == ReportObjectKind::RichText)
                    next = qMin(next, BandLayout::richTextBreak(item, next));
                else
                    next = qMin(next, item.rect.top());
            }
            // If no straddling object moved the break this round, y cuts nothing. Otherwise the
            // lower break may now cut another object, so the search repeats. For example, limit
            // 500 with a memo at 450–550 gives 450; a picture at 400–460 then gives 400; the third
            // round keeps 400.
            if (next >= y - 0.01)
                return y;
            y = next;
        }
        return y;
    }

    void place(const ReportBand &band, const ReportExpressionContext &context)
    {
        LaidBand laid = BandLayout::layout(band, m_content.left(), m_content.width(), context);
        while (!m_overflow) {
            const double available = m_bottom - m_y;
            if (laid.height <= available + epsilon) {
                put(laid);
                return;
            }
            const bool freshPage = m_y <= m_pageTop + epsilon;
            // With no room left the break is 0. That either moves the whole band to a new page or,
            // on a fresh page, forces a cut.
            double split = available > epsilon ? findBreak(laid, available) : 0.0;
            if (split <= epsilon) {
                if (!freshPage) {
                    newPage();
                    continue;
                }
                // Taller than a whole page and nothing to break at: cut at the page's end.
                split = qMax(available, 1.0);
            }
            // laid keeps the part above split and goes on this page; rest holds what lies below it
            // and continues on the next page.
            LaidBand rest = BandLayout::splitAt(laid, split);
            put(laid);
            // Empty band space below a cut object is not carried over onto blank pages.
            if (rest.items.empty())
                return;
            laid = std::move(rest);
            // If the new page hits the limit the loop ends, the remainder is not placed, and run
            // reports overflow.
            newPage();
        }
    }

    const ReportPageTemplate &m_setup;
    const ReportExpressionContext &m_context;
    std::vector<ReportPage> &m_pages;
    QRectF m_content;
    std::vector<LaidBand> m_footers;
    double m_y = 0.0;
    double m_pageTop = 0.0;
    double m_bottom = 0.0;
    bool m_overflow = false;
};

} // namespace

Result<ReportLayout> ReportLayout::build(const ReportTemplate &report, const ReportData &data, const QDateTime &now)
{
    TemplateFonts::install();
    ReportLayout layout;
    ReportExpressionContext context;
    context.data = &data;
    context.now = now;
    for (const ReportPageTemplate &setup : report.pages()) {
        // All flows share one page list, so maximumPages caps the whole report, not each page
        // template.
        PageFlow flow(setup, context, layout.m_pages);
        if (!flow.run()) {
            return makeError(ErrorCode::ReportEmpty,
                             QStringLiteral("%1: more than %2 pages").arg(report.fileName()).arg(maximumPages));
        }
    }
    // The list is empty only when the template has no page templates, since each flow's first
    // startPage adds a page below the limit.
    if (layout.m_pages.empty())
        return makeError(ErrorCode::ReportEmpty, report.fileName());

    ReportExpressionContext pageContext = context;
    pageContext.totalPages = layout.pageCount();
    for (int i = 0; i < layout.pageCount(); ++i) {
        pageContext.page = i + 1;
        for (ReportItem &item : layout.m_pages[i].items) {
            if (item.pageText.isEmpty())
                continue;
            // The item's own data set and row are restored, so expressions in a page-number text
            // still read the row the band was placed for.
            pageContext.dataSet = item.dataSet;
            pageContext.row = item.row;
            item.text = ReportExpression::expand(item.pageText, pageContext, item.object.displayKind,
                                                 item.object.displayFormat);
            item.pageText.clear();
        }
    }
    return layout;
}

} // namespace sd
