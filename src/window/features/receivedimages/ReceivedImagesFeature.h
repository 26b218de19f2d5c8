#pragma once

#include "window/StationFeature.h"
#include "window/features/receivedimages/ReceivedImagesList.h"
#include "window/features/receivedimages/ReceivedImagesTab.h"

#include <QPointer>

namespace sd {

// The tab "接收影像列表" (shown when "/config/pacs" "useDicomReceivedImgTab" is on): the
// images the DICOM receiver filed for this room, opened in the station's picture
// window (PictureViewer, from background capture). The receiver's own settings are
// declared here too, for the settings window.
class ReceivedImagesFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("接收影像列表"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;

    ReceivedImagesTab *tab() const { return m_tab; }

private:
    QPointer<ReceivedImagesList> m_list;
    QPointer<ReceivedImagesTab> m_tab;
};

} // namespace sd
