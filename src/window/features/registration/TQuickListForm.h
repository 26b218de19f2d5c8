#pragma once

#include "window/features/registration/QuickListController.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace sd {

// "快速列表": the group "检索条件" (name, room, sex, age, examination dates with "当日",
// "三天内", "五天内"), the grid of earlier examinations (a click on a column title sorts
// by it), "查询", "获取信息" (also a double-click), "退出" and the check box "先建新病例，
// 再引用此病人相关信息". Thin: the controller searches, sorts and copies.
class TQuickListForm : public QDialog
{
    Q_OBJECT

public:
    TQuickListForm(QuickListController &controller, QWidget *parent = nullptr);

    // On show: dates today, name, sex and age empty, the room picker preset to this
    // room, the check box from its setting; then a search.
    void reset(const QDate &today);
    QuickListFilter filter() const;
    QTableWidget *grid() const { return m_grid; }
    QCheckBox *newFirstBox() const { return m_newFirst; }

    void QueryClick();   // "查询"
    void GetInfoClick(); // "获取信息"
    // "当日" (0), "三天内" (3), "五天内" (5): start = today - days, end = today.
    void dateButton(int days);

private:
    void showRows();

    QuickListController &m_controller;
    QLineEdit *m_name = nullptr;
    QComboBox *m_room = nullptr;
    QComboBox *m_sex = nullptr;
    QLineEdit *m_age = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_newFirst = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace sd
