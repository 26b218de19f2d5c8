/*
 * Shows one picture of normal measurement values in a scrollable label inside a dialog.
 */
#include "window/features/measurements/TCLnormalForm.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sd {

TCLnormalForm::TCLnormalForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TCLnormalForm"));
    setWindowTitle(QStringLiteral("正常测量值"));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    m_picture = new QLabel(scroll);
    m_picture->setObjectName(QStringLiteral("Img_Normal"));
    m_picture->setAccessibleName(QStringLiteral("正常测量值"));
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    resize(640, 480);
}

bool TCLnormalForm::showPicture(const QString &path)
{
    // A missing or unreadable file gives a null pixmap, so it returns false and leaves the shown
    // picture and m_path unchanged.
    const QPixmap picture(path);
    if (picture.isNull())
        return false;
    m_picture->setPixmap(picture);
    m_path = path;
    return true;
}

} // namespace sd
