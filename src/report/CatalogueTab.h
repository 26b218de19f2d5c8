#pragma once

#include "report/PhraseCatalogue.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace sd {

class ReportEditor;

// The right-panel tab "常用词条" (phrases) or "特殊符号" (symbols) over one shared
// catalogue: the class list (lst_citiao / lst_TsfhClass), the grid of the clicked class
// (DBGrid_citiao "词条内容" / Dbgrid_Tsfh "符号名称"), the entry's text (the memo M_CiTiao,
// or the rich editor re_Tsfh that keeps the symbol's formatting) with its class
// (edt_CiTiaoClassName / edt_TSfhClass), and "使用", "增加", "修改 ", "删除".
//
// A phrase replaces the selection of the current editor as plain text. A symbol goes in
// at the caret with its formatting: the selection collapses to its start first, so
// nothing is overwritten, and the symbol's closing paragraph break stays behind.
// Changing the catalogue passes the edit guard first (the right to edit the shared
// catalogues); a change to a row that another station removed changes nothing, says so
// and refreshes the lists.
class CatalogueTab : public QWidget
{
    Q_OBJECT

public:
    using Kind = PhraseCatalogue::Kind;
    // The editor the tab inserts into (may be null).
    using EditorSource = std::function<ReportEditor *()>;
    // Whether the user may change the catalogue; shows the refusal when not.
    using EditGuard = std::function<bool()>;
    // The format a double-clicked symbol takes: font name, size, colour and style.
    using FormatSource = std::function<QTextCharFormat()>;

    explicit CatalogueTab(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setCatalogue(PhraseCatalogue *catalogue) { m_catalogue = catalogue; }
    void setEditorSource(EditorSource source) { m_editor = std::move(source); }
    void setEditGuard(EditGuard guard) { m_guard = std::move(guard); }
    void setFormatSource(FormatSource source) { m_format = std::move(source); }

    // Reads the class list again and, when a class is chosen, its entries.
    void reload();

    // The user's actions, as the controls trigger them.
    void selectClass(const QString &className);
    void selectEntry(int row);
    void useEntry(int row); // double-click on the grid
    void use();             // "使用"
    void add();             // "增加"
    void modify();          // "修改 "
    void remove();          // "删除"

    // The entry text as it would be stored: the memo's text, or the symbol's RTF.
    QString entryText() const;
    void setEntryText(const QString &text);
    QString className() const;
    void setClassName(const QString &className);
    QStringList classes() const;
    QList<CatalogueEntry> shownEntries() const { return m_entries; }
    int currentRow() const;

    QListWidget *classList() const { return m_classes; }
    QTableWidget *grid() const { return m_grid; }
    QPlainTextEdit *memo() const { return m_memo; }
    QTextEdit *symbolEditor() const { return m_symbol; }
    QLineEdit *classEdit() const { return m_classEdit; }

Q_SIGNALS:
    // The catalogue was changed from this tab.
    void catalogueChanged();

private:
    bool checkInput();
    void showFailure(const Error &error);
    void reportGone();
    void fillGrid();
    void insertSymbol(const QTextCharFormat *format);
    void insertPhrase(const QString &text);
    QString emptyClassText() const;
    QString emptyValueText() const;

    Kind m_kind;
    PhraseCatalogue *m_catalogue = nullptr;
    EditorSource m_editor;
    EditGuard m_guard;
    FormatSource m_format;
    QString m_class;
    QList<CatalogueEntry> m_entries;

    QListWidget *m_classes = nullptr;
    QTableWidget *m_grid = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QTextEdit *m_symbol = nullptr;
    QLineEdit *m_classEdit = nullptr;
};

} // namespace sd
