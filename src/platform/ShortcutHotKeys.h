#pragma once

#include "platform/GlobalHotKeys.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QShortcut;

namespace sd {

// Hot keys as application shortcuts on window: they act while a window of the program has
// the focus (platforms without global key grabs).
class ShortcutHotKeys final : public GlobalHotKeys
{
    Q_OBJECT

public:
    explicit ShortcutHotKeys(QObject *window);
    ~ShortcutHotKeys() override;

    Status add(int id, int windowsKeyCode) override;
    void clear() override;
    QString kind() const override { return QStringLiteral("application shortcut"); }

private:
    QPointer<QObject> m_window;
    QHash<int, QPointer<QShortcut>> m_shortcuts;
};

} // namespace sd
