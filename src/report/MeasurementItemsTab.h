#pragma once

#include "app/UserAccounts.h"
#include "report/MeasurementCatalogue.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;

namespace sd {

// The right-hand tab "测量": the group list `cbx_clxm` ("测量项目"), the value editor
// `clVE` (item names left, values right, each value with its pick list), "清除" and
// "确定" (`Btn_clOk`), and the popup `Pop_CeLiang` that maintains the shared items
// (every change needs the edit guard: the right to change the shared catalogues). A
// change to an item another station removed says so and reads the group again.
class MeasurementItemsTab : public QWidget
{
    Q_OBJECT

public:
    using EditGuard = std::function<bool()>;

    explicit MeasurementItemsTab(QWidget *parent = nullptr);

    // Not owned; null leaves the tab empty.
    void setCatalogue(MeasurementCatalogue *catalogue) { m_catalogue = catalogue; }
    void setEditGuard(EditGuard guard) { m_guard = std::move(guard); }
    // The input boxes of "增加" and "修改" (tests answer them).
    void setPrompt(UserAccounts::Prompt prompt) { m_prompt = std::move(prompt); }

    QComboBox *groups() const { return m_groups; }
    QTableWidget *editor() const { return m_editor; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *clearButton() const { return m_clear; }
    QMenu *menu() const { return m_menu; }

    // Showing the tab: every group not yet listed is added (the chosen one stays).
    void reloadGroups();
    // The chosen group's items, values preset with each item's first usual value.
    void showGroup(const QString &group);
    // (item name, value) of every row, in order.
    QList<QPair<QString, QString>> values() const;
    void setValue(int row, const QString &value);
    void clearValues();
    // "确定": announces the values, then empties them.
    void confirm();

    void addItem();
    void changeItem();
    void removeItem();
    void moveItem(int step);
    void renumber();

Q_SIGNALS:
    void confirmed(const QList<QPair<QString, QString>> &values);

private:
    bool mayChange();
    template<typename T>
    bool report(const Result<T> &result);
    // A change that found no row: said, and the group read again.
    void gone();
    int currentItem() const;
    QString group() const;

    MeasurementCatalogue *m_catalogue = nullptr;
    EditGuard m_guard;
    UserAccounts::Prompt m_prompt;
    QList<MeasurementItem> m_items;
    QComboBox *m_groups = nullptr;
    QTableWidget *m_editor = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_ok = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace sd
