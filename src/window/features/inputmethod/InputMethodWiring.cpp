/*
 * Applies a user's input-method choice by enabling input methods on the text-entry widgets under
 * the main window, and logs how the request compares with the program's active input context. The
 * stored choice is read from the user repository at start and after user switches. The selection
 * window, run through injectable hooks, can switch for the session or store a new default. Opening
 * it from the menu needs the system-setup right.
 */
#include "window/features/inputmethod/InputMethodWiring.h"

#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/TImeSelectForm.h"
#include "app/UserRepository.h"
#include "window/MainMenus.h"
#include "window/Tmainform.h"
#include "platform/InputMethodCatalog.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace sd {

namespace {

// Heading of this feature's log entries.
const QString title = QStringLiteral("输入法");

// Hints that keep an input method closed or Latin-only; the user decides instead.
constexpr Qt::InputMethodHints closingHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhHiddenText
                                              | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;

// Line edits, text edits, plain text edits and spin boxes count as text entry; a combo box counts
// only when editable.
bool isTextEntry(QWidget *widget)
{
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget)
        || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<QComboBox *>(widget);
    return combo && combo->isEditable();
}

} // namespace

// By default the catalog is the installed list and the window runs modally through exec, which the
// stack-allocated form in showWindow relies on.
InputMethodWiring::InputMethodWiring(Station &station, UserRepository &users, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_users(users)
    , m_window(window)
    , m_catalog(&InputMethodCatalog::installed)
    , m_runWindow([](QWidget *form) { static_cast<QDialog *>(form)->exec(); })
{
}

// The main window parents the wiring. The menu entry is added only when the window has menus, and
// it is kept in m_menuAction.
InputMethodWiring *InputMethodWiring::create(Tmainform &window, Station &station, UserRepository &users)
{
    auto *wiring = new InputMethodWiring(station, users, &window, &window);
    if (MainMenus *menus = window.menus()) {
        QAction *action = menus->settingsMenu->addAction(QStringLiteral("输入法设置"));
        action->setObjectName(QStringLiteral("N_InputMethodSetup"));
        connect(action, &QAction::triggered, wiring, &InputMethodWiring::menuCommand);
        wiring->m_menuAction = action;
    }
    return wiring;
}

// A null root or blank name returns 0 without logging. The root itself is included in the scan and
// password fields are skipped. Only line edits lose closingHints. For example, two line edits, one
// a password, plus a non-editable combo count as 1. The name is only logged against the active
// context, with the desktop note appended when they differ.
int InputMethodWiring::ApplyInputMethod(QWidget *root, const QString &name, RunLog &log)
{
    if (!root || name.trimmed().isEmpty())
        return 0;
    int count = 0;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!isTextEntry(widget))
            continue;
        if (widget->inputMethodHints() & Qt::ImhHiddenText)
            continue; // password fields stay as they are
        widget->setAttribute(Qt::WA_InputMethodEnabled, true);
        if (qobject_cast<QLineEdit *>(widget))
            widget->setInputMethodHints(widget->inputMethodHints() & ~closingHints);
        ++count;
    }
    const QString active = InputMethodCatalog::active();
    log.add(title, QStringLiteral("请求输入法 \"%1\"; 本程序的输入上下文: %2; %3 个输入控件已启用输入法%4")
                       .arg(name, active.isEmpty() ? QStringLiteral("(Qt 默认)") : active)
                       .arg(count)
                       .arg(name == active ? QString() : QStringLiteral("; 输入法框架由桌面会话选择")));
    return count;
}

// A failed read is logged and applies nothing; a stored blank name makes ApplyInputMethod return 0
// silently.
void InputMethodWiring::applyUserInputMethod()
{
    const Result<QString> stored = m_users.inputMethodOf(m_station.user().number);
    if (!stored) {
        m_station.log().error(title, stored.error().logText());
        return;
    }
    ApplyInputMethod(m_window, stored.value(), m_station.log());
}

// The choice is remembered for the session only; nothing is written to the repository.
void InputMethodWiring::switchTo(const QString &name)
{
    m_sessionChoice = name;
    ApplyInputMethod(m_window, name, m_station.log());
}

// The repository reporting false is turned into DbNotFound naming the user's number; only success
// is logged.
Status InputMethodWiring::storeDefault(const QString &name)
{
    const Result<bool> stored = m_users.setInputMethod(m_station.user().number, name);
    if (!stored)
        return stored.error();
    if (!stored.value())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("csdoctor 工号=") + m_station.user().number);
    m_station.log().add(title, QStringLiteral("默认输入法: ") + name);
    return {};
}

// The hooks capture this. The form lives on the stack, so m_runWindow must block until the form is
// done.
void InputMethodWiring::showWindow()
{
    TImeSelectForm::Hooks hooks;
    hooks.installed = m_catalog;
    hooks.switchTo = [this](const QString &name) { switchTo(name); };
    hooks.storeDefault = [this](const QString &name) { return storeDefault(name); };
    TImeSelectForm form(std::move(hooks), m_window);
    m_runWindow(&form);
}

// The menu route needs the SysSetup right; the editor's request calls showWindow directly without
// this check.
void InputMethodWiring::menuCommand()
{
    if (!RightsGuard::require(m_station.user(), Right::SysSetup, m_window))
        return;
    showWindow();
}

} // namespace sd
