/*
 * Declares the received-images and DICOM receiver settings, and when attached builds the
 * received-images tab only if the startup setting turns it on. The list gets the main connection,
 * the room name and the station's "sql" path. The tab shows that list, and files it asks to open
 * go to the station's PictureViewer.
 */
#include "window/features/receivedimages/ReceivedImagesFeature.h"

#include "app/DicomReceiverKeys.h"
#include "app/Messages.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "window/PictureViewer.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "window/features/receivedimages/ReceivedImagesKeys.h"
#include "window/features/receivedimages/ReceivedImagesList.h"
#include "window/features/receivedimages/ReceivedImagesTab.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace sd {

void ReceivedImagesFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(receivedImagesKeys());
    registry.add(dicomReceiverKeys());
}

void ReceivedImagesFeature::attach(FeatureContext &context)
{
    Tmainform &window = context.window;
    const bool shown = window.startupSettings().value(receivedImagesKeys().useDicomReceivedImageTab);
    window.rightPanel()->setTabShown(RightPanel::ReceivedImages, shown);
    // When the setting is off the tab is hidden and no list or tab is made, so tab() returns null.
    if (!shown)
        return;

    ReceivedImagesList::Context listContext;
    listContext.connection = &context.dm.mainconnect();
    listContext.room = context.station.roomName();
    listContext.inspectionFolder = context.station.filePath(QStringLiteral("sql"));
    QWidget *page = window.rightPanel()->page(RightPanel::ReceivedImages);
    m_list = new ReceivedImagesList(std::move(listContext), page);
    m_tab = new ReceivedImagesTab(*m_list, context.station.log(), page);
    // The layout goes on the panel page, which is the parent of both list and tab.
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tab);

    // viewer is null when no PictureViewer is found; then an existing file is not opened, but a
    // missing file still gets the warning.
    PictureViewer *viewer = context.find<PictureViewer>();
    QWidget *owner = &window;
    // m_tab is the context object, so this connection ends when the tab is destroyed.
    QObject::connect(m_tab, &ReceivedImagesTab::openRequested, m_tab, [viewer, owner](const QString &fileName) {
        if (!QFileInfo(fileName).isFile()) {
            Messages::warning(QStringLiteral("图像文件不存在: ") + fileName, QStringLiteral("接收影像列表"), owner);
            return;
        }
        if (viewer)
            viewer->showPicture(fileName);
    });
}

} // namespace sd
