#include "capture/VideoPreviewWidget.h"

#include "capture/CaptureBackend.h"

#include <QPainter>

namespace sd {

VideoPreviewWidget::VideoPreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoGB"));
    setAccessibleName(QStringLiteral("视频"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPreviewWidget::setBackend(CaptureBackend *backend)
{
    if (m_backend)
        disconnect(m_backend, nullptr, this, nullptr);
    m_backend = backend;
    m_frame = QImage();
    if (backend) {
        connect(backend, &CaptureBackend::frameArrived, this, [this] {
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
    const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    // Smooth scaling of a full-HD frame on every frame costs more than the rest of the
    // preview together; the panel shows the picture near its own size anyway.
    painter.drawImage(target, m_frame);
}

} // namespace sd
