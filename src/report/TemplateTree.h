#pragma once

#include "core/Result.h"
#include "report/TemplateRepository.h"

#include <QCollator>
#include <QList>

namespace sd {

// The general template tree ("模板术语" / "通用"): roots and children read from the
// repository and put in the order a Chinese reader expects (pinyin, by the zh_CN
// collation), which is also what "sorted alphabetically" means for these captions.
//
// Counts double-clicks: every 101st asks for the tree to be rebuilt, as the station
// always did (it folds the tree back to its roots).
class TemplateTree
{
public:
    explicit TemplateTree(TemplateRepository *repository);

    void setRepository(TemplateRepository *repository) { m_repository = repository; }
    TemplateRepository *repository() const { return m_repository; }

    // `LoadTemplateRoots`: the top-level nodes, sorted. No repository: an empty list.
    Result<QList<TemplateNode>> roots();
    // `LoadTemplateChildren`: the children of node zid, sorted.
    Result<QList<TemplateNode>> children(int zid);

    // Counts one double-click on a node; true when the tree must be rebuilt first.
    bool countDoubleClick();
    int doubleClickCount() const { return m_doubleClicks; }

    // Sorts nodes by caption in pinyin order (ties: by zid, so the order is stable).
    static void sortNodes(QList<TemplateNode> &nodes);
    // The collator used for captions (zh_CN, numbers compared as numbers).
    static QCollator captionCollator();

private:
    TemplateRepository *m_repository = nullptr;
    int m_doubleClicks = 0;
};

} // namespace sd
