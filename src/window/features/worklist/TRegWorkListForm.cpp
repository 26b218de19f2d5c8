/*
 * A dialog that lists, adds, edits and removes worklist entries through WorklistRegistration,
 * which holds the listed rows and the chosen row. The buttons build an entry from the boxes and
 * call the registration with the listed day and room. Every action then ends in showRows, which
 * redraws the grid from the registration and clears its selection. Choosing a row fills the boxes
 * from that entry but keeps the date box, which serves as the list's day filter. Each showing of
 * the dialog runs a query first.
 */
#include "window/features/worklist/TRegWorkListForm.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "flow/WorklistRegistration.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// Used as window title, accessible name and title of every message box.
const QString title = QStringLiteral("设备登记(WorkList)");
// The birth-date box's lowest date stands for "not known" and shows empty.
const QDate unknownBirth(1900, 1, 1);

} // namespace

TRegWorkListForm::TRegWorkListForm(DbConnection &connection, QWidget *parent)
    : QDialog(parent)
    , m_registration(std::make_unique<WorklistRegistration>(connection))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("TRegWorkListForm"));
    setWindowTitle(title);
    setAccessibleName(title);

    auto boxes = new QGridLayout;
    int at = 0;
    // Lays boxes out three label-and-box pairs to a row: the fifth box (at 4) goes to row 1, label
    // in column 2 and box in column 3.
    auto place = [&](const QString &caption, QWidget *box) {
        auto label = new QLabel(caption, this);
        // The buddy lets the label's shortcut move focus to the box.
        label->setBuddy(box);
        boxes->addWidget(label, at / 3, (at % 3) * 2);
        boxes->addWidget(box, at / 3, (at % 3) * 2 + 1);
        ++at;
    };
    m_accession = line(QStringLiteral("ed_AccessionNumber"), QStringLiteral("检查号"));
    place(QStringLiteral("检查号:"), m_accession);
    m_patientId = line(QStringLiteral("ed_PatientID"), QStringLiteral("PatientID"));
    place(QStringLiteral("PatientID:"), m_patientId);
    m_surname = line(QStringLiteral("ed_Surname"), QStringLiteral("中文姓名"));
    place(QStringLiteral("中文姓名:"), m_surname);
    m_forename = line(QStringLiteral("ed_Forename"), QStringLiteral("英文姓名"));
    place(QStringLiteral("英文姓名:"), m_forename);
    m_sex = new QComboBox(this);
    nameWidget(m_sex, QStringLiteral("cb_Sex"), QStringLiteral("性别"));
    // The order matters: setEntry falls back to index 2, "O", for a sex it cannot find.
    m_sex->addItems({QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")});
    place(QStringLiteral("性别:"), m_sex);
    m_birth = new QDateEdit(this);
    nameWidget(m_birth, QStringLiteral("de_DateOfBirth"), QStringLiteral("生日"));
    m_birth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birth->setMinimumDate(unknownBirth);
    // The lowest date shows as a blank space, so an unknown birth date looks empty.
    m_birth->setSpecialValueText(QStringLiteral(" "));
    m_birth->setCalendarPopup(true);
    place(QStringLiteral("生日:"), m_birth);
    m_referring = line(QStringLiteral("ed_ReferringPhysician"), QStringLiteral("申请医师"));
    place(QStringLiteral("申请医师:"), m_referring);
    m_performing = line(QStringLiteral("ed_PerformingPhysician"), QStringLiteral("执行医师"));
    place(QStringLiteral("执行医师:"), m_performing);
    m_modality = new QComboBox(this);
    nameWidget(m_modality, QStringLiteral("cb_Modality"), QStringLiteral("Modality"));
    // Editable, so a modality other than US can be typed.
    m_modality->setEditable(true);
    m_modality->addItem(QStringLiteral("US"));
    place(QStringLiteral("Modality:"), m_modality);
    m_room = new QComboBox(this);
    nameWidget(m_room, QStringLiteral("cb_ExamRoom"), QStringLiteral("诊室"));
    // Editable; its list comes from setRooms, and its text is the room filter for every query.
    m_room->setEditable(true);
    place(QStringLiteral("诊室:"), m_room);
    m_studyUid = line(QStringLiteral("ed_StudyUID"), QStringLiteral("StudyUID"));
    place(QStringLiteral("StudyUID:"), m_studyUid);
    m_aeTitle = line(QStringLiteral("ed_AE_Title"), QStringLiteral("AE_Title"));
    place(QStringLiteral("AE_Title:"), m_aeTitle);
    // Also the day filter of every call to the registration, through listedDay.
    m_registrationDate = new QDateEdit(this);
    nameWidget(m_registrationDate, QStringLiteral("de_RegDate"), QStringLiteral("登记日期"));
    m_registrationDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_registrationDate->setCalendarPopup(true);
    place(QStringLiteral("登记日期:"), m_registrationDate);

    auto buttons = new QHBoxLayout;
    m_reg = namedButton(this, QStringLiteral("btn_Reg"), QStringLiteral("登记"), buttons);
    m_modify = namedButton(this, QStringLiteral("btn_Modify"), QStringLiteral("修改"), buttons);
    m_delete = namedButton(this, QStringLiteral("btn_Delete"), QStringLiteral("删除"), buttons);
    QPushButton *query = namedButton(this, QStringLiteral("btn_Query"), QStringLiteral("查询"), buttons);
    buttons->addStretch();
    QPushButton *exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"), buttons);
    // No auto-default, so Enter in a box does not press one of these buttons.
    m_reg->setAutoDefault(false);
    m_modify->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    query->setAutoDefault(false);
    exit->setAutoDefault(false);
    connect(m_reg, &QPushButton::clicked, this, &TRegWorkListForm::RegClick);
    connect(m_modify, &QPushButton::clicked, this, &TRegWorkListForm::ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &TRegWorkListForm::DeleteClick);
    connect(query, &QPushButton::clicked, this, &TRegWorkListForm::QueryClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The 14 columns match the 14 cells that showRows builds for each entry.
    m_grid = new QTableWidget(0, 14, this);
    nameWidget(m_grid, QStringLiteral("DBGrid_WorkList"), QStringLiteral("WorkList"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("eid"), QStringLiteral("AccessionNumber"), QStringLiteral("PatientID"),
                                       QStringLiteral("中文姓名"), QStringLiteral("英文姓名"), QStringLiteral("性别"),
                                       QStringLiteral("生日"), QStringLiteral("申请医师"), QStringLiteral("执行医师"),
                                       QStringLiteral("Modality"), QStringLiteral("检查时间"), QStringLiteral("诊室"),
                                       QStringLiteral("StudyUID"), QStringLiteral("AE_Title")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });
    // Keyboard moves choose too; a row of -1 comes when the current cell is cleared and chooses
    // nothing.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0)
            choose(row);
    });

    auto layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(980, 560);
    // Sets Modify and Delete from the registration's chosen eid before the first query.
    refreshButtons();
}

