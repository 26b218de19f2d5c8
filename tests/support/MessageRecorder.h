#pragma once

#include "app/Messages.h"

#include <QList>
#include <QStringList>

namespace sd::test {

// While alive, answers every message box with `answer` and remembers what was asked.
struct MessageRecorder
{
    explicit MessageRecorder(Messages::Button answer = Messages::Ok)
    {
        Messages::setResponder([this, answer](const Messages::Request &request) {
            texts.append(request.text);
            requests.append(request);
            return answer;
        });
    }
    // Answers "是" where the box offers it, else "确定" (a user going on through every box).
    struct YesWhenOffered
    {
    };
    explicit MessageRecorder(YesWhenOffered)
    {
        Messages::setResponder([this](const Messages::Request &request) {
            texts.append(request.text);
            requests.append(request);
            return request.buttons.testFlag(Messages::Yes) ? Messages::Yes : Messages::Ok;
        });
    }
    ~MessageRecorder() { Messages::setResponder(nullptr); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList texts;
    QList<Messages::Request> requests;
};

} // namespace sd::test
