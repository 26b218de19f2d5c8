/*
 * Ties a HisLookup to the patient form and the menu. The constructor makes the HisLookup with a
 * callback that gives the open record's id, or 0 when none is open. It routes answers to fill and
 * failures to a warning box, and filters keys in the form's "number" field. It also clears that
 * field's read-only state on record change and declares two commands in an "HIS接口" submenu. The
 * look-ups read the form through RecordLifecycle and ask HisLookup. fill writes the answer back,
 * locks the number fields as the settings say, emits hisFilled and saves.
 */
#include "window/features/his/HisLookupWiring.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/HisLookup.h"
#include "integration/HisProvider.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/Tmainform.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace sd {

namespace {

const QString &title()
{
    static const QString text = QStringLiteral("HIS接口");
    return text;
}

} // namespace

HisLookupWiring::HisLookupWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                                 RecordLifecycle *lifecycle, TPatientForm *form, HisProvider &provider,
                                 Settings settings, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_dm(dm)
    , m_window(window)
    , m_examination(examination)
    , m_lifecycle(lifecycle)
    , m_form(form)
    , m_provider(provider)
    , m_settings(settings)
{
    CurrentExamination *shown = &examination;
    // The id is read at each call, so an answer can be matched against the record open at that
    // moment.
    m_lookup = new HisLookup(provider, station.folder(), [shown] { return shown->isOpen() ? shown->id() : 0; },
                             &station.log(), this);
    connect(m_lookup, &HisLookup::answered, this, [this](qlonglong, const HisPatientData &data) { fill(data); });
    connect(m_lookup, &HisLookup::failed, this, [this](const Error &error) {
        // The warning shows the user text and the detail joined by CRLF.
        Messages::warning(error.userText() + QStringLiteral("\r\n") + error.detail, title(), &m_window);
    });

    if (m_form) {
        if (QWidget *number = m_form->field(QStringLiteral("number")))
            number->installEventFilter(this);
        // The leading "|" is dropped by mid(1), so the tooltip starts at the first Chinese
        // character.
        const QString hint = QStringLiteral("|按回车（Enter）键，查询HIS数据库中病人信息！\r\n按Ctrl+Enter键，读医保卡后，从HIS中取病人信息！");
        if (QWidget *number = m_form->field(QStringLiteral("number")))
            number->setToolTip(hint.mid(1));
    }
    // A record that was locked by a fill starts open again.
    connect(&examination, &CurrentExamination::recordChanged, this, [this] {
        // Only with lockHisPort does fill make the box read-only, so only then is there anything
        // to undo.
        if (!m_settings.lockHisPort || !m_form)
            return;
        if (auto number = qobject_cast<QLineEdit *>(m_form->field(QStringLiteral("number"))))
            number->setReadOnly(false);
    });

    CommandRegistry &commands = window.commands();
    // Both commands are enabled only while a record is open.
    const EnableRule shownRecord = [shown](const CommandState &) { return shown->isOpen(); };
    QMenu *menu = window.menus()->operationMenu->addMenu(QStringLiteral("HIS接口"));
    menu->setObjectName(QStringLiteral("HisMenu"));
    menu->addAction(commands.declare(QStringLiteral("SB_SelectHis"), QStringLiteral("查询"), shownRecord, this));
    commands.onTriggered(QStringLiteral("SB_SelectHis"), this, [this] { lookUpByCard(); });
    menu->addAction(commands.declare(QStringLiteral("N_TestHisFile"), QStringLiteral("测试HIS消息接口文件"), shownRecord, this));
    commands.onTriggered(QStringLiteral("N_TestHisFile"), this, [this] { fillFromFile(); });
}

HisLookupWiring::~HisLookupWiring() = default;

void HisLookupWiring::report(const QString &text)
{
    Messages::warning(text, title(), &m_window);
}

void HisLookupWiring::initialise()
{
    // A failed HisInit is logged, not shown, and the department and doctor are still sent.
    const Status initialised = m_provider.HisInit(m_station.filePath(QStringLiteral("config.xml")));
    if (!initialised)
        m_station.log().add(title(), QStringLiteral("HisInit: ") + initialised.error().logText()
                                         + QStringLiteral(" (sent again when the bridge joins)"));
    sendDepartmentAndDoctor();
}

