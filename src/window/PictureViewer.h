#pragma once

#include <QString>

class QWidget;

namespace sd {

// Shows one picture file in the station's picture window. Provided by the feature that
// owns that window (background capture, whose cache window magnifies its pictures);
// lists of pictures kept elsewhere (received images) find it. GUI thread.
class PictureViewer
{
public:
    virtual ~PictureViewer() = default;
    // Shows fileName (not modal) over parent, the main window when null; a modal window
    // passes itself so that the picture is not blocked behind it. A file that cannot be
    // read is reported to the user.
    virtual void showPicture(const QString &fileName, QWidget *parent = nullptr) = 0;
};

} // namespace sd
