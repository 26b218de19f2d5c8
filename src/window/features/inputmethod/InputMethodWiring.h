#pragma once

#include "core/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;

namespace sd {

class RunLog;
class Station;
class Tmainform;
class UserRepository;

// The user's input method. On this system the desktop session runs one input-method
// framework (ibus, fcitx5 ...) that serves every application; an application cannot
// pick one per text control, and Qt's input context is chosen once at start
// (QT_IM_MODULE). So:
// - the window "输入法设置" lists the input-context plugins installed for Qt
//   (InputMethodCatalog), the one in use first;
// - "设为默认" stores the name in csdoctor.输入法 of the logged-in user (by 工号);
// - ApplyInputMethod (at start-up with the stored name, and by "切换") makes sure
//   every text-entry control of the window accepts input-method input and leaves its
//   open state to the user (no Latin-only hints), and logs what was asked and which
//   input context is in use: a name other than the one in use takes effect only when
//   the desktop session (or QT_IM_MODULE at start) selects it.
class InputMethodWiring : public QObject
{
    Q_OBJECT

public:
    InputMethodWiring(Station &station, UserRepository &users, QWidget *window, QObject *parent = nullptr);
    // The same for the main window, with the settings-menu item "输入法设置" (needs the
    // B_SysSetup right).
    static InputMethodWiring *create(Tmainform &window, Station &station, UserRepository &users);

    // When name is not empty: input-method input on for every text-entry control under
    // root. Returns how many controls were set; logs the request.
    static int ApplyInputMethod(QWidget *root, const QString &name, RunLog &log);

    // Start-up: the stored input method of the logged-in user, applied.
    void applyUserInputMethod();
    // The name chosen by "切换" in this run ("" until then).
    QString sessionChoice() const { return m_sessionChoice; }

    // Opens "输入法设置" (tool bar "输入法", the editor menu).
    void showWindow();
    // The menu item "输入法设置": the B_SysSetup right, then the window.
    void menuCommand();
    QAction *menuAction() const { return m_menuAction; }

    // The installed list (tests replace the catalog).
    void setCatalog(std::function<QStringList()> catalog) { m_catalog = std::move(catalog); }
    // The window is shown modally unless tests take it over here.
    void setWindowRunner(std::function<void(QWidget *form)> runner) { m_runWindow = std::move(runner); }

    void switchTo(const QString &name);
    Status storeDefault(const QString &name);

private:
    Station &m_station;
    UserRepository &m_users;
    QPointer<QWidget> m_window;
    QPointer<QAction> m_menuAction;
    QString m_sessionChoice;
    std::function<QStringList()> m_catalog;
    std::function<void(QWidget *form)> m_runWindow;
};

} // namespace sd
