/*
 * Supplies fixed demonstration content and three ways to put it on a station: database rows, files
 * in the station folder and two settings. The list functions build fresh lists on each call.
 * install reads them to insert rows, writeFiles combines symbolFiles and libraryPhrases into
 * relative paths, and showTabs writes two station keys. install and writeFiles skip what is
 * already present, so a second call adds nothing: install checks whether each table is empty
 * before its transaction, and writeFiles checks each file. The three calls are independent and
 * need no particular order.
 */
#include "report/PhraseDemoData.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "core/LineListFile.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

// A symbol as the report editors store it: 宋体 (GBK charset), 14 points.
QByteArray symbolRtf(const char *body)
{
    // The body goes after the font selection and size (\fs counts half points, so 28 is 14 points)
    // and is closed with \par and the group brace. Body is spliced in as raw RTF, so control words
    // such as \super are kept.
    return QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                      "\\f0\\fs28 ")
           + body + "\\par}";
}

// Runs a count query whose result column must be named n. On failure, status carries the error and
// 0 is returned, so callers must check status before taking 0 as an empty table.
int countRows(DbConnection &connection, const QString &sql, Status &status)
{
    SqlStatement count(connection, QStringLiteral("demoPhrasesPresent"), sql);
    status = count.exec();
    return status && count.next() ? count.integer(QStringLiteral("n")) : 0;
}

} // namespace

QList<PhraseDemoData::Phrase> PhraseDemoData::phrases()
{
    return {
        {QStringLiteral("肝脏"), QStringLiteral("肝脏大小、形态正常，包膜光滑，实质回声均匀。")},
        {QStringLiteral("肝脏"), QStringLiteral("肝内管道结构清晰，门静脉内径正常。")},
        {QStringLiteral("胆囊"), QStringLiteral("胆囊大小正常，壁光滑，腔内未见异常回声。")},
        {QStringLiteral("胆囊"), QStringLiteral("胆总管未见扩张。")},
        {QStringLiteral("甲状腺"), QStringLiteral("甲状腺左右叶大小正常，实质回声均匀，未见明显结节。")},
        {QStringLiteral("甲状腺"), QStringLiteral("CDFI：腺体内血流信号未见明显异常。")},
        {QStringLiteral("通用"), QStringLiteral("建议定期复查。")},
        {QStringLiteral("通用"), QStringLiteral("请结合临床。")},
    };
}

QList<PhraseDemoData::Symbol> PhraseDemoData::symbols()
{
    return {
        {QStringLiteral("单位"), QStringLiteral("cm2"), symbolRtf("cm{\\super 2}")},
        {QStringLiteral("单位"), QStringLiteral("cm3"), symbolRtf("cm{\\super 3}")},
        {QStringLiteral("单位"), QStringLiteral("mm2"), symbolRtf("mm{\\super 2}")},
        {QStringLiteral("单位"), QStringLiteral("m/s2"), symbolRtf("m/s{\\super 2}")},
        {QStringLiteral("单位"), QStringLiteral("cmH2O"), symbolRtf("cmH{\\sub 2}O")},
        {QStringLiteral("心脏"), QStringLiteral("E/A"), symbolRtf("E/A")},
        {QStringLiteral("心脏"), QStringLiteral("VTIAo"), symbolRtf("VTI{\\sub Ao}")},
        {QStringLiteral("心脏"), QStringLiteral("VmaxTR"), symbolRtf("V{\\sub max}TR")},
    };
}

QList<QPair<QString, QStringList>> PhraseDemoData::symbolFiles()
{
    const auto chars = [](const QString &text) {
        QStringList list;
        // Splits text into one line per UTF-16 unit, so each symbol of these strings becomes its
        // own line in the file.
        for (const QChar c : text)
            list.append(QString(c));
        return list;
    };
    // The custom file holds entries of several characters, so its lines are listed directly
    // instead of being split by chars.
    return {
        {QStringLiteral("标点符号.kvr"), chars(QStringLiteral("，。、；：？！“”‘’（）《》〈〉【】〔〕…—～·"))},
        {QStringLiteral("特殊符号.kvr"), chars(QStringLiteral("★☆○●◎◇◆□■△▲※→←↑↓§№℃‰"))},
        {QStringLiteral("数学符号.kvr"), chars(QStringLiteral("＋－×÷±≈≠≤≥＜＞∞∑√∠⊥∥°∵∴∈∩∪"))},
        {QStringLiteral("数字序号.kvr"), chars(QStringLiteral("ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ①②③④⑤⑥⑦⑧⑨⑩⑴⑵⑶⑷⑸⑹"))},
        {QStringLiteral("拼音.kvr"), chars(QStringLiteral("āáǎàōóǒòēéěèīíǐìūúǔù㎜㎝㎞㎡㏄㎎㎏"))},
        {QStringLiteral("自定义符号.kvr"),
         {QStringLiteral("mmHg"), QStringLiteral("cm/s"), QStringLiteral("ml/min"), QStringLiteral("次/分"),
          QStringLiteral("bpm"), QStringLiteral("EF=%"), QStringLiteral("FS=%")}},
    };
}

