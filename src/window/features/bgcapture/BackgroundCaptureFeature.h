#pragma once

#include "window/PictureViewer.h"
#include "window/StationFeature.h"
#include "window/features/bgcapture/BackgroundCapture.h"
#include "window/features/bgcapture/BackgroundImagesTab.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace sd {

class CaptureWiring;

// Background capture: pictures held before (or beside) an examination. The check box
// "启用后台采集" turns the capture button into "后台采集" (red, bold, 14 pt), whose presses
// go into the current background entry (`tmpCap`, asking "请输入病人姓名" for a new one);
// the tab "后台图像" lists the entries and moves their pictures into the shown
// examination; the tool-bar item "缓冲区图像" opens the cache folder "houtaiCap".
// It provides its picture window as the station's PictureViewer.
class BackgroundCaptureFeature : public StationFeature, public PictureViewer
{
public:
    BackgroundCaptureFeature();
    ~BackgroundCaptureFeature() override;

    QString name() const override { return QStringLiteral("后台采集"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    BackgroundCapture *capture() const { return m_capture; }
    BackgroundImagesTab *tab() const { return m_tab; }
    // "启用后台采集" on or off, with the button's and the check box's look.
    void setBackgroundMode(bool on);
    bool backgroundMode() const { return m_on; }
    // "缓冲区图像": the cache window, shown (not modal).
    QWidget *openCacheWindow();
    // PictureViewer: the cache window's "放大查看" window.
    void showPicture(const QString &fileName, QWidget *parent = nullptr) override;

private:
    void imagesUsed();
    void showInformationWindow(bool shown);

    FeatureContext *m_context = nullptr;
    CaptureWiring *m_wiring = nullptr;
    QPointer<BackgroundCapture> m_capture;
    QPointer<BackgroundImagesTab> m_tab;
    QPointer<QWidget> m_information;
    bool m_on = false;
};

} // namespace sd
