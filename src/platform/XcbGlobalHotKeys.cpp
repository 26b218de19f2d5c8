/*
 * Grabs keys on the X11 root window so that hot keys act whatever window has the focus. add turns
 * a Windows key code into a keysym, then into the keyboard's first keycode for it, and grabs that
 * keycode once for each lock-modifier combination; m_idOfKeycode records which id each keycode
 * stands for. The native event filter watches for key presses on the root window and emits
 * activated for recorded keycodes. clear and the destructor release every grab.
 */
#include "platform/XcbGlobalHotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace sd {

namespace {

// The modifier states a grab is repeated for: none, Caps Lock, Num Lock, both.
constexpr quint16 lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Modifiers that make a press another key (Shift, Control, Alt, Super).
constexpr quint16 realModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr quint8 badAccess = 10;

// The X keysym of a key keyForWindowsCode gives.
xcb_keysym_t keysymOf(Qt::Key key)
{
    // Each range relies on Qt's key values being consecutive, e.g. Key_F3 gives the F1 keysym plus
    // 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + (key - Qt::Key_F1); // XK_F1
    // Letters map to lowercase keysyms, which equal their ASCII codes.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // Any other key gives 0, which add reports as unsupported.
    return 0;
}

} // namespace

std::unique_ptr<GlobalHotKeys> XcbGlobalHotKeys::create()
{
    // Without a QGuiApplication, or on a platform other than X11, there is no connection and
    // create returns null.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return nullptr;
    // The first screen's root window receives all the grabs.
    return std::unique_ptr<GlobalHotKeys>(new XcbGlobalHotKeys(connection, screens.data->root));
}

XcbGlobalHotKeys::XcbGlobalHotKeys(xcb_connection_t *connection, quint32 root)
    : m_connection(connection)
    , m_root(root)
{
    // The filter sees every native event; nativeEventFilter picks out the presses of grabbed keys.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbGlobalHotKeys::~XcbGlobalHotKeys()
{
    // The application may already be gone at this point; the filter is removed only when it still
    // exists.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    clear();
}

Status XcbGlobalHotKeys::add(int id, int windowsKeyCode)
{
    const std::optional<Qt::Key> key = keyForWindowsCode(windowsKeyCode);
    const xcb_keysym_t keysym = key ? keysymOf(*key) : 0;
    if (!keysym)
        return makeError(ErrorCode::HotKeyUnsupported, QStringLiteral("key code %1").arg(windowsKeyCode));
    // The key map is fetched for each add and freed at once, so a later change of keyboard layout
    // is seen by the next add.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols)
        return makeError(ErrorCode::HotKeyRefused, QStringLiteral("key code %1: no keyboard map").arg(windowsKeyCode));
    xcb_keycode_t *keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
    xcb_key_symbols_free(symbols);
    // An empty list means no key on this keyboard produces the keysym; otherwise only the first
    // keycode is used.
    if (!keycodes || keycodes[0] == XCB_NO_SYMBOL) {
        std::free(keycodes);
        return makeError(ErrorCode::HotKeyUnsupported, QStringLiteral("key code %1: not on this keyboard").arg(windowsKeyCode));
    }
    const quint8 keycode = keycodes[0];
    std::free(keycodes);
    // A keycode already grabbed, even for another id, is released first so that the new id takes
    // it over.
    if (m_idOfKeycode.contains(keycode))
        ungrab(keycode);

    int errorCode = 0;
    for (quint16 modifiers : lockVariants) {
        // Checked requests: xcb_request_check waits for each reply, so a refusal is known before
        // add returns, and only the first error code is kept.
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            if (!errorCode)
                errorCode = error->error_code;
            std::free(error);
        }
    }
    if (errorCode) {
        // Half a key is no key: the variants that were granted go back.
        for (quint16 modifiers : lockVariants)
            xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
        xcb_flush(m_connection);
        const QString why = errorCode == badAccess ? QStringLiteral("is grabbed by another program")
                                                   : QStringLiteral("could not be grabbed (X error %1)").arg(errorCode);
        return makeError(ErrorCode::HotKeyRefused,
                         QStringLiteral("key code %1 (X keycode %2) %3").arg(windowsKeyCode).arg(keycode).arg(why));
    }
    xcb_flush(m_connection);
    // Several keycodes can map to the same id after repeated adds, but each keycode maps to one
    // id.
    m_idOfKeycode.insert(keycode, id);
    return {};
}

void XcbGlobalHotKeys::ungrab(quint8 keycode)
{
    for (quint16 modifiers : lockVariants)
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers);
    m_idOfKeycode.remove(keycode);
}

void XcbGlobalHotKeys::clear()
{
    // The keys are copied first because ungrab removes entries from the hash.
    const QList<quint8> keycodes = m_idOfKeycode.keys();
    for (quint8 keycode : keycodes)
        ungrab(keycode);
    // A single flush after all the ungrabs sends them together.
    xcb_flush(m_connection);
}

bool XcbGlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result)
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit of response_type marks events sent by another client; it is masked off so that
    // such presses count as well.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // A press with Shift, Control, Alt or Super held is left alone, so F5 triggers but Ctrl+F5
    // does not, while Caps Lock and Num Lock make no difference.
    if (press->event != m_root || (press->state & realModifiers))
        return false;
    const auto found = m_idOfKeycode.constFind(press->detail);
    if (found == m_idOfKeycode.cend())
        return false;
    Q_EMIT activated(found.value());
    // Returning true consumes the press, so Qt does not deliver it to a window.
    return true;
}

} // namespace sd
