/*
 * Serves one still picture as a running capture source with no live video. initialise loads the
 * picture, falling back to a drawn one, and queues a single frameArrived. latestFrame returns the
 * picture as sequence 1 until stop clears it. Grabs and recordings always fail with
 * CaptureDemoPlaceholder.
 */
#include "capture/DemoCaptureSource.h"

#include <QFont>
#include <QMetaObject>
#include <QPainter>

namespace sd {

DemoCaptureSource::DemoCaptureSource(const QString &pictureFile, QObject *parent)
    : CaptureBackend(parent)
    , m_pictureFile(pictureFile)
{
}

DemoCaptureSource::~DemoCaptureSource()
{
    stop();
}

QImage DemoCaptureSource::generatedPicture()
{
    QImage image(768, 576, QImage::Format_RGB888);
    image.fill(QColor(24, 24, 32));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 110), 3));
    painter.drawEllipse(QPoint(384, 300), 220, 160);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(QColor(200, 200, 210));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("演示"));
    return image;
}

Status DemoCaptureSource::initialise()
{
    if (m_running)
        return {};
    // An unreadable file also gives a null image and so ends at the generated picture.
    m_picture = m_pictureFile.isEmpty() ? QImage() : QImage(m_pictureFile);
    if (m_picture.isNull())
        m_picture = generatedPicture();
    m_running = true;
    QMetaObject::invokeMethod(
        this, [this] { if (m_running) Q_EMIT frameArrived(1); }, Qt::QueuedConnection);
    return {};
}

CaptureFrame DemoCaptureSource::latestFrame() const
{
    if (!m_running)
        return {};
    // Sequence 1 keeps the frame non-null; the arrival time is left at 0.
    return CaptureFrame{m_picture, 1, 0};
}

void DemoCaptureSource::grab(int, GrabDone done)
{
    // The failure is delivered later through the event loop, never inside grab itself.
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done)] {
            done(makeError(ErrorCode::CaptureDemoPlaceholder,
                           QStringLiteral("demonstration mode has no live video")));
        },
        Qt::QueuedConnection);
}

void DemoCaptureSource::stop()
{
    m_running = false;
    m_picture = QImage();
}

Result<std::shared_ptr<VideoRecording>> DemoCaptureSource::startRecording(const QString &fileName,
                                                                          const RecordingOptions &options)
{
    Q_UNUSED(options);
    return makeError(ErrorCode::CaptureDemoPlaceholder, QStringLiteral("demonstration mode has no live video to record into ") + fileName);
}

} // namespace sd
