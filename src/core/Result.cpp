/*
 * Looks up error texts: a table built from the SD_ERROR_CODES rows gives each ErrorCode its name,
 * user text and log text, and findInfo scans it in order. codeName, userText and logText all read
 * through that table.
 */
#include "core/Result.h"

namespace sd {

namespace {

struct ErrorInfo
{
    ErrorCode code;
    const char *name;
    const char *user;
    const char *log;
};

constexpr ErrorInfo errorTable[] = {
#define SD_ERROR_ROW(number, name, user, log) {ErrorCode::name, #name, user, log},
    SD_ERROR_CODES(SD_ERROR_ROW)
#undef SD_ERROR_ROW
};

const ErrorInfo *findInfo(ErrorCode code)
{
    for (const ErrorInfo &info : errorTable) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

} // namespace

QString Error::codeName() const
{
    const ErrorInfo *info = findInfo(code);
    // A code with no table row still gets a name made from its number: number 999 gives
    // "Unknown999".
    return info ? QString::fromLatin1(info->name) : QStringLiteral("Unknown%1").arg(number());
}

QString Error::userText() const
{
    const ErrorInfo *info = findInfo(code);
    // A code with no table row has no user text and gives an empty string.
    return info ? QString::fromUtf8(info->user) : QString();
}

QString Error::logText() const
{
    QString text = QStringLiteral("%1 (%2)").arg(codeName()).arg(number());
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

Error makeError(ErrorCode code, const QString &detail)
{
    return Error{code, detail};
}

} // namespace sd
