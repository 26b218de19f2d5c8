/*
 * Builds the picture-control dialog from the VideoControls row table and keeps it in step with the
 * device. load queries every property, shows it in its row and remembers that state. Each slider,
 * check box or default button sends its row straight to the device, and reject writes the
 * remembered states back before closing. The m_loading flag keeps widget changes made by code, in
 * load and after a default reset, from being sent as user edits.
 */
#include "capture/VideoQualityDialog.h"

#include "capture/VideoControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace sd {

VideoQualityDialog::VideoQualityDialog(VideoControls *controls, QWidget *parent)
    : QDialog(parent)
    , m_controls(controls)
{
    setObjectName(QStringLiteral("TVideoQualityForm"));
    setWindowTitle(QStringLiteral("视频质量设置"));
    auto layout = new QVBoxLayout(this);
    auto grid = new QGridLayout;
    layout->addLayout(grid);
    int line = 0;
    for (const VideoControls::Row &row : VideoControls::rows()) {
        const int property = row.property;
        auto caption = new QLabel(row.caption, this);
        RowWidgets widgets;
        widgets.bar = new QSlider(Qt::Horizontal, this);
        widgets.bar->setObjectName(QStringLiteral("TrackBar%1").arg(property));
        widgets.bar->setAccessibleName(row.caption);
        widgets.bar->setProperty("Tag", property);
        widgets.bar->setMinimumWidth(220);
        widgets.bar->setTickPosition(QSlider::TicksBelow);
        widgets.automatic = new QCheckBox(QStringLiteral("自动"), this);
        widgets.automatic->setObjectName(QStringLiteral("CheckAuto%1").arg(property));
        widgets.automatic->setAccessibleName(row.caption + QStringLiteral(" 自动"));
        widgets.automatic->setProperty("Tag", property);
        widgets.byDefault = new QPushButton(QStringLiteral("默认"), this);
        widgets.byDefault->setObjectName(QStringLiteral("BtnDefault%1").arg(property));
        widgets.byDefault->setAccessibleName(row.caption + QStringLiteral(" 默认"));
        widgets.byDefault->setProperty("Tag", property);
        // Otherwise a focused "默认" button would become the dialog's default, and Enter would reset
        // that control instead of pressing "返回".
        widgets.byDefault->setAutoDefault(false);
        grid->addWidget(caption, line, 0);
        grid->addWidget(widgets.bar, line, 1);
        grid->addWidget(widgets.automatic, line, 2);
        grid->addWidget(widgets.byDefault, line, 3);
        ++line;
        // m_rows is a hash keyed by property, so load and reject visit the controls in hash order,
        // not row order.
        m_rows.insert(property, widgets);
        connect(widgets.bar, &QSlider::valueChanged, this, [this, property] { send(property, false); });
        connect(widgets.automatic, &QCheckBox::toggled, this, [this, property] { send(property, false); });
        connect(widgets.byDefault, &QPushButton::clicked, this, [this, property] { send(property, true); });
    }
    auto buttons = new QDialogButtonBox(this);
    auto back = buttons->addButton(QStringLiteral("返回"), QDialogButtonBox::AcceptRole);
    back->setObjectName(QStringLiteral("BtnReturn"));
    auto cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Connected to the override, not to QDialog::reject, so "取消" restores the device; Escape also
    // reaches the override through the virtual call.
    connect(buttons, &QDialogButtonBox::rejected, this, &VideoQualityDialog::reject);
    layout->addWidget(buttons);
    load();
}

void VideoQualityDialog::showState(const RowWidgets &row, const VideoControlState &state)
{
    if (state.supported) {
        row.automatic->setEnabled(state.autoSupported);
        // The check box shows automatic only when the device offers that mode; the bar and the
        // default button are usable only in manual mode.
        row.automatic->setChecked(state.autoSupported && state.automatic);
        const bool manual = !(state.autoSupported && state.automatic);
        row.bar->setEnabled(manual);
        row.byDefault->setEnabled(manual);
        row.bar->setRange(state.minimum, state.maximum);
        // A step of 0 from the device becomes 1, so the arrow keys move the bar and the ticks have
        // a spacing.
        row.bar->setSingleStep(qMax(1, state.step));
        row.bar->setTickInterval(qMax(1, state.step));
        row.bar->setValue(state.value);
    } else {
        row.automatic->setEnabled(false);
        row.automatic->setChecked(false);
        row.bar->setEnabled(false);
        row.byDefault->setEnabled(false);
        row.bar->setTickInterval(0);
        row.bar->setRange(0, 1);
        row.bar->setValue(1);
    }
}

void VideoQualityDialog::load()
{
    // setValue and setChecked in showState emit the signals connected to send; the flag makes send
    // ignore them during loading.
    m_loading = true;
    m_original.clear();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const VideoControlState state = m_controls ? m_controls->query(it.key()) : VideoControlState{};
        m_original.insert(it.key(), state);
        showState(it.value(), state);
    }
    m_loading = false;
}

void VideoQualityDialog::send(int property, bool resetToDefault)
{
    if (m_loading || !m_controls)
        return;
    const RowWidgets row = m_rows.value(property);
    const bool automatic = row.automatic->isChecked();
    m_controls->set(property, automatic, row.bar->value(), resetToDefault);
    // Ticking "自动" disables the manual widgets at once, and unticking enables them again.
    row.bar->setEnabled(!automatic);
    row.byDefault->setEnabled(!automatic);
    if (resetToDefault) {
        // Moving the bar to the default read back would emit valueChanged and send that value as a
        // manual setting; the flag suppresses this.
        m_loading = true;
        row.bar->setValue(m_controls->query(property).value);
        m_loading = false;
    }
}

void VideoQualityDialog::reject()
{
    if (m_controls) {
        for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
            if (it.value().supported)
                m_controls->set(it.key(), it.value().autoSupported && it.value().automatic, it.value().value, false);
        }
        // Re-reading makes the widgets match the restored device, so the dialog is correct if it
        // is shown again.
        load();
    }
    QDialog::reject();
}

} // namespace sd
