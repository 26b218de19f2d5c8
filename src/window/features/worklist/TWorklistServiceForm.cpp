/*
 * Builds, fills and saves the dialog for the worklist service's settings. The constructor lays out
 * the boxes and buttons, then calls load. load fills the local AE, port and link file from the
 * settings file in the station folder, and the scanner AE and start-at-login switch from the
 * station's settings store. SaveClick checks the port and then the AE title. Only then does it
 * write the settings file, then the two store values, then save the store. The dialog closes with
 * accept only when SaveClick returns true, so a refused or failed save keeps it open with the
 * typed values.
 */
#include "window/features/worklist/TWorklistServiceForm.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/WidgetNames.h"
#include "app/WorklistServiceSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sd {

namespace {

// Used as the window title, the accessible name and the caption of every warning, so each message
// names this dialog.
const QString title = QStringLiteral("WorkList(SCP)登记模块配置");

} // namespace

TWorklistServiceForm::TWorklistServiceForm(Station &station, QWidget *parent)
    : QDialog(parent)
    , m_station(station)
{
    setObjectName(QStringLiteral("TWorklistServiceForm"));
    setWindowTitle(title);
    setAccessibleName(title);
    auto form = new QFormLayout;
    m_startAtLogin = new QCheckBox(QStringLiteral("启动时启动WorkList模块"), this);
    nameWidget(m_startAtLogin, QStringLiteral("cb_StartWorkListMode"), QStringLiteral("启动时启动WorkList模块"));
    form->addRow(m_startAtLogin);
    m_localAe = new QLineEdit(this);
    nameWidget(m_localAe, QStringLiteral("ed_LocalAE"), QStringLiteral("本地AE"));
    m_localAe->setMaxLength(16);
    form->addRow(QStringLiteral("本地AE:"), m_localAe);
    m_port = new QSpinBox(this);
    nameWidget(m_port, QStringLiteral("se_Port"), QStringLiteral("端口"));
    // The box accepts 1..65535 rather than 1024..65535, so a stored low port such as 80 is shown
    // unchanged and SaveClick refuses it with its reason, instead of the box quietly raising it.
    m_port->setRange(1, 65535);
    form->addRow(QStringLiteral("端口:"), m_port);
    auto portHint = new QLabel(QStringLiteral("1024..65535, 默认 %1").arg(WorklistServiceSettings::defaultPort), this);
    form->addRow(QString(), portHint);
    m_udlPath = new QLineEdit(this);
    nameWidget(m_udlPath, QStringLiteral("ed_UDL_Path"), QStringLiteral("数据库链接文件"));
    form->addRow(QStringLiteral("数据库链接文件:"), m_udlPath);
    m_deviceAe = new QLineEdit(this);
    nameWidget(m_deviceAe, QStringLiteral("ed_WorkListScuAE"), QStringLiteral("设备AE"));
    form->addRow(QStringLiteral("设备AE:"), m_deviceAe);

    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *save = namedButton(this, QStringLiteral("btn_SaveWorkList"), QStringLiteral("保存"), buttons);
    QPushButton *close = namedButton(this, QStringLiteral("btn_Close"), QStringLiteral("关闭"), buttons);
    // Only a true result closes the dialog; after a false one the user can correct the value the
    // warning named.
    connect(save, &QPushButton::clicked, this, [this] {
        if (SaveClick())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    load();
}

void TWorklistServiceForm::load()
{
    const Result<WorklistServiceSettings> read = WorklistServiceSettings::load(m_station.folder());
    // When the file cannot be read, the defaults are shown after the warning, so the dialog stays
    // usable and a save writes a complete settings file.
    const WorklistServiceSettings settings = read ? read.value() : WorklistServiceSettings();
    if (!read)
        Messages::warning(QStringLiteral("读取失败: ") + read.error().userText(), title, this);
    m_localAe->setText(settings.localAe);
    m_port->setValue(settings.port);
    m_udlPath->setText(settings.udlPath);
    // These two values live in the station's settings store, not in the service's settings file,
    // which is why they are read and written apart from WorklistServiceSettings.
    m_deviceAe->setText(m_station.settings().read(requestFormKeys().workListScuAe));
    m_startAtLogin->setChecked(m_station.settings().read(requestFormKeys().startWorkListMode));
}

bool TWorklistServiceForm::SaveClick()
{
    WorklistServiceSettings settings;
    settings.localAe = m_localAe->text().trimmed();
    settings.port = m_port->value();
    settings.udlPath = m_udlPath->text().trimmed();
    // The checks run in order (port, AE title, file, store), and each refusal returns before the
    // next step. Port 104 therefore writes nothing. A store failure after settings.save has
    // succeeded leaves the file with the new values while the store keeps its old ones.
    if (settings.port < WorklistServiceSettings::firstUnprivilegedPort) {
        Messages::warning(QStringLiteral("端口 %1 低于 1024, 工作列表服务不能监听; 请用 1024..65535 的端口 (默认 %2)")
                              .arg(settings.port)
                              .arg(WorklistServiceSettings::defaultPort),
                          title, this);
        return false;
    }
    if (const QString problem = WorklistServiceSettings::aeTitleProblem(settings.localAe); !problem.isEmpty()) {
        Messages::warning(QStringLiteral("本地AE不正确: ") + problem, title, this);
        return false;
    }
    if (const Status saved = settings.save(m_station.folder()); !saved) {
        Messages::warning(QStringLiteral("保存失败: ") + saved.error().userText(), title, this);
        return false;
    }
    TSystemParams &stored = m_station.settings();
    // Each later step runs only while written is still ok, so the first failing step's error is
    // the one shown, and the store is saved only after both values were written.
    Status written = stored.write(requestFormKeys().workListScuAe, m_deviceAe->text().trimmed());
    if (written)
        written = stored.write(requestFormKeys().startWorkListMode, m_startAtLogin->isChecked());
    if (written)
        written = stored.Save();
    if (!written) {
        Messages::warning(QStringLiteral("保存失败: ") + written.error().userText(), title, this);
        return false;
    }
    return true;
}

} // namespace sd
