#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The sorting of the confirmation view's grids by a title click: a column clicked for
// the first time sorts ascending, the same column clicked again turns the order round.
// One object serves both grids, so the remembered column and order are theirs together.
// The clicked grid's titles lose any "↑"/"↓" and are trimmed; the clicked one then shows
// "↑" (ascending) or "↓" (descending). Widget-free.
class ConfirmationSort
{
public:
    // A click on the title of field; returns whether the sort is now ascending.
    bool click(const QString &field);

    const QString &field() const { return m_field; }
    bool ascending() const { return m_ascending; }
    // The field + three blanks + "ASC " or "DESC " (as the sort is written to the log).
    QString sortText() const;

    // A title without its arrow, trimmed.
    static QString plainTitle(const QString &title);
    // The titles of the clicked grid after a click on column clicked.
    static QStringList titles(const QStringList &current, int clicked, bool ascending);

private:
    QString m_field;
    bool m_ascending = true;
};

} // namespace sd
