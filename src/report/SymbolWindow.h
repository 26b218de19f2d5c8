#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTabWidget;
class QTableWidget;

namespace sd {

// One tab of "插入特殊符号": its caption, its file in the station's "特殊符号" folder and
// the grid it is shown in.
struct SymbolFileTab
{
    QString caption;
    QString fileName;
    int columns = 13;
    int cellWidth = 30;
    int cellHeight = 30;
};

// The symbol files: one entry per line (GBK or UTF-8, CR LF or LF, as LineListFile reads
// them), in display order.
class SymbolFiles
{
public:
    static const QList<SymbolFileTab> &tabs();
    // The entries laid out row by row, left to right: entry k in row k / columns,
    // column k % columns; the last row may be short.
    static QList<QStringList> layout(const QStringList &entries, int columns);
};

// The window "插入特殊符号" (TteshuForm): six tabs over the symbol files, one grid `sgid`
// that moves onto the active tab, a large preview of the chosen cell and "确定". A
// double-click on the grid, or "确定" (which also closes the window), hands the preview
// text to the inserter; an empty cell inserts nothing.
class TteshuForm : public QDialog
{
    Q_OBJECT

public:
    using Inserter = std::function<void(const QString &text)>;

    // folder: the station's "特殊符号" folder.
    TteshuForm(const QString &folder, Inserter inserter, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *grid() const { return m_grid; }
    QString preview() const;

    // Reads the tab's file into the grid (a missing file leaves it empty).
    void loadTab(int index);
    void selectCell(int row, int column);
    void insertPreview();
    void confirm(); // "确定"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_folder;
    Inserter m_insert;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_preview = nullptr;
};

} // namespace sd
