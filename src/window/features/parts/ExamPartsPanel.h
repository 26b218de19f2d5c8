#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace sd {

class ExamPartsRecord;

// The parts on the patient panel: the button "部位", the part text `part_edit`, the
// part count `patient_cs_partno`, the fee `patient_cs_feiyong`, the four descriptors
// and the item list `lv_part` of the combined request with its check box "自动". Thin:
// it renders ExamPartsRecord and hands the user's edits and ticks to it.
class ExamPartsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ExamPartsPanel(ExamPartsRecord &record, QWidget *parent = nullptr);

    QPushButton *partButton() const { return m_partButton; }
    QCheckBox *autoSelect() const { return m_autoSelect; }
    QTreeWidget *itemList() const { return m_items; }
    // The controls the print lock closes.
    QList<QWidget *> reportControls() const;

Q_SIGNALS:
    void partDialogRequested();

private:
    void renderParts();
    void renderItems();

    QPointer<ExamPartsRecord> m_record;
    QPushButton *m_partButton = nullptr;
    QLineEdit *m_partText = nullptr;
    QLineEdit *m_count = nullptr;
    QLineEdit *m_fee = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_route = nullptr;
    QComboBox *m_itemName = nullptr;
    QCheckBox *m_autoSelect = nullptr;
    QTreeWidget *m_items = nullptr;
    bool m_rendering = false;
};

} // namespace sd
