#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

namespace sd {

// One node of the general template tree (a `常见病变` row without its texts).
struct TemplateNode
{
    int zid = 0;
    int fid = 0;
    QString caption; // `疾病名称`

    bool operator==(const TemplateNode &other) const = default;
};

// The two texts of a template, each RTF (as the template editor saves it) or plain.
struct TemplateTexts
{
    QString findings;   // `超声表现`
    QString impression; // `超声诊断`

    // A node without text is only a folder.
    bool isEmpty() const { return findings.isEmpty() && impression.isEmpty(); }
};

// The general templates of the template database (`常见病变`, `脏器列表1`). Used on the
// GUI thread; every call reads afresh (children are re-read on each selection).
class TemplateRepository
{
public:
    virtual ~TemplateRepository() = default;

    // Nodes whose `fid` is parentZid (0: the top level), in no particular order.
    virtual Result<QList<TemplateNode>> children(int parentZid) = 0;
    // The texts of node zid (null reads as empty); DbNotFound when there is no such row.
    virtual Result<TemplateTexts> texts(int zid) = 0;
    // `DefaultMod` of the part (trimmed; empty or not a number: -1); -1 when the part is
    // not listed.
    virtual Result<int> defaultTemplate(const QString &part) = 0;
};

} // namespace sd
