/*
 * Keeps templates in a hash keyed by zid plus a list of zids in the order add() made them, so
 * children() lists siblings in insertion order. Every query journals itself before checking the
 * failure flag, so a test can count calls made during a simulated lost connection. Defaults map a
 * part name to a text that should hold a zid.
 */
#pragma once

#include "report/TemplateRepository.h"

#include <QHash>
#include <QStringList>

namespace sd::test {

// Templates in memory, with a call journal and an injectable failure (a lost
// connection: every call fails with DbQueryFailed).
class FakeTemplateRepository : public TemplateRepository
{
public:
    struct Row
    {
        TemplateNode node;
        TemplateTexts texts;
    };

    int add(int fid, const QString &caption, const QString &findings = {}, const QString &impression = {})
    {
        // Zids are handed out from 1 upward and never reused, so the first add returns 1 and the
        // second 2.
        const int zid = ++m_lastZid;
        m_rows.insert(zid, Row{TemplateNode{zid, fid, caption}, TemplateTexts{findings, impression}});
        m_order.append(zid);
        return zid;
    }
    void setDefault(const QString &part, const QString &defaultMod) { m_defaults.insert(part, defaultMod); }
    void setFailing(bool failing) { m_failing = failing; }
    const QStringList &journal() const { return m_journal; }

    Result<QList<TemplateNode>> children(int parentZid) override
    {
        m_journal.append(QStringLiteral("children %1").arg(parentZid));
        if (m_failing)
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("fake: connection lost"));
        QList<TemplateNode> nodes;
        // Scans every row in insertion order; a parent with no children gives an empty list, not
        // an error.
        for (int zid : m_order) {
            if (m_rows.value(zid).node.fid == parentZid)
                nodes.append(m_rows.value(zid).node);
        }
        return nodes;
    }

    Result<TemplateTexts> texts(int zid) override
    {
        m_journal.append(QStringLiteral("texts %1").arg(zid));
        if (m_failing)
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("fake: connection lost"));
        if (!m_rows.contains(zid))
            return makeError(ErrorCode::DbNotFound, QStringLiteral("zid=%1").arg(zid));
        return m_rows.value(zid).texts;
    }

    Result<int> defaultTemplate(const QString &part) override
    {
        m_journal.append(QStringLiteral("default %1").arg(part));
        if (m_failing)
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("fake: connection lost"));
        bool ok = false;
        // Both the part and the stored text are trimmed; a missing part or a non-numeric text
        // gives -1 rather than an error, so " 7 " gives 7 and "abc" gives -1.
        const int zid = m_defaults.value(part.trimmed()).trimmed().toInt(&ok);
        return ok ? zid : -1;
    }

private:
    QHash<int, Row> m_rows;
    QList<int> m_order;
    QHash<QString, QString> m_defaults;
    QStringList m_journal;
    int m_lastZid = 0;
    bool m_failing = false;
};

} // namespace sd::test
