/*
 * Keeps the ordered entries of one examination's part text alongside a part catalogue. Every
 * lookup goes through part(), which compares names after trimming both sides. Entries that match
 * no catalogue part are carried along in place, but they are never counted as ticked, priced or
 * given an item code.
 */
#include "report/ExamPartSelection.h"

#include "report/ExamPartText.h"

#include <algorithm>

namespace sd {

ExamPartSelection::ExamPartSelection(QList<ExamPart> catalogue, const QString &partText)
    : m_catalogue(std::move(catalogue))
{
    // Repeated entries are dropped and the first one is kept: a text splitting into a, b, a gives
    // the entries a, b.
    for (const QString &entry : splitExamParts(partText)) {
        if (!m_entries.contains(entry))
            m_entries.append(entry);
    }
}

const ExamPart *ExamPartSelection::part(const QString &name) const
{
    // The first catalogue part with that trimmed name wins, if the catalogue repeats a name.
    for (const ExamPart &candidate : m_catalogue) {
        if (candidate.name.trimmed() == name.trimmed())
            return &candidate;
    }
    return nullptr;
}

bool ExamPartSelection::isTicked(const QString &name) const
{
    // Both checks are needed: the name must be in the catalogue, and its trimmed form must be
    // stored as an entry.
    return part(name) && m_entries.contains(name.trimmed());
}

void ExamPartSelection::setTicked(const QString &name, bool ticked)
{
    const ExamPart *found = part(name);
    if (!found)
        return;
    // The catalogue's trimmed name is stored, not the spelling passed in, so later lookups and
    // removals use one form.
    const QString entry = found->name.trimmed();
    if (ticked && !m_entries.contains(entry))
        m_entries.append(entry);
    else if (!ticked)
        m_entries.removeAll(entry);
}

void ExamPartSelection::clearTicks()
{
    // Only entries that match a catalogue part are removed; hand-typed entries keep their places.
    m_entries.removeIf([this](const QString &entry) { return part(entry) != nullptr; });
}

void ExamPartSelection::tickCombination(const QList<int> &zids)
{
    clearTicks();
    QList<ExamPart> ordered = m_catalogue;
    // stable_sort keeps the catalogue's own order among parts with equal displayIndex.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ExamPart &a, const ExamPart &b) { return a.displayIndex < b.displayIndex; });
    for (const ExamPart &candidate : ordered) {
        if (zids.contains(candidate.zid))
            setTicked(candidate.name, true);
    }
}

QStringList ExamPartSelection::tickedParts() const
{
    QStringList ticked;
    for (const QString &entry : m_entries) {
        if (part(entry))
            ticked.append(entry);
    }
    return ticked;
}

Money ExamPartSelection::fee() const
{
    Money sum;
    for (const QString &entry : m_entries) {
        if (const ExamPart *found = part(entry))
            sum += found->fee;
    }
    return sum;
}

QString ExamPartSelection::hisItemIds() const
{
    QStringList codes;
    for (const QString &entry : m_entries) {
        const ExamPart *found = part(entry);
        if (found && !found->icode.trimmed().isEmpty())
            codes.append(found->icode.trimmed());
    }
    return codes.join(QLatin1Char('|'));
}

QList<int> ExamPartSelection::tickedZids() const
{
    QStringList names = tickedParts();
    // QStringList::sort compares case-sensitively by default. Ticked parts "liver" and "Kidney"
    // give the zids of Kidney, then liver.
    names.sort();
    QList<int> zids;
    for (const QString &name : names)
        zids.append(part(name)->zid);
    return zids;
}

} // namespace sd
