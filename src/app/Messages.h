#pragma once

#include <QFlags>
#include <QString>

#include <functional>

class QWidget;

namespace sd {

class RunLog;

// The one way any window shows a message box. Every shown message is also written to
// the run-time log (title and text). Tests install a responder that answers instead of
// a modal dialog, and can read what was asked of it.
class Messages
{
public:
    enum Button {
        NoButton = 0x0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    enum class Icon { Information, Warning, Critical, Question };

    struct Request
    {
        QString text;
        QString title;
        Buttons buttons = Ok;
        Button defaultButton = Ok;
        Icon icon = Icon::Information;
        // Captions of the Yes and No buttons when they differ from "是" and "否".
        QString yesText = {};
        QString noText = {};
    };

    using Responder = std::function<Button(const Request &)>;

    static Button show(const Request &request, QWidget *parent = nullptr);

    static void information(const QString &text, const QString &title = QStringLiteral("提示"),
                            QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &title = QStringLiteral("警告"),
                        QWidget *parent = nullptr);
    static void critical(const QString &text, const QString &title = QStringLiteral("错误"),
                         QWidget *parent = nullptr);
    // Yes/No; defaultNo preselects No.
    static bool question(const QString &text, const QString &title, bool defaultNo = true,
                         QWidget *parent = nullptr);

    // The log that receives every shown message (the station's run-time log).
    static void setLog(RunLog *log);
    // Answers requests without showing a dialog while set (tests); nullptr restores.
    static void setResponder(Responder responder);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Messages::Buttons)

} // namespace sd