TRegWorkListForm::~TRegWorkListForm() = default;

QLineEdit *TRegWorkListForm::line(const QString &name, const QString &caption)
{
    auto box = new QLineEdit(this);
    nameWidget(box, name, caption);
    return box;
}

void TRegWorkListForm::setInspectionFolder(const QString &folder)
{
    m_registration->setInspectionFolder(folder);
}

// Keeps the typed text across the refill, trims names and drops blanks: {" A ", "", "B"} gives
// items "A" and "B".
void TRegWorkListForm::setRooms(const QStringList &rooms)
{
    const QString current = m_room->currentText();
    m_room->clear();
    for (const QString &room : rooms) {
        if (!room.trimmed().isEmpty())
            m_room->addItem(room.trimmed());
    }
    m_room->setCurrentText(current);
}

void TRegWorkListForm::setEntry(const WorklistEntry &entry)
{
    m_accession->setText(entry.AccessionNumber);
    m_patientId->setText(entry.PatientID);
    m_surname->setText(entry.Surname);
    m_forename->setText(entry.Forename);
    const int sex = m_sex->findText(worklistSex(entry.Sex));
    m_sex->setCurrentIndex(sex < 0 ? 2 : sex);
    // A birth date that does not parse as yyyy-MM-dd, or is not after 1900-01-01, shows blank:
    // "1985-03-02" shows as is, "" shows empty.
    const QDate born = QDate::fromString(entry.DateOfBirth.trimmed(), QStringLiteral("yyyy-MM-dd"));
    m_birth->setDate(born.isValid() && born > unknownBirth ? born : unknownBirth);
    m_referring->setText(entry.ReferringPhysician);
    m_performing->setText(entry.PerformingPhysician);
    m_modality->setCurrentText(entry.Modality);
    m_room->setCurrentText(entry.ExamRoom);
    m_studyUid->setText(entry.StudyUID);
    m_aeTitle->setText(entry.AE_Title);
    // An entry without a valid exam time leaves the date box as it was.
    if (entry.ExamDateAndTime.isValid())
        m_registrationDate->setDate(entry.ExamDateAndTime.date());
}

