/*
 * Builds the patient-data panel: a scrollable form of line edits, combo boxes, two date editors
 * and two check boxes, each registered in m_fields under its column name. showRecord pushes a
 * PatientRecord into the widgets with m_showing raised, so programmatic changes don't count as
 * edits. values() reads the widgets back over a copy of the last shown record. User changes
 * surface as the edited signal plus narrower signals for name, department, reporting doctor and
 * positive flag. An event filter adds the Enter-key focus order, the age digit check and the
 * number-label double click.
 */
#include "records/TPatientForm.h"

#include "app/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// reportControls matches children against names built here, so a column's widget is only found
// there if it was named through this prefix.
QString objectNameFor(const QString &column)
{
    return QStringLiteral("patient_cs_") + column;
}

// Only line edits and combo boxes yield text; date editors and check boxes give an empty string,
// which is why values() and showRecord handle them directly.
QString textOf(const QWidget *widget)
{
    if (auto edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    return {};
}

void setTextOf(QWidget *widget, const QString &text)
{
    if (auto edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
    } else if (auto box = qobject_cast<QComboBox *>(widget)) {
        // Editable combos take any text as edit text. A fixed combo selects the matching item,
        // clears its selection for an empty value, and otherwise appends the value as a new item:
        // sex "未知" becomes a third item after 男 and 女 and is selected.
        const int index = box->findText(text);
        if (box->isEditable())
            box->setEditText(text);
        else if (index >= 0)
            box->setCurrentIndex(index);
        else if (text.isEmpty())
            box->setCurrentIndex(-1);
        else {
            box->addItem(text);
            box->setCurrentIndex(box->count() - 1);
        }
    }
}

void refill(QComboBox *box, const QStringList &items)
{
    // The current text is kept across the refill, and the blocker stops currentTextChanged, so a
    // new list neither marks the record edited nor emits reportingDoctorChosen. A fixed combo
    // whose text is not in the new list ends with no selection.
    const QString current = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setEditText(current);
    else
        box->setCurrentIndex(box->findText(current));
}

} // namespace

void TPatientForm::setQuickListOffered(bool offered)
{
    // The name button starts disabled and only this call enables it; clicking it emits
    // quickListRequested.
    m_nameButton->setEnabled(offered);
}

bool TPatientForm::isPlaceholderName(const QString &name)
{
    // A mouse press on the name field clears any of these names (see eventFilter).
    return name == QStringLiteral("未命名") || name == QStringLiteral("写") || name == QStringLiteral("采")
           || name == QStringLiteral("不改变采写状态");
}

