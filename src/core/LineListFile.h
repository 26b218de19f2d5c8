#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// A word list kept as a text file, one entry per line: the suggestion texts
// ("建议.lst"), the smart phrase library and the user symbol file. The stations and the
// older programs write these in the ANSI code page (GBK); files edited elsewhere may be
// UTF-8 with or without a BOM. A list is written back in the encoding it was read in
// (GBK for a new list), with CR LF line ends, atomically.
class LineListFile
{
public:
    enum class Encoding { Gbk, Utf8, Utf8Bom };

    explicit LineListFile(const QString &path = {});

    // FileNotFound when the file does not exist, FileReadFailed when it cannot be read.
    // CR LF and LF both end a line; the line end after the last entry does not make an
    // empty entry.
    static Result<LineListFile> load(const QString &path);

    QString path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }

    QStringList lines;

    // EncodingFailed when a GBK list gets a character GBK cannot hold (nothing is
    // written then); FileWriteFailed when the file cannot be replaced.
    Status save() const;

    static QStringList parse(const QByteArray &bytes, Encoding *encoding = nullptr);
    static Result<QByteArray> toBytes(const QStringList &lines, Encoding encoding);

private:
    QString m_path;
    Encoding m_encoding = Encoding::Gbk;
};

} // namespace sd
