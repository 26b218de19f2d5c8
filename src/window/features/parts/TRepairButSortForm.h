#pragma once

#include <QDialog>

#include <functional>

class QListWidget;

namespace sd {

class PartCatalogue;

// "调整检查部位按钮顺序": the parts in display order, reordered by dragging; "倒序(&D)"
// reverses the list, "确定(&O)" stores each part's position as its display order (the
// edit right first), "返回(&R)" closes without a change. A thin form over the part
// catalogue.
class TRepairButSortForm : public QDialog
{
    Q_OBJECT

public:
    TRepairButSortForm(PartCatalogue &catalogue, QWidget *parent = nullptr);

    void setEditGuard(std::function<bool()> guard) { m_editGuard = std::move(guard); }
    // Reads the parts again.
    void reload();
    QListWidget *list() const { return m_list; }
    // The part names in the shown order.
    QStringList shownOrder() const;
    void reverse();
    // "确定(&O)": true when stored (the window then closes).
    bool store();

private:
    PartCatalogue &m_catalogue;
    std::function<bool()> m_editGuard;
    QListWidget *m_list = nullptr;
};

} // namespace sd
