/*
 * Helpers shared by the registration dialogs for the date-range row and the result grid. They
 * return or configure widgets without parents; a widget gets its parent when it is added to a
 * layout or row.
 */
#include "window/features/registration/RegistrationDialogParts.h"

#include "app/WidgetNames.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace sd {

// The box has no parent until the caller places it; the name and caption go through nameWidget.
QDateEdit *namedDateBox(const QString &objectName, const QString &caption)
{
    auto box = new QDateEdit;
    nameWidget(box, objectName, caption);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

QWidget *dateRangeRow(QDateEdit *from, QDateEdit *to)
{
    auto row = new QWidget;
    // The layout is owned by row. Adding from and to reparents them to row. The caller reaches the
    // layout through row->layout() to add more controls.
    auto layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(from);
    layout->addWidget(new QLabel(QStringLiteral("-")));
    layout->addWidget(to);
    return row;
}

void makeResultGrid(QTableWidget *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hides the row-number column, so row indices are only what the controller uses.
    grid->verticalHeader()->hide();
}

} // namespace sd
