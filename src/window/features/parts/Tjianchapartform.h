#pragma once

#include "report/ExamPartSelection.h"
#include "report/PartCatalogue.h"
#include "window/features/parts/ExamPartsRecord.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace sd {

class PartCatalogue;
class TSystemParams;

// "检查部位": the part list as check boxes (tick order is the part text's order), the
// classes that filter it, the combinations, the examination descriptors, and the tabs
// that maintain parts, combinations and the descriptor lists. A thin form over the part
// catalogue and ExamPartSelection; "确认" hands the choice to the parts' record part.
// Changes of the shared catalogue need the edit right (the edit guard).
class Tjianchapartform : public QDialog
{
    Q_OBJECT

public:
    Tjianchapartform(PartCatalogue &catalogue, TSystemParams &settings, QWidget *parent = nullptr);

    void setEditGuard(std::function<bool()> guard) { m_editGuard = std::move(guard); }
    // Fills the lists and ticks the parts of partText (or the last combination).
    void prepare(const QString &partText, const ExamDescriptors &shown, bool tickLastCombination);
    // Reads the part list and combinations again, keeping the ticks and the descriptors.
    void reloadCatalogue();

    const ExamPartSelection &selection() const { return m_selection; }
    PartChoice choice() const;
    // Ticks or unticks a part as a click on its box does.
    void tick(const QString &part, bool ticked);

Q_SIGNALS:
    void confirmRequested(const sd::PartChoice &choice);
    void partMaintenanceRequested();
    void partOrderRequested();

private:
    void reloadParts();
    void showParts(const QStringList &names);
    void refreshSelection();
    void classClicked(QListWidgetItem *item);
    void combinationChosen(int index);
    bool allowed();
    void addPart();
    void renamePart();
    void removePart();
    void saveCombination(bool update);
    void removeCombination();
    void categoryAction(QComboBox *box, int list, const QString &action);

    PartCatalogue &m_catalogue;
    TSystemParams &m_settings;
    std::function<bool()> m_editGuard;
    ExamPartSelection m_selection;
    QList<PartCombination> m_combinations;
    QListWidget *m_parts = nullptr;
    QListWidget *m_classes = nullptr;
    QComboBox *m_combinationBox = nullptr;
    QLineEdit *m_partsEdit = nullptr;
    QLineEdit *m_feeEdit = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_route = nullptr;
    QComboBox *m_itemName = nullptr;
    QLineEdit *m_partName = nullptr;
    QLineEdit *m_combinationName = nullptr;
    QLineEdit *m_combinationFee = nullptr;
    bool m_filling = false;
};

} // namespace sd
