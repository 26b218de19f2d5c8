#pragma once

#include "core/Result.h"

#include <QObject>

#include <memory>
#include <optional>

namespace sd {

// A key as stations store it: a Windows virtual-key code (F1..F24 are 112..135, the
// letters 65..90, the digits 48..57). nullopt for any other code.
std::optional<Qt::Key> keyForWindowsCode(int code);

// Keys that act while another program has the focus, each without modifier keys.
//
// Threads: GUI thread; activated is emitted on it. Ownership: the caller owns the object;
// every key it holds is released by clear() and by the destructor.
class GlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~GlobalHotKeys() override = default;

    // Takes windowsKeyCode for id. HotKeyUnsupported for a code without a key here;
    // HotKeyRefused when another program holds the key (the others still work).
    virtual Status add(int id, int windowsKeyCode) = 0;
    virtual void clear() = 0;
    // What carries the keys, for the log ("X11 key grab", "application shortcut").
    virtual QString kind() const = 0;

Q_SIGNALS:
    void activated(int id);
};

// X11 key grabs on the xcb platform; elsewhere shortcuts of the application, which act
// while one of window's windows has the focus.
std::unique_ptr<GlobalHotKeys> createGlobalHotKeys(QObject *window);

} // namespace sd
