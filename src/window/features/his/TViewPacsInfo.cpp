/*
 * A self-deleting dialog of three stacked buttons. The first two forward their clicks straight to
 * allImagesRequested and examinationImagesRequested, so whoever connects those signals decides
 * what opens; the dialog holds no state.
 */
#include "window/features/his/TViewPacsInfo.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TViewPacsInfo::TViewPacsInfo(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TViewPacsInfo"));
    setWindowTitle(QStringLiteral("查看PACS影像"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // The helper makes a button owned by the dialog, gives it an object name so it can be found by
    // name, appends it to the vertical layout and returns it for connecting.
    auto button = [this, layout](const char *name, const QString &caption) {
        auto *added = new QPushButton(caption, this);
        added->setObjectName(QString::fromLatin1(name));
        layout->addWidget(added);
        return added;
    };
    connect(button("Btn_AllImages", QStringLiteral("查看所有影像")), &QPushButton::clicked, this,
            &TViewPacsInfo::allImagesRequested);
    connect(button("Btn_ThisImages", QStringLiteral("查看本次检查影像")), &QPushButton::clicked, this,
            &TViewPacsInfo::examinationImagesRequested);
    // The record viewer of this window was never given an action; the tool bar's has one.
    button("Btn_Emr", QStringLiteral("查看电子病历"));
}

} // namespace sd
