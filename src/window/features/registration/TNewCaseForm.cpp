/*
 * Builds "新病例": a read-only number taken from the controller, then name, sex, age with unit, and
 * four mode radio buttons whose ids are the Mode values. "确定" passes the mode and input to
 * NewCaseController::accept and closes only on success. AgeValidator keeps the age blank or all
 * digits up to 150. reset() reads number(), so it must follow the controller's prepare().
 */
#include "window/features/registration/TNewCaseForm.h"

#include "app/WidgetNames.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace sd {

namespace {

// An age of at most 150, or nothing: digits beyond it cannot be typed.
class AgeValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // "150" passes and "151" fails. "-1", " 5" and "1.5" fail because not every character is a
    // digit, and a digit run too long for an int makes toInt fail. Invalid makes the edit refuse
    // the keystroke.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Acceptable;
        bool number = false;
        const int value = input.toInt(&number);
        for (QChar c : input)
            number = number && c.isDigit();
        return number && value <= 150 ? Acceptable : Invalid;
    }
};

} // namespace

TNewCaseForm::TNewCaseForm(NewCaseController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("TNewCaseForm"));
    setWindowTitle(QStringLiteral("新病例"));
    setAccessibleName(QStringLiteral("新病例"));
    setModal(true);
    auto layout = new QVBoxLayout(this);
    auto header = new QLabel(QStringLiteral("      创建新病例-输入病人资料"));
    header->setObjectName(QStringLiteral("NewCaseHeader"));
    QFont font = header->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    header->setFont(font);
    layout->addWidget(header);

    auto fields = new QFormLayout;
    m_number = new QLineEdit;
    nameWidget(m_number, QStringLiteral("NewCase_csid"), QStringLiteral("超 声 号:"));
    // The number is never typed; reset() copies it from the controller.
    m_number->setReadOnly(true);
    fields->addRow(QStringLiteral("超 声 号:"), m_number);
    m_name = new QLineEdit;
    nameWidget(m_name, QStringLiteral("NewCase_name"), QStringLiteral("姓     名:"));
    fields->addRow(QStringLiteral("姓     名:"), m_name);
    m_sex = new QComboBox;
    nameWidget(m_sex, QStringLiteral("NewCase_sex"), QStringLiteral("性      别:"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    fields->addRow(QStringLiteral("性      别:"), m_sex);
    auto ageRow = new QHBoxLayout;
    m_age = new QLineEdit;
    nameWidget(m_age, QStringLiteral("NewCase_age"), QStringLiteral("年     龄: "));
    // Up to 150; blank is allowed.
    m_age->setValidator(new AgeValidator(m_age));
    m_ageUnit = new QComboBox;
    nameWidget(m_ageUnit, QStringLiteral("NewCase_ageunit"), QStringLiteral("年龄单位"));
    m_ageUnit->addItems({QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天"), QStringLiteral("小时")});
    ageRow->addWidget(m_age);
    ageRow->addWidget(m_ageUnit);
    fields->addRow(QStringLiteral("年     龄: "), ageRow);
    layout->addLayout(fields);

    auto group = new QGroupBox(QStringLiteral("类型"));
    group->setObjectName(QStringLiteral("NewCase_Type"));
    auto groupLayout = new QVBoxLayout(group);
    // Each button's id is int(mode), and one button is checked before the window first shows, so
    // mode() can cast checkedId() back to a Mode.
    m_modes = new QButtonGroup(this);
    const QList<QPair<NewCaseController::Mode, QString>> modes = {
        {NewCaseController::Mode::WriteAndCapture, QStringLiteral("写报告+采集图像")},
        {NewCaseController::Mode::WriteOnly, QStringLiteral("仅写报告")},
        {NewCaseController::Mode::CaptureOnly, QStringLiteral("仅采集图像")},
        {NewCaseController::Mode::RecordOnly, QStringLiteral("仅增加记录不采集、不写报告")},
    };
    for (const auto &[mode, caption] : modes) {
        auto button = new QRadioButton(caption);
        // %1 is the mode's integer value, so each radio button gets its own object name.
        nameWidget(button, QStringLiteral("NewCase_Type%1").arg(int(mode)), caption);
        m_modes->addButton(button, int(mode));
        groupLayout->addWidget(button);
    }
    m_modes->button(int(NewCaseController::Mode::WriteAndCapture))->setChecked(true);
    layout->addWidget(group);

    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    auto ok = new QPushButton(QStringLiteral("确定"));
    nameWidget(ok, QStringLiteral("NewCase_OK"), QStringLiteral("确定"));
    ok->setDefault(true);
    auto cancel = new QPushButton(QStringLiteral("确消"));
    nameWidget(cancel, QStringLiteral("NewCase_Cancel"), QStringLiteral("确消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TNewCaseForm::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewCaseForm::reset()
{
    m_number->setText(m_controller.number());
    m_name->clear();
    // Age starts as "0", which the validator accepts, and sex as "女" even though "男" is listed
    // first.
    m_age->setText(QStringLiteral("0"));
    m_ageUnit->setCurrentText(QStringLiteral("岁"));
    m_sex->setCurrentText(QStringLiteral("女"));
    // The name edit gets the focus, since the number field is read-only.
    m_name->setFocus();
}

NewCaseController::Mode TNewCaseForm::mode() const
{
    return NewCaseController::Mode(m_modes->checkedId());
}

void TNewCaseForm::setMode(NewCaseController::Mode mode)
{
    m_modes->button(int(mode))->setChecked(true);
}

NewCaseController::Input TNewCaseForm::input() const
{
    return {m_name->text(), m_sex->currentText(), m_age->text(), m_ageUnit->currentText()};
}

void TNewCaseForm::OKClick()
{
    // When the controller refuses, the dialog stays open with the typed values and the chosen mode
    // kept.
    if (m_controller.accept(mode(), input()))
        accept();
}

} // namespace sd