TPatientForm::TPatientForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TPatientForm"));
    setAccessibleName(QStringLiteral("病人资料"));
    auto outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The form sits in a resizable scroll area because of its many rows; scrollToTop resets it.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("patient_scroll"));
    m_scroll->setWidgetResizable(true);
    m_body = new QWidget;
    auto form = new QFormLayout(m_body);
    m_scroll->setWidget(m_body);
    outer->addWidget(m_scroll);

    auto add = [form](const QString &caption, QWidget *widget) {
        auto label = new QLabel(caption);
        label->setBuddy(widget);
        form->addRow(label, widget);
        return label;
    };

    // The examination number is read-only until setNumberEditable; its label gets the event filter
    // that reports double clicks.
    auto csid = line(QStringLiteral("csid"), QStringLiteral("超 声 号:"));
    csid->setReadOnly(true);
    m_numberLabel = add(QStringLiteral("超 声 号:"), csid);
    m_numberLabel->setObjectName(QStringLiteral("patient_cs_csidLabel"));
    m_numberLabel->installEventFilter(this);
    auto nameButton = new QToolButton;
    nameButton->setObjectName(QStringLiteral("patient_cs_nameButton"));
    nameButton->setText(QStringLiteral("姓     名:"));
    nameButton->setAccessibleName(QStringLiteral("姓     名:"));
    nameButton->setAutoRaise(true);
    nameButton->setEnabled(false);
    connect(nameButton, &QToolButton::clicked, this, &TPatientForm::quickListRequested);
    m_nameButton = nameButton;
    // The name row uses a tool button instead of a QLabel, so labelOf("name") returns null.
    form->addRow(nameButton, line(QStringLiteral("name"), QStringLiteral("姓名")));
    add(QStringLiteral("性    别:"), combo(QStringLiteral("sex"), QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女")}, false));
    auto age = line(QStringLiteral("age"), QStringLiteral("年龄"));
    add(QStringLiteral("年    龄:"), age);
    add(QStringLiteral("年龄单位:"), combo(QStringLiteral("ageunit"), QStringLiteral("年龄单位"),
                                          {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天"), QStringLiteral("小时")}, false));
    add(QStringLiteral("病人来源:"), combo(QStringLiteral("patientsource"), QStringLiteral("病人来源"),
                                          {QStringLiteral("门诊"), QStringLiteral("住院"), QStringLiteral("体检"), QStringLiteral("其它")}, false));
    add(QStringLiteral("号码类别:"), combo(QStringLiteral("numberClass"), QStringLiteral("号码类别"),
                                          {QStringLiteral("门诊号"), QStringLiteral("住院号"), QStringLiteral("体检号"), QStringLiteral("就诊卡"),
                                           QStringLiteral("绿色通道")},
                                          false));
    add(QStringLiteral("门/住号:"), line(QStringLiteral("number"), QStringLiteral("门/住号")));
    add(QStringLiteral("病    区:"), line(QStringLiteral("BingQu"), QStringLiteral("病区")));
    add(QStringLiteral("床    号:"), line(QStringLiteral("bednum"), QStringLiteral("床号")));
    add(QStringLiteral("就诊卡号:"), line(QStringLiteral("JZCardNo"), QStringLiteral("就诊卡号")));
    add(QStringLiteral("送检科室:"), combo(QStringLiteral("songjianpart"), QStringLiteral("送检科室"), {}, true));
    add(QStringLiteral("申请医生:"), combo(QStringLiteral("shenqingdoc"), QStringLiteral("申请医生"), {}, true));
    add(QStringLiteral("检查医生:"), combo(QStringLiteral("jianchadoc"), QStringLiteral("检查医生"), {}, true));
    add(QStringLiteral("报告医生:"), combo(QStringLiteral("baogaodoc"), QStringLiteral("报告医生"), {}, true));
    add(QStringLiteral("会诊医生:"), combo(QStringLiteral("HuiZhenDoc"), QStringLiteral("会诊医生"), {}, true));
    add(QStringLiteral("审核医生:"), combo(QStringLiteral("shenhedoc"), QStringLiteral("审核医生"), {}, true));
    add(QStringLiteral("临床诊断:"), combo(QStringLiteral("linchuanzhenduan"), QStringLiteral("临床诊断"), {}, true));
    add(QStringLiteral("辅助诊断:"), combo(QStringLiteral("fuzhuzhenduan"), QStringLiteral("辅助诊断"), {}, true));
    // The date editors are registered by hand because line() and combo() create only text widgets,
    // and textOf gives them no text.
    m_date = new QDateTimeEdit;
    m_date->setObjectName(objectNameFor(QStringLiteral("baogaoriqi")));
    m_date->setAccessibleName(QStringLiteral("检查日期"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_date->setCalendarPopup(true);
    m_fields.insert(QStringLiteral("baogaoriqi"), m_date);
    add(QStringLiteral("检查日期:"), m_date);
    add(QStringLiteral("婚    否:"), combo(QStringLiteral("hunfou"), QStringLiteral("婚否"), {QStringLiteral("已婚"), QStringLiteral("未婚")}, true));
    add(QStringLiteral("孕    次:"), line(QStringLiteral("yunci"), QStringLiteral("孕次")));
    add(QStringLiteral("产    次:"), line(QStringLiteral("canci"), QStringLiteral("产次")));
    m_lastPeriod = new QDateEdit;
    m_lastPeriod->setObjectName(objectNameFor(QStringLiteral("yuejingmoqi")));
    m_lastPeriod->setAccessibleName(QStringLiteral("末次月经"));
    m_lastPeriod->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_lastPeriod->setCalendarPopup(true);
    // 1900-01-01 means "no date": at the minimum date the editor shows the blank special text, and
    // values() and showRecord map it to and from a null QDate.
    m_lastPeriod->setSpecialValueText(QStringLiteral(" "));
    m_lastPeriod->setMinimumDate(QDate(1900, 1, 1));
    m_fields.insert(QStringLiteral("yuejingmoqi"), m_lastPeriod);
    add(QStringLiteral("末次月经:"), m_lastPeriod);
    add(QStringLiteral("孕    周:"), line(QStringLiteral("yunqiz"), QStringLiteral("孕周")));
    add(QStringLiteral("孕    天:"), line(QStringLiteral("yunqit"), QStringLiteral("孕天")));
    add(QStringLiteral("电    话:"), line(QStringLiteral("telnum"), QStringLiteral("电话")));
    add(QStringLiteral("地    址:"), line(QStringLiteral("dizhi"), QStringLiteral("地址")));
    add(QStringLiteral("社保号:"), line(QStringLiteral("shebalhao"), QStringLiteral("社保号")));
    add(QStringLiteral("身份证:"), line(QStringLiteral("idCard"), QStringLiteral("身份证")));
    add(QStringLiteral("设备型号:"), combo(QStringLiteral("shebeixinghao"), QStringLiteral("设备型号"), {}, true));
    QComboBox *positiveFlag = combo(QStringLiteral("yinyangxing"), QStringLiteral("阴阳性"), {QStringLiteral("阴性"), QStringLiteral("阳性")}, false);
    connect(positiveFlag, &QComboBox::activated, this, &TPatientForm::positiveFlagActivated);
    add(QStringLiteral("阴 阳 性:"), positiveFlag);
    add(QStringLiteral("探头型号:"), combo(QStringLiteral("TanTouXingHao"), QStringLiteral("探头型号"), {}, true));
    add(QStringLiteral("探头频率:"), combo(QStringLiteral("TanTouRate"), QStringLiteral("探头频率"), {}, true));
    add(QStringLiteral("图像质量:"), combo(QStringLiteral("ImgQuality"), QStringLiteral("图像质量"), {}, true));
    add(QStringLiteral("体    型:"), combo(QStringLiteral("TiXing"), QStringLiteral("体型"),
                                          {QStringLiteral("较胖"), QStringLiteral("中等"), QStringLiteral("较瘦")}, false));
    add(QStringLiteral("病人ID:"), line(QStringLiteral("Ris_PatientId"), QStringLiteral("病人ID")));
    add(QStringLiteral("HIS病人号:"), line(QStringLiteral("PatientHISnum"), QStringLiteral("HIS病人号")));
    add(QStringLiteral("HIS项目:"), line(QStringLiteral("HisItemId"), QStringLiteral("HIS项目")));
    add(QStringLiteral("申请单号:"), line(QStringLiteral("hbsqdguid"), QStringLiteral("申请单号")));
    add(QStringLiteral("准生证号:"), line(QStringLiteral("ZhunShengZhengNo"), QStringLiteral("准生证号")));
    // "重复检查" has no column: clicking it only marks the record edited.
    m_repeatCheck = new QCheckBox(QStringLiteral("重复检查"));
    m_repeatCheck->setObjectName(QStringLiteral("CB_ChongFuJianCha"));
    form->addRow(QString(), m_repeatCheck);
    // clicked fires only on user clicks, so no m_showing check is needed here.
    connect(m_repeatCheck, &QCheckBox::clicked, this, [this] { Q_EMIT edited(); });
    m_followUp = new QCheckBox(QStringLiteral("随访"));
    m_followUp->setObjectName(objectNameFor(QStringLiteral("BSuiFang")));
    m_fields.insert(QStringLiteral("BSuiFang"), m_followUp);
    form->addRow(QString(), m_followUp);

    // Date editors and the check box also emit on programmatic changes, so these handlers test
    // m_showing; line edits use textEdited, which fires only for user typing.
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_showing)
            Q_EMIT edited();
    });
    connect(m_lastPeriod, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            Q_EMIT edited();
    });
    connect(m_followUp, &QCheckBox::toggled, this, [this] {
        if (!m_showing)
            Q_EMIT edited();
    });
    auto department = qobject_cast<QComboBox *>(field(QStringLiteral("songjianpart")));
    // activated fires only on a user choice, never from showRecord or setCurrentText.
    connect(department, &QComboBox::activated, this, [this, department] { Q_EMIT departmentChosen(department->currentText()); });
    auto reporting = qobject_cast<QComboBox *>(field(QStringLiteral("baogaodoc")));
    // The m_showing guard stops showing a record from reporting its doctor as a choice; list
    // refills are silenced by refill's signal blocker.
    connect(reporting, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_showing)
            Q_EMIT reportingDoctorChosen(text);
    });
    auto name = qobject_cast<QLineEdit *>(field(QStringLiteral("name")));
    // editingFinished fires on Enter or focus loss even without a change. The modified flag limits
    // nameEdited to real edits, and clearing it makes the signal fire once per change.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        if (name->isModified()) {
            name->setModified(false);
            Q_EMIT nameEdited(name->text());
        }
    });

    // Enter moves the focus along the order the desk works in.
    const QList<QPair<const char *, const char *>> order = {
        {"number", "sex"},        {"sex", "age"},           {"age", "ageunit"},         {"ageunit", "bednum"},
        {"name", "number"},       {"patientsource", "bednum"}, {"bednum", "songjianpart"}, {"BingQu", "songjianpart"},
        {"JZCardNo", "songjianpart"}, {"songjianpart", "shenqingdoc"}, {"shenqingdoc", "jianchadoc"},
        {"jianchadoc", "baogaodoc"}, {"baogaodoc", "HuiZhenDoc"}, {"HuiZhenDoc", "shenhedoc"},
        {"shenhedoc", "linchuanzhenduan"},
    };
    // Each pair maps a widget to the one Enter moves to, and several may share a target: bednum,
    // BingQu and JZCardNo all lead to songjianpart. Editable combos deliver keys to their inner
    // line edit, so the filter goes there too and eventFilter maps it back to the combo.
    for (const auto &[from, to] : order) {
        QWidget *source = field(QString::fromLatin1(from));
        m_enterOrder.insert(source, field(QString::fromLatin1(to)));
        source->installEventFilter(this);
        if (auto box = qobject_cast<QComboBox *>(source); box && box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
    age->installEventFilter(this);
    name->installEventFilter(this);
}

QLineEdit *TPatientForm::line(const QString &column, const QString &caption)
{
    // textEdited fires only for user typing, so setText in showRecord never marks the record
    // edited.
    auto edit = new QLineEdit;
    edit->setObjectName(objectNameFor(column));
    edit->setAccessibleName(caption);
    m_fields.insert(column, edit);
    connect(edit, &QLineEdit::textEdited, this, [this] { Q_EMIT edited(); });
    return edit;
}

QComboBox *TPatientForm::combo(const QString &column, const QString &caption, const QStringList &items, bool editable)
{
    auto box = new QComboBox;
    box->setObjectName(objectNameFor(column));
    box->setAccessibleName(caption);
    // NoInsert keeps typed text as edit text without growing the list; currentTextChanged also
    // fires on programmatic changes, hence the m_showing guard.
    box->setEditable(editable);
    box->addItems(items);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    m_fields.insert(column, box);
    connect(box, &QComboBox::currentTextChanged, this, [this] {
        if (!m_showing)
            Q_EMIT edited();
    });
    return box;
}

void TPatientForm::focusNext(QWidget *from)
{
    // A widget without an entry maps to null and nothing happens; a line-edit target gets its text
    // selected, so typing replaces it.
    if (QWidget *next = m_enterOrder.value(from)) {
        next->setFocus(Qt::TabFocusReason);
        if (auto edit = qobject_cast<QLineEdit *>(next))
            edit->selectAll();
    }
}

bool TPatientForm::eventFilter(QObject *watched, QEvent *event)
{
    auto widget = qobject_cast<QWidget *>(watched);
    // The double click on the number label is consumed after the signal.
    if (widget == m_numberLabel && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT numberLabelDoubleClicked();
        return true;
    }
    // A press on a placeholder name clears it and marks it modified, so the next editingFinished
    // emits nameEdited with the new text. The press itself is not consumed and still places the
    // cursor.
    if (widget == field(QStringLiteral("name")) && event->type() == QEvent::MouseButtonPress) {
        auto name = static_cast<QLineEdit *>(widget);
        if (isPlaceholderName(name->text())) {
            name->clear();
            name->setModified(true);
            Q_EMIT edited();
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto key = static_cast<QKeyEvent *>(event);
    if (widget == field(QStringLiteral("age"))) {
        const QString typed = key->text();
        // Keys with no text or a control character (Backspace, Tab, Enter, 0x7F Delete) pass.
        // Other text must be one digit 0-9, so typing "a" shows the warning and is swallowed,
        // while "5" reaches the edit.
        const bool control = typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F;
        if (!control && !(typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))) {
            Messages::warning(QStringLiteral("只能输入数字"), QStringLiteral("提示"), this);
            return true;
        }
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Inside an editable combo the key arrives at its line edit, which is not in the map, so
        // its parent combo is looked up instead.
        QWidget *source = widget;
        if (!m_enterOrder.contains(source) && widget && qobject_cast<QComboBox *>(widget->parentWidget()))
            source = widget->parentWidget();
        if (m_enterOrder.contains(source)) {
            focusNext(source);
            // The number field's Enter also asks the hospital system; that handler is
            // connected to the field by the HIS feature.
            return source != field(QStringLiteral("number"));
        }
    }
    return QWidget::eventFilter(watched, event);
}

PatientRecord TPatientForm::values() const
{
    // Any PatientRecord member not assigned below keeps its value from the last showRecord.
    PatientRecord form = m_kept;
    auto t = [this](const char *column) { return textOf(field(QString::fromLatin1(column))); };
    form.csid = t("csid");
    form.name = t("name");
    form.sex = t("sex");
    form.age = t("age");
    form.ageunit = t("ageunit");
    form.patientsource = t("patientsource");
    form.numberClass = t("numberClass");
    form.number = t("number");
    form.BingQu = t("BingQu");
    form.bednum = t("bednum");
    form.JZCardNo = t("JZCardNo");
    form.songjianpart = t("songjianpart");
    form.shenqingdoc = t("shenqingdoc");
    form.jianchadoc = t("jianchadoc");
    form.baogaodoc = t("baogaodoc");
    form.HuiZhenDoc = t("HuiZhenDoc");
    form.shenhedoc = t("shenhedoc");
    form.linchuanzhenduan = t("linchuanzhenduan");
    form.fuzhuzhenduan = t("fuzhuzhenduan");
    form.baogaoriqi = m_date->dateTime();
    form.hunfou = t("hunfou");
    form.yunci = t("yunci");
    form.canci = t("canci");
    // Reading the minimum date as a null QDate means a real 1900-01-01 also reads back as no date.
    form.yuejingmoqi = m_lastPeriod->date() == m_lastPeriod->minimumDate() ? QDate() : m_lastPeriod->date();
    form.yunqiz = t("yunqiz");
    form.yunqit = t("yunqit");
    form.telnum = t("telnum");
    form.dizhi = t("dizhi");
    form.shebalhao = t("shebalhao");
    form.idCard = t("idCard");
    form.shebeixinghao = t("shebeixinghao");
    form.yinyangxing = t("yinyangxing");
    form.TanTouXingHao = t("TanTouXingHao");
    form.TanTouRate = t("TanTouRate");
    form.ImgQuality = t("ImgQuality");
    form.TiXing = t("TiXing");
    form.Ris_PatientId = t("Ris_PatientId");
    form.PatientHISnum = t("PatientHISnum");
    form.HisItemId = t("HisItemId");
    form.hbsqdguid = t("hbsqdguid");
    form.ZhunShengZhengNo = t("ZhunShengZhengNo");
    form.BSuiFang = m_followUp->isChecked();
    return form;
}

void TPatientForm::showRecord(const PatientRecord &form)
{
    // m_showing stays raised for the whole fill, so guarded handlers ignore these programmatic
    // changes until it is lowered at the end.
    m_showing = true;
    m_kept = form;
    // Because the repeat box is cleared on every showRecord, any tick made before another record
    // is shown is lost.
    m_repeatCheck->setChecked(false); // not stored: each record shown starts unticked
    auto s = [this](const char *column, const QString &value) { setTextOf(field(QString::fromLatin1(column)), value); };
    s("csid", form.csid);
    s("name", form.name);
    s("sex", form.sex);
    s("age", form.age);
    s("ageunit", form.ageunit);
    s("patientsource", form.patientsource);
    s("numberClass", form.numberClass);
    s("number", form.number);
    s("BingQu", form.BingQu);
    s("bednum", form.bednum);
    s("JZCardNo", form.JZCardNo);
    s("songjianpart", form.songjianpart);
    s("shenqingdoc", form.shenqingdoc);
    s("jianchadoc", form.jianchadoc);
    s("baogaodoc", form.baogaodoc);
    s("HuiZhenDoc", form.HuiZhenDoc);
    s("shenhedoc", form.shenhedoc);
    s("linchuanzhenduan", form.linchuanzhenduan);
    s("fuzhuzhenduan", form.fuzhuzhenduan);
    // A record without a valid examination date shows the current date and time, and values() then
    // returns that time.
    m_date->setDateTime(form.baogaoriqi.isValid() ? form.baogaoriqi : QDateTime::currentDateTime());
    s("hunfou", form.hunfou);
    s("yunci", form.yunci);
    s("canci", form.canci);
    // A missing last-period date is shown as the minimum date, which the editor displays as the
    // blank special text.
    m_lastPeriod->setDate(form.yuejingmoqi.isValid() ? form.yuejingmoqi : m_lastPeriod->minimumDate());
    s("yunqiz", form.yunqiz);
    s("yunqit", form.yunqit);
    s("telnum", form.telnum);
    s("dizhi", form.dizhi);
    s("shebalhao", form.shebalhao);
    s("idCard", form.idCard);
    s("shebeixinghao", form.shebeixinghao);
    s("yinyangxing", form.yinyangxing);
    s("TanTouXingHao", form.TanTouXingHao);
    s("TanTouRate", form.TanTouRate);
    s("ImgQuality", form.ImgQuality);
    s("TiXing", form.TiXing);
    s("Ris_PatientId", form.Ris_PatientId);
    s("PatientHISnum", form.PatientHISnum);
    s("HisItemId", form.HisItemId);
    s("hbsqdguid", form.hbsqdguid);
    s("ZhunShengZhengNo", form.ZhunShengZhengNo);
    m_followUp->setChecked(form.BSuiFang);
    // The name starts unmodified, so leaving the field after showing a record emits nameEdited
    // only once the user has changed it.
    if (auto name = qobject_cast<QLineEdit *>(field(QStringLiteral("name"))))
        name->setModified(false);
    m_showing = false;
}

// Each refill keeps the combo's current text, so a value already shown survives a new list.
void TPatientForm::setDepartments(const QStringList &items) { refill(qobject_cast<QComboBox *>(field(QStringLiteral("songjianpart"))), items); }
void TPatientForm::setRequestingDoctors(const QStringList &items) { refill(qobject_cast<QComboBox *>(field(QStringLiteral("shenqingdoc"))), items); }
void TPatientForm::setClinicalDiagnoses(const QStringList &items) { refill(qobject_cast<QComboBox *>(field(QStringLiteral("linchuanzhenduan"))), items); }
void TPatientForm::setAuxiliaryDiagnoses(const QStringList &items) { refill(qobject_cast<QComboBox *>(field(QStringLiteral("fuzhuzhenduan"))), items); }
void TPatientForm::setDeviceModels(const QStringList &items) { refill(qobject_cast<QComboBox *>(field(QStringLiteral("shebeixinghao"))), items); }

void TPatientForm::setUserNames(const QStringList &items)
{
    // The four doctor combos share the user list; the requesting doctor gets its own list through
    // setRequestingDoctors.
    for (const char *column : {"jianchadoc", "baogaodoc", "shenhedoc", "HuiZhenDoc"})
        refill(qobject_cast<QComboBox *>(field(QString::fromLatin1(column))), items);
}

void TPatientForm::setExaminingDoctor(const QString &name)
{
    // On this editable combo any name becomes the edit text, even one not in the list, and outside
    // showRecord the change marks the record edited.
    if (auto box = qobject_cast<QComboBox *>(field(QStringLiteral("jianchadoc"))))
        box->setCurrentText(name);
}

void TPatientForm::setNumberClassEnabled(bool enabled)
{
    field(QStringLiteral("numberClass"))->setEnabled(enabled);
}

void TPatientForm::setNumberEditable(bool editable)
{
    // The number edit starts read-only; this toggles it, and isNumberEditable reads the same flag
    // back.
    if (auto edit = qobject_cast<QLineEdit *>(field(QStringLiteral("csid"))))
        edit->setReadOnly(!editable);
}

bool TPatientForm::isNumberEditable() const
{
    auto edit = qobject_cast<const QLineEdit *>(field(QStringLiteral("csid")));
    return edit && !edit->isReadOnly();
}

void TPatientForm::scrollToTop()
{
    m_scroll->verticalScrollBar()->setValue(0);
}

QList<QWidget *> TPatientForm::reportControls() const
{
    // Columns listed here that have no widget on this form match no child and add nothing.
    // Registered columns that are not listed, such as csid and numberClass, are left out.
    static const char *const columns[] = {
        "name", "sex", "age", "ageunit", "patientsource", "songjianpart", "bednum", "number",
        "shenqingdoc", "jianchadoc", "shenhedoc", "partnum", "money", "baogaoriqi", "hunfou", "yunci", "canci",
        "yuejingmoqi", "yunqiz", "yunqit", "telnum", "dizhi", "shebalhao", "linchuanzhenduan", "fuzhuzhenduan",
        "shebeixinghao", "jianchapart", "yinyangxing", "HuiZhenDoc", "BSuiFang", "PatientHISnum",
        "Ris_PatientId", "HisItemId", "TiXing", "ImgQuality", "ZhunShengZhengNo", "idCard", "JZCardNo",
        "BingQu", "baogaodoc", "TanTouXingHao", "TanTouRate", "hbsqdguid"};
    QSet<QString> names;
    for (const char *column : columns)
        names.insert(objectNameFor(QLatin1String(column)));
    QList<QWidget *> controls;
    // The result follows findChildren order, not the order of this list.
    for (QWidget *child : findChildren<QWidget *>())
        if (names.contains(child->objectName()))
            controls.append(child);
    // The repeat check box has no patient_cs_ name, so it is appended by hand at the end.
    controls.append(m_repeatCheck);
    return controls;
}

QLabel *TPatientForm::labelOf(const QString &column) const
{
    auto *layout = qobject_cast<QFormLayout *>(m_body->layout());
    QWidget *control = field(column);
    // Null when the column has no widget or its label is not a QLabel, as for the name row's tool
    // button.
    return layout && control ? qobject_cast<QLabel *>(layout->labelForField(control)) : nullptr;
}

void TPatientForm::setPositiveFlag(const QString &value)
{
    // setCurrentText on this fixed combo selects only an existing item and does not emit
    // activated, so positiveFlagActivated sees only user choices. Outside showRecord,
    // currentTextChanged still marks the record edited.
    if (auto *flag = qobject_cast<QComboBox *>(field(QStringLiteral("yinyangxing"))))
        flag->setCurrentText(value);
}

} // namespace sd
