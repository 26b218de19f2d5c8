#pragma once

#include <QAction>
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

inline QAction *namedAction(QObject *parent, const QString &objectName, const QString &caption, bool enabled = true)
{
    auto action = new QAction(caption, parent);
    action->setObjectName(objectName);
    action->setEnabled(enabled);
    return action;
}

} // namespace sd
