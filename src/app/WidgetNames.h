#pragma once

#include <QAction>
#include <QLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace sd {

// Every named control carries its name as objectName and its caption as accessibleName
// (tests and AT-SPI find controls by them).
inline void nameWidget(QWidget *widget, const QString &objectName, const QString &caption)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(caption);
}

// A named push button, added to the layout when one is given.
inline QPushButton *namedButton(QWidget *parent, const QString &objectName, const QString &caption,
                                QLayout *layout = nullptr)
{
    auto button = new QPushButton(caption, parent);
    nameWidget(button, objectName, caption);
    if (layout)
        layout->addWidget(button);
    return button;
}

inline QAction *namedAction(QObject *parent, const QString &objectName, const QString &caption, bool enabled = true)
{
    auto action = new QAction(caption, parent);
    action->setObjectName(objectName);
    action->setEnabled(enabled);
    return action;
}

} // namespace sd
