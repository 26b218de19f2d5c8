/*
 * Names the six wire strings of the bridge protocol and turns a call with its arguments into one
 * text frame and back. Each name is a function-local static, built on first use. encode and decode
 * share argumentCount, so both sides reject the same wrong counts. Fields are joined and split on
 * '\n' only, which is why a line break inside an argument, or any carriage return in a frame, is
 * refused.
 */
#include "integration/HisBridgeProtocol.h"

namespace sd {

namespace HisBridgeProtocol {

const QString &peerName()
{
    static const QString name = QStringLiteral("sonodesk-hisbridge");
    return name;
}

const QString &init()
{
    static const QString name = QStringLiteral("HisInit");
    return name;
}

const QString &setDeptAndDoctor()
{
    static const QString name = QStringLiteral("Zhis_setDeptAndDoctor");
    return name;
}

const QString &lookUp()
{
    static const QString name = QStringLiteral("GetMzinfo");
    return name;
}

const QString &release()
{
    static const QString name = QStringLiteral("HisFree");
    return name;
}

const QString &readCard()
{
    static const QString name = QStringLiteral("ReadYBCard");
    return name;
}

namespace {

// Fixed argument count per call name. A name that is not a call gives -1, which encode never
// matches because a list size is never negative.
int argumentCount(const QString &call)
{
    if (call == init())
        return 1;
    if (call == setDeptAndDoctor())
        return 4;
    if (call == lookUp())
        return 2;
    if (call == release() || call == readCard())
        return 0;
    return -1;
}

} // namespace

Result<QString> encode(const QString &call, const QStringList &arguments)
{
    if (argumentCount(call) != arguments.size())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("%1: %2 arguments").arg(call).arg(arguments.size()));
    QString text = call;
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r')))
            return makeError(ErrorCode::InvalidArgument, call + QStringLiteral(": line break in an argument"));
        text += QLatin1Char('\n') + argument;
    }
    return text;
}

Result<Call> decode(const QString &text)
{
    if (text.contains(QLatin1Char('\r')))
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("carriage return in a call"));
    // Empty text splits into a single empty field, so it fails below as an unknown call.
    QStringList fields = text.split(QLatin1Char('\n'));
    Call call;
    call.name = fields.takeFirst();
    const int expected = argumentCount(call.name);
    if (expected < 0)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("unknown call \"%1\"").arg(call.name.left(40)));
    if (fields.size() != expected)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("%1: %2 arguments").arg(call.name).arg(fields.size()));
    call.arguments = fields;
    return call;
}

} // namespace HisBridgeProtocol

} // namespace sd