void HisLookupWiring::sendDepartmentAndDoctor()
{
    const TLoginQX &user = m_station.user();
    // The department code comes from the dictionary, its name is fixed text, and the doctor is the
    // logged-in user.
    const Status sent = m_provider.Zhis_setDeptAndDoctor(m_dm.dictionary().departmentCode, QStringLiteral("超声科"),
                                                         user.number, user.name);
    if (!sent)
        m_station.log().add(title(), QStringLiteral("Zhis_setDeptAndDoctor: ") + sent.error().logText());
}

void HisLookupWiring::lookUpTyped()
{
    // No record or no lifecycle is only logged; the user sees nothing.
    if (!m_examination.isOpen() || !m_lifecycle) {
        m_station.log().add(title(), QStringLiteral("no record shown: no look-up"));
        return;
    }
    const PatientRecord form = m_lifecycle->readForm();
    // The number is trimmed before it is asked for, together with the form's number kind.
    const Status asked = m_lookup->lookUp(m_examination.id(), form.numberClass, form.number.trimmed());
    if (!asked) {
        m_station.log().error(title(), asked.error().logText());
        report(QStringLiteral("HIS接口程序没有连接,不能从HIS中查询病人信息!\r\n") + asked.error().detail);
    }
}

void HisLookupWiring::lookUpByCard()
{
    // Unlike lookUpTyped, this returns without a log line.
    if (!m_examination.isOpen() || !m_lifecycle)
        return;
    const PatientRecord form = m_lifecycle->readForm();
    QPointer<TPatientForm> patientForm = m_form;
    // The card's number goes into the number box only while the form lives and that field is a
    // QLineEdit.
    const Status asked = m_lookup->lookUpByCard(m_examination.id(), form.numberClass, [patientForm](const QString &number) {
        if (!patientForm)
            return;
        if (auto box = qobject_cast<QLineEdit *>(patientForm->field(QStringLiteral("number"))))
            box->setText(number);
    });
    if (!asked) {
        m_station.log().error(title(), asked.error().logText());
        report(QStringLiteral("HIS接口程序没有连接,不能读医保卡!\r\n") + asked.error().detail);
    }
}

void HisLookupWiring::fillFromFile()
{
    if (!m_examination.isOpen())
        return;
    // A file that cannot be read is both logged and shown, and no fill follows.
    const Result<HisPatientData> data = m_lookup->readFile();
    if (!data) {
        m_station.log().error(title(), data.error().logText());
        report(data.error().userText() + QStringLiteral("\r\n") + data.error().detail);
        return;
    }
    fill(data.value());
}

void HisLookupWiring::fill(const HisPatientData &data)
{
    // An answer arriving with no open record, or after the lifecycle or form is gone, is dropped
    // without a message.
    if (!m_lifecycle || !m_form || !m_examination.isOpen())
        return;
    // The lifecycle's clock is used when it is set; otherwise the current time.
    const QDateTime now = m_lifecycle->context().clock ? m_lifecycle->context().clock() : QDateTime::currentDateTime();
    PatientRecord form = m_lifecycle->readForm();
    HisPatientFile::apply(data, now, form);
    if (m_settings.easyHisPort)
        form.partnum = form.jianchapart.isEmpty() ? 0 : int(form.jianchapart.split(QLatin1Char('|')).size());
    m_form->showRecord(form);
    m_examination.MarkEdited();
    m_station.log().add(title(), QStringLiteral("HIS病人: %1 %2").arg(form.name, form.number));

    // The number kind and the number stay as the HIS gave them when the site locks them.
    m_form->setNumberClassEnabled(!m_settings.lockHisPort);
    if (auto number = qobject_cast<QLineEdit *>(m_form->field(QStringLiteral("number"))))
        number->setReadOnly(m_settings.lockHisPort);

    Q_EMIT hisFilled(data);
    // The save reports its own refusals.
    if (const Status saved = m_lifecycle->SaveRecord(RecordLifecycle::SaveMode::Interactive); !saved)
        m_station.log().warning(title(), QStringLiteral("保存失败: ") + saved.error().logText());
}

bool HisLookupWiring::eventFilter(QObject *watched, QEvent *event)
{
    // The field is looked up again at each key press. Return and keypad Enter both count, and Ctrl
    // chooses the card look-up.
    if (event->type() == QEvent::KeyPress && m_form && watched == m_form->field(QStringLiteral("number"))) {
        auto key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ControlModifier))
                lookUpByCard();
            else
                lookUpTyped();
        }
    }
    // The form moves the focus on as well.
    return QObject::eventFilter(watched, event);
}

} // namespace sd
