#pragma once

#include "core/Result.h"

#include <QString>

#include <functional>

namespace sd {

// Connects the server share (image storage of the department). The password is handed
// to the mounting program through its standard input only: never on a command line,
// never in a file, never in the log. Used on the GUI thread; done runs there later.
class ShareMounter
{
public:
    virtual ~ShareMounter() = default;

    struct Request
    {
        QString sharePath; // "\\server\share[\dir]" or "smb://server/share"
        QString user;
        QString password;
    };

    virtual void mount(const Request &request, std::function<void(Status)> done) = 0;

    // "\\server\share\dir" -> "smb://server/share/dir"; an smb:// address is kept; anything
    // else (a local path, empty) gives an empty text.
    static QString toSmbUrl(const QString &sharePath);
};

} // namespace sd
