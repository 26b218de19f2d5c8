#pragma once

#include "core/Result.h"
#include "report/MeasurementGrid.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace sd {

class MeasurementGridView;

// The measurement page of the examination: the memo `M_ClData` ("测量文本"), the grid
// page ("测量表格": bar `CeLiangBar` with the template list `Cbx_CeLiang`, "使用表格",
// "清空" and the folder check box, and the grid `Myce`) and the Word-table page
// ("Word表格": the template list `CBX_WordGridMod` beside the label "表格模板",
// "使用表格", "清空", and the rich editor `re_Celiang`).
//
// The grid is "held" when it holds a template or the record's stored grid: only a held
// grid is written with the record. A record whose stored grid could not be read (an
// older station's file) holds nothing, so its saved picture and text stay as they are.
class MeasurementPage : public QWidget
{
    Q_OBJECT

public:
    // folder: the station's measurement folder ("测量").
    explicit MeasurementPage(const QString &folder, QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    QTabWidget *pages() const { return m_pages; }
    QPlainTextEdit *memo() const { return m_memo; }
    MeasurementGridView *grid() const { return m_grid; }
    QWidget *gridBar() const { return m_gridBar; }
    QComboBox *gridTemplates() const { return m_gridTemplates; }
    QTextEdit *wordTable() const { return m_word; }
    QComboBox *wordTemplates() const { return m_wordTemplates; }
    QWidget *textPage() const;
    QWidget *gridPage() const;
    QWidget *wordPage() const;

    void reloadGridTemplates();
    void reloadWordTemplates();
    // "使用表格" of the grid page: loads the template that entry names into the grid and
    // chooses it. Its normal-values picture, when there is one, is announced.
    Status useGridTemplate(const QString &entry);
    // "清空": an empty sheet of the present size, no template chosen.
    void clearGrid();
    // "使用表格" of the Word page: the table replaces the editor's content.
    Status useWordTemplate(const QString &entry);
    void clearWordTable();

    // The chosen grid template's file name, trimmed ("心脏.tab"); empty when none.
    QString templateName() const { return m_templateName; }
    bool gridHeld() const { return m_gridHeld; }
    int gridChanges() const;
    // Nothing stored or entered that a template would replace: no chosen template, no
    // held grid, no unsaved grid edits and an empty Word table.
    bool isEmpty() const;
    // The automatic choice from the examined parts: only when isEmpty(), the first part
    // with a template (a Word table when useWord, else a grid) is used. Returns the
    // entry used, or empty.
    QString chooseForParts(const QString &partText, bool useWord);

    // A record shown: its measurement text, chosen template (trimmed; empty clears the
    // choice), Word table RTF, and its stored grid file (empty or missing: none). A
    // grid file that cannot be read is returned as the error; the grid then holds
    // nothing.
    Status showRecord(const QString &text, const QString &templateName, const QByteArray &rtf, const QString &gridFile);
    QByteArray wordTableRtf() const;
    bool wordTableEmpty() const;

Q_SIGNALS:
    // The user changed the measurements (text, grid cell, table, a template used).
    void edited();
    void normalValuesRequested(const QString &picture);
    void folderRequested(const QString &folder);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void report(const Status &status);

    QString m_folder;
    QString m_templateName;
    bool m_gridHeld = false;
    bool m_loading = false;
    QTabWidget *m_pages = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QWidget *m_gridBar = nullptr;
    QComboBox *m_gridTemplates = nullptr;
    QPushButton *m_useGrid = nullptr;
    QPushButton *m_clearGrid = nullptr;
    QCheckBox *m_folderCheck = nullptr;
    MeasurementGridView *m_grid = nullptr;
    QComboBox *m_wordTemplates = nullptr;
    QLabel *m_wordLabel = nullptr;
    QTextEdit *m_word = nullptr;
};

// What a record's save does with the measurement files of its image folder.
struct MeasurementFiles
{
    QList<QPair<QString, QByteArray>> write; // file name, contents
    QStringList remove;
    QString gridCsv; // for CeLiangGrid; empty: the column is not written
};

// The files of the save: with a template chosen and a held grid, "CeLiang.txt" (the
// grid as CSV, UTF-8), "CeLiang.xml" and "CeLiang.jpg" (the picture cut to crop; a null
// crop takes the whole grid below its heading band); without a template "CeLiang.jpg"
// is removed; with a template but no held grid nothing is touched. "CeLiangWord.rtf" is
// the Word table, removed when the table is empty.
MeasurementFiles measurementFiles(const MeasurementGrid &grid, bool gridHeld, const QString &templateName,
                                  const QRect &crop, const QByteArray &wordRtf);

} // namespace sd
