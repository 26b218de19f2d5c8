/*
 * Paints the capture back end's latest frame on black, scaled with its aspect kept and centred,
 * under two overlay labels: a test-signal mark and a status line. setBackend connects to
 * frameArrived, whose handler copies the frame and schedules a repaint; paintEvent only draws that
 * stored copy.
 */
#include "capture/VideoPreviewWidget.h"

#include "capture/CaptureBackend.h"

#include <QLabel>
#include <QPainter>

namespace sd {

VideoPreviewWidget::VideoPreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoGB"));
    setAccessibleName(QStringLiteral("视频"));
    // paintEvent fills the whole rectangle black itself, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_testMark = new QLabel(QStringLiteral("测试信号"), this);
    m_testMark->setObjectName(QStringLiteral("LblTestSignal"));
    m_testMark->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(200, 0, 0, 200); padding: 2px 6px; font-weight: bold; }"));
    m_testMark->adjustSize();
    m_testMark->move(6, 6);
    m_testMark->hide();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblVideoStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: yellow; background: rgba(0, 0, 0, 160); padding: 6px; }"));
    m_status->hide();
}

void VideoPreviewWidget::setTestSignal(bool on)
{
    m_testMark->setVisible(on);
    // raise keeps the mark above the status label, which was created later and would otherwise
    // stack on top.
    m_testMark->raise();
}

bool VideoPreviewWidget::showsTestSignal() const
{
    // isHidden is used rather than isVisible, so the answer also holds before the widget itself is
    // shown.
    return !m_testMark->isHidden();
}

void VideoPreviewWidget::setStatusText(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text);
    m_status->setVisible(!text.isEmpty());
    // A 40-pixel band across the full width, centred vertically: in a 480-high widget it spans y
    // 220 to 260. resizeEvent repeats this placement.
    m_status->setGeometry(0, height() / 2 - 20, width(), 40);
    m_status->raise();
}

QString VideoPreviewWidget::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

void VideoPreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_status->setGeometry(0, height() / 2 - 20, width(), 40);
}

void VideoPreviewWidget::setBackend(CaptureBackend *backend)
{
    // Drops every connection from the old back end so its frames no longer reach this widget; the
    // stored frame is cleared too, so nothing stale is shown.
    if (m_backend)
        disconnect(m_backend, nullptr, this, nullptr);
    m_backend = backend;
    m_frame = QImage();
    if (backend) {
        connect(backend, &CaptureBackend::frameArrived, this, [this] {
            // The QPointer becomes null once the back end is destroyed, so a queued signal that
            // arrives late does nothing.
            if (!m_backend)
                return;
            m_frame = m_backend->latestFrame().image;
            ++m_framesShown;
            update();
        });
    }
    update();
}

void VideoPreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Example: a 1920x1080 frame in an 800x600 widget scales to 800x450 and is drawn at y 75,
    // leaving black bars of 75 above and below.
    const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    // Smooth scaling of a full-HD frame on every frame costs more than the rest of the
    // preview together; the panel shows the picture near its own size anyway.
    painter.drawImage(target, m_frame);
}

} // namespace sd
