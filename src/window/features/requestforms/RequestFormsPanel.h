#pragma once

#include "flow/RequestFormRepository.h"

#include <QList>
#include <QWidget>

class QAction;
class QLineEdit;
class QTreeWidget;

namespace sd {

// The page "申请单列表": the patient values `veDj_Patient`, the forms `lvDJ_SQD`, the
// items of the chosen form `lvDJ_Item` and the fee detail `qry_FeeItem` with its
// "合计:" line. Renders what the wiring loads; clicking a form or an item and the context
// menus (the commands' actions) go back as signals. A patient id or request-form gid
// typed above the lists looks a patient up there. GUI thread.
class RequestFormsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RequestFormsPanel(QWidget *parent = nullptr);

    void showPatient(const QList<QPair<QString, QString>> &values);
    void showForms(const QList<RequestForm> &forms);
    void showItems(const QList<RequestItem> &items);
    void showFees(const FeeDetail &detail);
    void clearFees();

    // The chosen row (-1: none).
    int currentForm() const;
    int currentItem() const;
    void selectForm(int row);

    // The context menus' entries.
    void setFormActions(const QList<QAction *> &actions);
    void setItemActions(const QList<QAction *> &actions);

    QTreeWidget *patientList() const { return m_patient; }
    QTreeWidget *formList() const { return m_forms; }
    QTreeWidget *itemList() const { return m_items; }
    QTreeWidget *feeList() const { return m_fees; }
    QLineEdit *lookupBox() const { return m_lookup; }

Q_SIGNALS:
    void formChosen(int row);
    void itemChosen(int row);
    void selectionChanged();
    // "查询": the patient id or request-form gid typed above the lists.
    void lookupRequested(const QString &id);

private:
    QLineEdit *m_lookup = nullptr;
    QTreeWidget *m_patient = nullptr;
    QTreeWidget *m_forms = nullptr;
    QTreeWidget *m_items = nullptr;
    QTreeWidget *m_fees = nullptr;
};

} // namespace sd
