#pragma once

#include <QString>

class QDateEdit;
class QTableWidget;
class QWidget;

namespace sd {

// Pieces the registration dialogs (registration list, quick list) build alike.

// A named date box: calendar pop-up, "yyyy-MM-dd".
QDateEdit *namedDateBox(const QString &objectName, const QString &caption);
// from "-" to in one row without margins; its QHBoxLayout takes further controls.
QWidget *dateRangeRow(QDateEdit *from, QDateEdit *to);
// A result grid: whole rows, one at a time, read-only, no row numbers.
void makeResultGrid(QTableWidget *grid);

} // namespace sd
