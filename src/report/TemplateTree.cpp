/*
 * Lists template nodes through the repository and sorts each list by caption. With no repository a
 * level is empty rather than an error.
 */
#include "report/TemplateTree.h"

#include <QLocale>

#include <algorithm>

namespace sd {

TemplateTree::TemplateTree(TemplateRepository *repository)
    : m_repository(repository)
{
}

Result<QList<TemplateNode>> TemplateTree::roots()
{
    return children(0);
}

Result<QList<TemplateNode>> TemplateTree::children(int zid)
{
    if (!m_repository)
        return QList<TemplateNode>();
    Result<QList<TemplateNode>> nodes = m_repository->children(zid);
    if (!nodes.ok())
        return nodes;
    QList<TemplateNode> sorted = std::move(nodes).value();
    sortNodes(sorted);
    return sorted;
}

bool TemplateTree::countDoubleClick()
{
    ++m_doubleClicks;
    // True on the 101st call, after which counting starts again from 0.
    if (m_doubleClicks > 100) {
        m_doubleClicks = 0;
        return true;
    }
    return false;
}

QCollator TemplateTree::captionCollator()
{
    // Chinese collation with numeric mode, so "结节2" sorts before "结节10", ignoring case.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void TemplateTree::sortNodes(QList<TemplateNode> &nodes)
{
    const QCollator collator = captionCollator();
    std::stable_sort(nodes.begin(), nodes.end(), [&collator](const TemplateNode &a, const TemplateNode &b) {
        const int order = collator.compare(a.caption, b.caption);
        // Equal captions fall back to zid, so the order does not depend on the order the database
        // returns rows in.
        return order != 0 ? order < 0 : a.zid < b.zid;
    });
}

} // namespace sd
