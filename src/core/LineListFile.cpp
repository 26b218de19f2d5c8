/*
 * Loads a list of entries from text, keeping the encoding, BOM and line end that TextForm::sniff
 * finds so that save writes the same form back. Entries are the decoded text split at any line
 * break, and setLines and setText both go through that split. save checks GBK entries before
 * opening the file, so a refused save leaves it untouched.
 */
#include "core/LineListFile.h"

#include "core/GbkCodec.h"

#include <QFile>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace sd {

namespace {

QStringList splitLines(const QString &text)
{
    // CR LF comes first in the alternation so it counts as one break: "a\r\n\r\nb\r\n" gives "a",
    // "", "b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // The remainder after a final line break is not an entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

LineListFile::LineListFile(const QString &path)
    : m_path(path)
{
}

Result<LineListFile> LineListFile::load(const QString &path)
{
    // isFile is false for a folder as well as for a missing path; both give FileNotFound.
    if (!QFileInfo(path).isFile())
        return makeError(ErrorCode::FileNotFound, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": ") + file.errorString());
    LineListFile list = parse(file.readAll());
    list.m_path = path;
    return list;
}

LineListFile LineListFile::parse(const QByteArray &bytes)
{
    LineListFile list;
    QByteArray body = bytes;
    list.m_form = GbkCodec::TextForm::sniff(body);
    const QString text = list.m_form.decode(body);
    list.m_lines = splitLines(text);
    return list;
}

void LineListFile::setLines(const QStringList &lines)
{
    setText(lines.join(QLatin1Char('\n')));
}

void LineListFile::setText(const QString &text)
{
    m_lines = splitLines(text);
}

QByteArray LineListFile::toBytes() const
{
    const QString separator = QString::fromLatin1(m_form.lineEnd());
    QString text;
    // Every entry, the last included, is followed by the file's line end; an empty list yields
    // only the BOM.
    for (const QString &line : m_lines)
        text += line + separator;
    return m_form.bom() + m_form.encode(text);
}

Status LineListFile::save() const
{
    if (m_form.encoding == Encoding::Gbk) {
        for (const QString &line : m_lines) {
            if (!GbkCodec::canEncode(line))
                return makeError(ErrorCode::EncodingFailed, m_path + QStringLiteral(": ") + line);
        }
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, m_path + QStringLiteral(": ") + file.errorString());
    file.write(toBytes());
    if (!file.commit())
        return makeError(ErrorCode::FileWriteFailed, m_path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace sd
