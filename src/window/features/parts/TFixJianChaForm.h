#pragma once

#include "report/ExamPartSelection.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace sd {

class PartCatalogue;

// "修改检查部位": the part list as a grid (zid, 脏器, 费用, 代码, DefaultMod, 显示顺序,
// 分类名称). Selecting a row fills the edits "部位名称", "费用", "关联模板名称" (the
// name of the default template), "代码", "顺序" and "分类名称"; "增加", "修改" and
// "删除" work on one part from the edits; the grid's own cells can be edited in bulk
// ("批量修改检查部位") and "保存" writes the rows changed there. Every change needs the
// edit right (the edit guard). A thin form over the part catalogue.
class TFixJianChaForm : public QDialog
{
    Q_OBJECT

public:
    TFixJianChaForm(PartCatalogue &catalogue, QWidget *parent = nullptr);

    void setEditGuard(std::function<bool()> guard) { m_editGuard = std::move(guard); }
    // Reads the part list again (changes in the grid not saved are dropped).
    void reload();
    QTableWidget *grid() const { return m_grid; }

    // The buttons' work; true when the catalogue changed.
    bool addPart();
    bool changePart();
    bool removePart();
    bool saveGrid();

private:
    bool allowed();
    void rowSelected();
    // The part the edits describe (zid of the selected row); nullopt after a message.
    std::optional<ExamPart> partFromEdits();
    std::optional<ExamPart> partFromRow(int row);

    PartCatalogue &m_catalogue;
    std::function<bool()> m_editGuard;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_fee = nullptr;
    QLineEdit *m_template = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_order = nullptr;
    QComboBox *m_class = nullptr;
    QSet<int> m_changedRows;
    bool m_filling = false;
};

} // namespace sd
