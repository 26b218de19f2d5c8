#pragma once

#include "core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;
class TSystemParams;

// Phrases, symbols and symbol files for a demonstration station: a few phrases per
// organ in `citiao`, units with superscripts and subscripts in `tsfh` (as RTF), the six
// symbol files of "特殊符号" and a small smart phrase library.
class PhraseDemoData
{
public:
    struct Phrase
    {
        QString className;
        QString text;
    };
    struct Symbol
    {
        QString className;
        QString name; // plain text
        QByteArray rtf;
    };

    static QList<Phrase> phrases();
    static QList<Symbol> symbols();
    // File name in "特殊符号" (or the library's path in the station folder) and its lines.
    static QList<QPair<QString, QStringList>> symbolFiles();
    static QStringList libraryPhrases();

    // Adds the phrases and the symbols, each table only when it is empty, in one
    // transaction; returns the number of rows added.
    static Result<int> install(DbConnection &connection);
    // Writes the symbol files and the smart phrase library (GBK, CR LF) into the station
    // folder where they are missing; returns the files written.
    static Result<QStringList> writeFiles(const QString &stationFolder);
    // Shows the tabs "常用词条" and "特殊符号" and saves config.xml.
    static Status showTabs(TSystemParams &settings);
};

} // namespace sd
