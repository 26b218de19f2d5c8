#pragma once

#include <QPointer>
#include <QWidget>

namespace sd {

class CaptureBackend;

// The live picture in the video panel: paints the back end's newest frame scaled to
// the widget (aspect kept, black bars). It only reads the latest frame when the back
// end says one arrived; painting never waits for the device. objectName "VideoGB"
// (the video control inside the panel "VT").
class VideoPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPreviewWidget(QWidget *parent = nullptr);

    // Observed, not owned; nullptr shows black.
    void setBackend(CaptureBackend *backend);
    quint64 framesShown() const { return m_framesShown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<CaptureBackend> m_backend;
    QImage m_frame;
    quint64 m_framesShown = 0;
};

} // namespace sd
