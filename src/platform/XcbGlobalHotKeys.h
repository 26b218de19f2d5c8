#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <memory>

struct xcb_connection_t;

namespace sd {

// Hot keys as X11 key grabs on the root window of the application's xcb connection. Each
// key is grabbed without modifiers and with Caps Lock and Num Lock (Mod2) in any state, so
// the lock keys do not hide it; a key another program has grabbed is refused (BadAccess)
// for that key only. The key presses reach the application as native xcb events and are
// taken out before Qt sees them.
class XcbGlobalHotKeys final : public GlobalHotKeys, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Null when the application does not run on the xcb platform.
    static std::unique_ptr<GlobalHotKeys> create();
    ~XcbGlobalHotKeys() override;

    Status add(int id, int windowsKeyCode) override;
    void clear() override;
    QString kind() const override { return QStringLiteral("X11 key grab"); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    XcbGlobalHotKeys(xcb_connection_t *connection, quint32 root);
    void ungrab(quint8 keycode);

    xcb_connection_t *m_connection;
    quint32 m_root;
    QHash<quint8, int> m_idOfKeycode;
};

} // namespace sd
