#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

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

    // The mark "测试信号" in the top left corner (objectName "LblTestSignal"), shown
    // while a test or file source feeds captures.
    void setTestSignal(bool on);
    bool showsTestSignal() const;
    // A status line over the picture (objectName "LblVideoStatus"), such as a lost
    // signal; empty hides it.
    void setStatusText(const QString &text);
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<CaptureBackend> m_backend;
    QImage m_frame;
    quint64 m_framesShown = 0;
    QLabel *m_testMark;
    QLabel *m_status;
};

} // namespace sd