WorklistEntry TRegWorkListForm::entryFromBoxes() const
{
    WorklistEntry entry;
    entry.AccessionNumber = m_accession->text().trimmed();
    entry.PatientID = m_patientId->text().trimmed();
    entry.Surname = m_surname->text().trimmed();
    entry.Forename = m_forename->text().trimmed();
    entry.Sex = worklistSex(m_sex->currentText());
    // A blank birth box leaves DateOfBirth at its default instead of writing 1900-01-01.
    if (m_birth->date() > unknownBirth)
        entry.DateOfBirth = m_birth->date().toString(QStringLiteral("yyyy-MM-dd"));
    entry.ReferringPhysician = m_referring->text().trimmed();
    entry.PerformingPhysician = m_performing->text().trimmed();
    entry.Modality = m_modality->currentText().trimmed();
    entry.ExamRoom = m_room->currentText().trimmed();
    entry.StudyUID = m_studyUid->text().trimmed();
    entry.AE_Title = m_aeTitle->text().trimmed();
    // The time comes from the clock, not from the date box, which only filters the list.
    entry.ExamDateAndTime = m_clock();
    return entry;
}

void TRegWorkListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queries on each showing, so a reopened dialog lists the current rows.
    QueryClick();
}

const QList<WorklistEntry> &TRegWorkListForm::rows() const
{
    return m_registration->rows();
}

qlonglong TRegWorkListForm::chosenEid() const
{
    return m_registration->chosenEid();
}

QDate TRegWorkListForm::listedDay() const
{
    return m_registrationDate->date();
}

QString TRegWorkListForm::listedRoom() const
{
    return m_room->currentText().trimmed();
}

void TRegWorkListForm::reportFailure(const Error &error, const QString &what)
{
    Messages::warning(what + QStringLiteral("\r\n") + error.userText(), title, this);
}

void TRegWorkListForm::RegClick()
{
    // The grid is redrawn even after a failure, so it shows the registration's rows as they now
    // stand.
    const Status registered = m_registration->registerEntry(entryFromBoxes(), listedDay(), listedRoom());
    if (!registered)
        reportFailure(registered.error(), QStringLiteral("登记失败"));
    showRows();
}

void TRegWorkListForm::ModifyClick()
{
    if (chosenEid() <= 0)
        return;
    // An error gives the failure box; false means the row was gone and nothing changed.
    const Result<bool> changed = m_registration->modifyChosen(entryFromBoxes(), listedDay(), listedRoom());
    if (!changed)
        reportFailure(changed.error(), QStringLiteral("修改失败"));
    else if (!changed.value())
        Messages::warning(QStringLiteral("该登记已被其它工作站删除,没有修改"), title, this);
    showRows();
}

void TRegWorkListForm::DeleteClick()
{
    if (chosenEid() <= 0)
        return;
    const WorklistEntry chosen = m_registration->chosen();
    // The question names the surname, or the forename when there is no surname.
    const QString name = chosen.Surname.isEmpty() ? chosen.Forename : chosen.Surname;
    if (!Messages::question(QStringLiteral("确定删除 %1 的登记吗?").arg(name), title, true, this))
        return;
    // A false result gets no message; the redraw shows the list as it now is.
    const Result<bool> removed = m_registration->removeChosen(listedDay(), listedRoom());
    if (!removed)
        reportFailure(removed.error(), QStringLiteral("删除失败"));
    showRows();
}

void TRegWorkListForm::QueryClick()
{
    const Status listed = m_registration->query(listedDay(), listedRoom());
    if (!listed)
        reportFailure(listed.error(), QStringLiteral("查询失败"));
    showRows();
}

void TRegWorkListForm::showRows()
{
    // Blocked so that clearing and resetting the current cell do not call choose.
    const QSignalBlocker quiet(m_grid);
    const QList<WorklistEntry> &listed = rows();
    m_grid->clearContents();
    m_grid->setRowCount(int(listed.size()));
    for (int row = 0; row < listed.size(); ++row) {
        const WorklistEntry &entry = listed.at(row);
        const QStringList cells{QString::number(entry.eid), entry.AccessionNumber, entry.PatientID, entry.Surname,
                                entry.Forename, entry.Sex, entry.DateOfBirth, entry.ReferringPhysician,
                                entry.PerformingPhysician, entry.Modality,
                                entry.ExamDateAndTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.ExamRoom,
                                entry.StudyUID, entry.AE_Title};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_grid->resizeColumnsToContents();
    // No row is marked after a redraw; Modify and Delete still follow whatever the registration
    // counts as chosen.
    m_grid->setCurrentCell(-1, -1);
    m_grid->clearSelection();
    refreshButtons();
}

void TRegWorkListForm::choose(int row)
{
    if (!m_registration->choose(row))
        return;
    // Saved because setEntry would put the entry's exam date into the box that filters the list.
    const QDate day = m_registrationDate->date();
    setEntry(m_registration->chosen());
    m_registrationDate->setDate(day); // the list stays the listed day
    refreshButtons();
}

void TRegWorkListForm::refreshButtons()
{
    // Enabled only for an eid above zero, so an unchosen or unsaved row cannot be modified or
    // deleted.
    m_modify->setEnabled(chosenEid() > 0);
    m_delete->setEnabled(chosenEid() > 0);
}

} // namespace sd
