/*
 * Adds "当前图像输出管理" to the operation menu; the Rules::recordOpen rule decides when it is enabled.
 * Each trigger opens a modal PacsOutputWindow over the current examination's image folder and
 * connects its view requests to the PictureViewer when one was provided.
 */
#include "window/features/pacsoutput/PacsOutputFeature.h"

#include "records/CurrentExamination.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/PictureViewer.h"
#include "window/Tmainform.h"
#include "window/features/pacsoutput/PacsOutputWindow.h"

#include <QDir>
#include <QMenu>

namespace sd {

void PacsOutputFeature::attach(FeatureContext &context)
{
    Tmainform &window = context.window;
    CommandRegistry &commands = window.commands();
    QAction *action = commands.declare(QStringLiteral("N_OutImgManage"), QStringLiteral("当前图像输出管理"), Rules::recordOpen(),
                                       &window);
    window.menus()->operationMenu->addAction(action);
    CurrentExamination *examination = &context.examination;
    // The viewer is looked up once here; when it is null, view requests from the window go
    // nowhere.
    PictureViewer *viewer = context.find<PictureViewer>();
    commands.onTriggered(QStringLiteral("N_OutImgManage"), &window, [examination, viewer, &window] {
        const QString folder = QDir::cleanPath(examination->imageFolder());
        // Without an image folder the command does nothing and shows no message.
        if (examination->imageFolder().isEmpty())
            return;
        // The window lives on the stack for the length of exec, so the connection that captures
        // &output never outlives it.
        PacsOutputWindow output(folder, &window);
        if (viewer)
            QObject::connect(&output, &PacsOutputWindow::viewRequested, &output,
                             [viewer, &output](const QString &file) { viewer->showPicture(file, &output); });
        output.exec();
    });
}

} // namespace sd
