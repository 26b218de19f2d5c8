/*
 * Routes every message box through show(). show() first logs the title and text, then lets an
 * installed responder answer, and returns the request's default button when no QApplication
 * exists. Otherwise it runs a modal QMessageBox with Chinese captions. The shortcut functions
 * build Requests with fixed buttons and icons. The log and the responder are file-level globals
 * set by setLog and setResponder and shared by every caller.
 */
#include "app/Messages.h"

#include "app/RunLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sd {

namespace {

// Not owned; show() skips logging while it is null.
RunLog *g_log = nullptr;
Messages::Responder g_responder;

// The log's severity word; Question is logged as Information.
QString severityOf(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Icon::Warning:
        return QStringLiteral("Warning");
    case Messages::Icon::Critical:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Information");
    }
}

QMessageBox::Icon boxIcon(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Icon::Warning:
        return QMessageBox::Warning;
    case Messages::Icon::Critical:
        return QMessageBox::Critical;
    case Messages::Icon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

} // namespace

Messages::Button Messages::show(const Request &request, QWidget *parent)
{
    if (g_log)
        g_log->add(QStringLiteral("消息框:") + request.title, request.text, severityOf(request.icon));
    // The responder answers before the application check, so tests need no widgets and still see
    // the log line.
    if (g_responder)
        return g_responder(request);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets (command-line tools): the log line is all there is.
        return request.defaultButton;
    }

    QMessageBox box(boxIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    struct Choice
    {
        Button button;
        QMessageBox::StandardButton standard;
        const char *caption;
    };
    // Links each Button flag to its Qt standard button and default caption; both loops below walk
    // this table.
    const Choice choices[] = {
        {Yes, QMessageBox::Yes, "是"},
        {No, QMessageBox::No, "否"},
        {Ok, QMessageBox::Ok, "确定"},
        {Cancel, QMessageBox::Cancel, "取消"},
    };
    for (const Choice &choice : choices) {
        if (!request.buttons.testFlag(choice.button))
            continue;
        QPushButton *button = box.addButton(choice.standard);
        button->setText(QString::fromUtf8(choice.caption));
        // A request's own Yes or No caption replaces the default one, e.g. yesText "保存" shows
        // instead of "是".
        if (choice.button == Yes && !request.yesText.isEmpty())
            button->setText(request.yesText);
        if (choice.button == No && !request.noText.isEmpty())
            button->setText(request.noText);
        if (choice.button == request.defaultButton)
            box.setDefaultButton(button);
    }
    // exec() returns the clicked standard button's value, which the loop below maps back to a
    // Button.
    const int answer = box.exec();
    for (const Choice &choice : choices) {
        if (answer == choice.standard)
            return choice.button;
    }
    // An answer matching none of the listed buttons falls back to Cancel if offered, else No, else
    // Ok.
    return request.buttons.testFlag(Cancel) ? Cancel : (request.buttons.testFlag(No) ? No : Ok);
}

void Messages::information(const QString &text, const QString &title, QWidget *parent)
{
    show({text, title, Ok, Ok, Icon::Information, {}, {}}, parent);
}

void Messages::warning(const QString &text, const QString &title, QWidget *parent)
{
    show({text, title, Ok, Ok, Icon::Warning, {}, {}}, parent);
}

void Messages::critical(const QString &text, const QString &title, QWidget *parent)
{
    show({text, title, Ok, Ok, Icon::Critical, {}, {}}, parent);
}

bool Messages::question(const QString &text, const QString &title, bool defaultNo, QWidget *parent)
{
    // True only when Yes comes back, whether from the dialog or from a responder.
    return show({text, title, Yes | No, defaultNo ? No : Yes, Icon::Question, {}, {}}, parent) == Yes;
}

void Messages::setLog(RunLog *log)
{
    g_log = log;
}

void Messages::setResponder(Responder responder)
{
    g_responder = std::move(responder);
}

} // namespace sd
