#include "core/LineListFile.h"

#include "core/GbkCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sd {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

} // namespace

LineListFile::LineListFile(const QString &path) : m_path(path)
{
}

Result<LineListFile> LineListFile::load(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return makeError(ErrorCode::FileNotFound, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": ") + file.errorString());
    LineListFile list(path);
    list.lines = parse(file.readAll(), &list.m_encoding);
    return list;
}

QStringList LineListFile::parse(const QByteArray &bytes, Encoding *encoding)
{
    QByteArray body = bytes;
    Encoding found = Encoding::Gbk;
    if (body.startsWith(utf8Bom)) {
        found = Encoding::Utf8Bom;
        body.remove(0, utf8Bom.size());
    } else if (GbkCodec::looksLikeUtf8(body)) {
        found = Encoding::Utf8;
    }
    if (encoding)
        *encoding = found;
    const QString text = found == Encoding::Gbk ? GbkCodec::decode(body) : QString::fromUtf8(body);
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

Result<QByteArray> LineListFile::toBytes(const QStringList &lines, Encoding encoding)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (encoding == Encoding::Gbk) {
        if (!GbkCodec::canEncode(text))
            return makeError(ErrorCode::EncodingFailed, QStringLiteral("GBK list"));
        return GbkCodec::encode(text);
    }
    return (encoding == Encoding::Utf8Bom ? utf8Bom : QByteArray()) + text.toUtf8();
}

Status LineListFile::save() const
{
    Result<QByteArray> bytes = toBytes(lines, m_encoding);
    if (!bytes)
        return makeError(bytes.error().code, m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, m_path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace sd
