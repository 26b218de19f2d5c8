#pragma once

#include "core/Result.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTextDocumentFragment;
class QTextEdit;

namespace sd {

// "超声测量": the library of Word tables ("*.rtf" in the measurement folder). A click on
// a table shows it in the window's editor `re_Table`, read-only until "开启编辑表格功能";
// "增加" makes a new table named by "表格名称:" from "bak.bak", "修改" saves the editor
// under that name, "删除" removes the chosen table, "发送" hands the table (with its
// formatting) to the report editor the user writes in.
//
// Tables are shared by the stations: adding, saving and removing ask the edit guard
// first (the edit right). GUI thread.
class TCeliangForm : public QDialog
{
    Q_OBJECT

public:
    using EditGuard = std::function<bool()>;

    explicit TCeliangForm(const QString &folder, QWidget *parent = nullptr);

    void setEditGuard(EditGuard guard) { m_guard = std::move(guard); }

    QListWidget *tables() const { return m_list; }
    QTextEdit *editor() const { return m_editor; }
    QLineEdit *nameEdit() const { return m_name; }

    void reloadTables();
    // Shows the table entry names (" 心脏.rtf") and puts its name in "表格名称:".
    Status showTable(const QString &entry);
    // The buttons' work, messages included (tests call them as the buttons do).
    void addTable();
    void saveTable();
    void removeTable();
    void setEditable(bool editable);
    void send();

Q_SIGNALS:
    // "发送": the whole table, for the current report editor.
    void sendRequested(const QTextDocumentFragment &table);

private:
    bool allowed();
    void report(const Status &status);
    void select(const QString &file);

    QString m_folder;
    EditGuard m_guard;
    QListWidget *m_list = nullptr;
    QTextEdit *m_editor = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_editable = nullptr;
};

} // namespace sd
