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
    ~MessageRecorder() { Messages::setResponder(nullptr); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList texts;
    QList<Messages::Request> requests;
};

} // namespace sd::test
