#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

// One part of the part list `脏器列表1`.
struct ExamPart
{
    int zid = 0;
    QString name;        // 脏器
    Money fee;           // 费用
    QString icode;       // the hospital's item code
    QString className;   // part class, for filtering
    int displayIndex = 0;
    QString defaultMod;  // key of the default template
};

// The parts of one examination as the part dialog edits them. The part text holds the
// ticked parts of the part list in the order they were ticked, each once; entries of
// the text that are not in the list (typed by hand, parts removed from the list since)
// are kept where they stand. Unticking removes the part from the text. The count and
// the fee are derived from the result: the count is the number of entries of the text,
// the fee the exact sum of the ticked parts' fees. Widget-free.
class ExamPartSelection
{
public:
    ExamPartSelection() = default;
    ExamPartSelection(QList<ExamPart> catalogue, const QString &partText);

    const QList<ExamPart> &catalogue() const { return m_catalogue; }
    // The part named name (nullptr when the list has none).
    const ExamPart *part(const QString &name) const;
    bool isTicked(const QString &name) const;

    // Ticks (appends) or unticks (removes) a part of the list; names outside the list
    // are ignored, a second tick of a ticked part changes nothing.
    void setTicked(const QString &name, bool ticked);
    // Unticks every part (the kept entries stay).
    void clearTicks();
    // Ticks exactly the parts of zids (a combination), in the list's display order,
    // after clearing.
    void tickCombination(const QList<int> &zids);

    // The entries joined with "|".
    QString text() const { return m_entries.join(QLatin1Char('|')); }
    QStringList entries() const { return m_entries; }
    QStringList tickedParts() const;
    int tickedCount() const { return int(tickedParts().size()); }
    int count() const { return int(m_entries.size()); }
    Money fee() const;
    // The trimmed non-empty item codes of the ticked parts, joined with "|".
    QString hisItemIds() const;
    // The zids of the ticked parts, ordered by part name (the stored combination).
    QList<int> tickedZids() const;

private:
    QList<ExamPart> m_catalogue;
    QStringList m_entries;
};

} // namespace sd