QStringList PhraseDemoData::libraryPhrases()
{
    return {
        QStringLiteral("肝脏大小、形态正常"),  QStringLiteral("实质回声均匀"),   QStringLiteral("未见明显占位性病变"),
        QStringLiteral("胆囊壁毛糙"),          QStringLiteral("双肾大小正常"),   QStringLiteral("CDFI：未见异常血流信号"),
    };
}

Result<int> PhraseDemoData::install(DbConnection &connection)
{
    if (!connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    Status counted;
    // Both counts run before the transaction starts. A table is filled only when it has no rows at
    // all, so a table with even one existing row is left as it is.
    const bool addPhrases = countRows(connection, QStringLiteral("SELECT count(*) AS n FROM citiao"), counted) == 0;
    if (!counted)
        return counted.error();
    const bool addSymbols = countRows(connection, QStringLiteral("SELECT count(*) AS n FROM tsfh"), counted) == 0;
    if (!counted)
        return counted.error();

    // All inserts share one transaction; the early returns below leave commit() uncalled.
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    int added = 0;
    if (addPhrases) {
        for (const Phrase &phrase : phrases()) {
            SqlStatement insert(connection, QStringLiteral("demoPhraseInsert"),
                                QStringLiteral("INSERT INTO citiao (cvalue, c_Class) VALUES (:value, :cls)"));
            insert.bindText(QStringLiteral("value"), phrase.text).bindText(QStringLiteral("cls"), phrase.className);
            if (Status ran = insert.exec(); !ran)
                return ran.error();
            ++added;
        }
    }
    if (addSymbols) {
        for (const Symbol &symbol : symbols()) {
            SqlStatement insert(connection, QStringLiteral("demoSymbolInsert"),
                                QStringLiteral("INSERT INTO tsfh (tname, cvalue, t_Class) VALUES (:name, :value, :cls)"));
            insert.bindText(QStringLiteral("name"), symbol.name)
                .bindText(QStringLiteral("value"), QString::fromLatin1(symbol.rtf))
                .bindText(QStringLiteral("cls"), symbol.className);
            if (Status ran = insert.exec(); !ran)
                return ran.error();
            ++added;
        }
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    // added counts rows in both tables: two empty tables give 8 + 8 = 16, and a filled phrase
    // table with an empty symbol table gives 8.
    return added;
}

Result<QStringList> PhraseDemoData::writeFiles(const QString &stationFolder)
{
    QList<QPair<QString, QStringList>> files;
    // Symbol files go under the subfolder 特殊符号 and the library under 智能词库. Each path stays
    // relative to the station folder and is returned that way.
    for (const auto &[name, lines] : symbolFiles())
        files.append({QStringLiteral("特殊符号/") + name, lines});
    files.append({QStringLiteral("智能词库/Lumora超声词库.txt"), libraryPhrases()});
    QStringList written;
    const QDir station(stationFolder);
    for (const auto &[relative, lines] : files) {
        const QString path = station.filePath(relative);
        // An existing file is never overwritten, so a station's edited symbol files or library
        // survive a second call.
        if (QFileInfo::exists(path))
            continue;
        // The relative folder is resolved against the station folder. mkpath also returns true
        // when the folder already exists.
        if (!station.mkpath(QFileInfo(relative).path()))
            return makeError(ErrorCode::FileWriteFailed, QFileInfo(path).path());
        LineListFile file(path);
        file.setLines(lines);
        // A failure stops the loop; files written before it stay on disk but are not listed in the
        // result.
        if (Status saved = file.save(); !saved)
            return saved.error();
        written.append(relative);
    }
    return written;
}

Status PhraseDemoData::showTabs(TSystemParams &settings)
{
    // A failed write returns before Save is reached, so a half-applied change is not saved.
    if (Status written = settings.write(stationKeys().useTabCommonPhrases, true); !written)
        return written;
    if (Status written = settings.write(stationKeys().useTabSymbols, true); !written)
        return written;
    return settings.Save();
}

} // namespace sd
