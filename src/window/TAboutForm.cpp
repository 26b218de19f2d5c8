/*
 * Builds the About dialog from top to bottom: the station logo when its file exists, then one
 * mouse-selectable label for each identity text, the version line and the hospital name, and
 * finally a single button that accepts.
 */
#include "window/TAboutForm.h"

#include "app/WidgetNames.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TAboutForm::TAboutForm(const Company_Info &identity, const QString &stationFolder, const QString &hospitalName,
                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    auto layout = new QVBoxLayout(this);

    // The logo is looked up under the given station folder; a missing file leaves out the picture
    // label instead of showing an empty one.
    const QString logo = QDir(stationFolder).filePath(QStringLiteral("backimage/logo.jpg"));
    if (QFileInfo::exists(logo)) {
        auto picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Image_Logo"));
        picture->setPixmap(QPixmap(logo));
        layout->addWidget(picture);
    }
    auto addLabel = [&](const QString &objectName, const QString &text) {
        auto label = new QLabel(text, this);
        // Each label gets its object name through nameWidget, together with its shown text.
        nameWidget(label, objectName, text);
        // Selectable, so the address, mail or phone numbers can be copied; the labels are not
        // editable.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    };
    // Each label shows the identity value as read, with no prefix added.
    addLabel(QStringLiteral("Label_AppName"), identity.AppName);
    // QStringLiteral needs a string literal, so SONODESK_VERSION must expand to one at build time.
    addLabel(QStringLiteral("Label_Version"), QStringLiteral("版本:    ") + QStringLiteral(SONODESK_VERSION));
    addLabel(QStringLiteral("Label_Hospital"), hospitalName);
    addLabel(QStringLiteral("Label_CompanyName"), identity.Company_name);
    addLabel(QStringLiteral("Label_Address"), identity.Company_Address);
    addLabel(QStringLiteral("Label_WebUrl"), identity.Comany_WebUrl);
    addLabel(QStringLiteral("Label_Email"), identity.Company_Email);
    addLabel(QStringLiteral("Label_Tel"), identity.Company_Tel);
    addLabel(QStringLiteral("Label_Fax"), identity.Company_Fax);
    addLabel(QStringLiteral("Label_Mobile"), identity.Company_Mobile);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    // Only accept is connected; the result of exec is not used by the caller, so closing the
    // dialog by other means ends it just the same.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace sd
