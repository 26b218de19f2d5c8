/*
 * Seeds an empty template database with a demo general template tree and its parts list. rows()
 * lists each organ folder followed by its template nodes, and parts() names each part's default
 * node by row key. install() inserts the rows in that order, reads back the zid the database gave
 * each one and keeps a map from row key to zid, so later rows find their parent's zid and the
 * parts find their default's. Everything runs inside one transaction that is committed only after
 * the last part; the result is the number of rows inserted, or 0 when the table already held rows.
 */
#include "report/TemplateDemoData.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"

#include <QHash>

namespace sd {

namespace {

// zid is not in the column list, so the database supplies it and selectNode reads it back
// afterwards.
const QString insertNode = QStringLiteral(
    "INSERT INTO 常见病变 (fid, 疾病名称, 超声表现, 超声诊断, 脏器) VALUES (:fid, :caption, :findings, :impression, :organ)");
const QString countNodes = QStringLiteral("SELECT count(*) AS n FROM 常见病变");
// max(zid) picks the newest row when an earlier row already has the same fid and caption.
const QString selectNode = QStringLiteral("SELECT max(zid) AS zid FROM 常见病变 WHERE fid = :fid AND 疾病名称 = :caption");
// Parts that already exist only get their DefaultMod relinked; insertPart is used only when this
// touches no row.
const QString updatePart = QStringLiteral("UPDATE 脏器列表1 SET DefaultMod = :zid WHERE 脏器 = :part");
const QString insertPart = QStringLiteral("INSERT INTO 脏器列表1 (脏器, DefaultMod, DisPlayIndex, 费用, iCode, ClassName) "
                                          "VALUES (:part, :zid, :index, :fee, :icode, :class)");

// A folder row has no parent key, no texts (so TemplateTexts::isEmpty is true and insertTemplate
// refuses it) and uses the organ name as its caption.
TemplateDemoRow folder(const QString &key, const QString &organ)
{
    return {key, QString(), organ, QString(), QString(), organ};
}

// The parent key doubles as the organ column, which works only because every folder's key is its
// organ name.
TemplateDemoRow node(const QString &key, const QString &parent, const QString &caption, const QString &findings,
                     const QString &impression)
{
    return {key, parent, caption, findings, impression, parent};
}

} // namespace

// Order matters: each folder comes before its nodes, because install() resolves parentKey from
// zids filled by earlier rows; a node listed before its folder would get fid 0 and land at the top
// level. The bracketed, bar-separated words in the texts are what the choice markup turns into
// clickable choice words.
QList<TemplateDemoRow> TemplateDemoData::rows()
{
    const QString liver = QStringLiteral("肝脏");
    const QString gallbladder = QStringLiteral("胆囊");
    const QString pancreas = QStringLiteral("胰腺");
    const QString spleen = QStringLiteral("脾脏");
    const QString kidneys = QStringLiteral("双肾");
    const QString thyroid = QStringLiteral("甲状腺");
    const QString breast = QStringLiteral("乳腺");
    return {
        folder(liver, liver),
        node(QStringLiteral("肝脏/正常"), liver, QStringLiteral("肝脏正常"),
             QStringLiteral("肝脏[大小正常|增大|缩小]，形态规整，包膜光滑，肝实质回声[均匀|欠均匀|不均匀]，"
                            "肝内管道结构清晰，门静脉内径正常。"),
             QStringLiteral("肝脏[未见明显异常|大小形态未见明显异常]")),
        node(QStringLiteral("肝脏/脂肪肝"), liver, QStringLiteral("脂肪肝"),
             QStringLiteral("肝脏[增大|大小正常]，形态饱满，肝实质回声[弥漫性增强|前场增强]、细密，"
                            "后场回声[衰减|明显衰减]，肝内管道结构显示欠清。"),
             QStringLiteral("[轻度|中度|重度]脂肪肝")),
        node(QStringLiteral("肝脏/囊肿"), liver, QStringLiteral("肝囊肿"),
             QStringLiteral("肝[右|左]叶内可见一无回声区，大小约__×__mm，边界清，壁薄光滑，后方回声增强。"),
             QStringLiteral("肝[右|左]叶囊肿")),
        folder(gallbladder, gallbladder),
        node(QStringLiteral("胆囊/正常"), gallbladder, QStringLiteral("胆囊正常"),
             QStringLiteral("胆囊[大小正常|充盈良好]，壁光滑，厚约2mm，腔内透声[好|尚可]，未见明显异常回声。"),
             QStringLiteral("胆囊未见明显异常")),
        node(QStringLiteral("胆囊/结石"), gallbladder, QStringLiteral("胆囊结石"),
             QStringLiteral("胆囊[大小正常|增大]，壁[毛糙|光滑]，腔内可见[一个|数个]强回声团，后方伴声影，"
                            "随体位改变[移动|不移动]。"),
             QStringLiteral("胆囊结石")),
        folder(pancreas, pancreas),
        node(QStringLiteral("胰腺/正常"), pancreas, QStringLiteral("胰腺正常"),
             QStringLiteral("胰腺[大小形态正常|显示清晰]，实质回声均匀，主胰管未见扩张。"),
             QStringLiteral("胰腺未见明显异常")),
        folder(spleen, spleen),
        node(QStringLiteral("脾脏/正常"), spleen, QStringLiteral("脾脏正常"),
             QStringLiteral("脾脏[大小正常|形态正常]，厚约__mm，实质回声均匀，脾门静脉不宽。"),
             QStringLiteral("脾脏未见明显异常")),
        node(QStringLiteral("脾脏/脾大"), spleen, QStringLiteral("脾大"),
             QStringLiteral("脾脏[增大|明显增大]，厚约__mm，肋下可及，实质回声均匀。"),
             QStringLiteral("脾[大|明显增大]")),
        folder(kidneys, kidneys),
        node(QStringLiteral("双肾/正常"), kidneys, QStringLiteral("双肾正常"),
             QStringLiteral("双肾[大小形态正常|形态正常]，包膜光滑，皮髓质分界清，集合系统未见分离，"
                            "未见明显异常回声。"),
             QStringLiteral("双肾未见明显异常")),
        node(QStringLiteral("双肾/结石"), kidneys, QStringLiteral("肾结石"),
             QStringLiteral("[左|右]肾内可见强回声，大小约__mm，后方伴声影，集合系统[未见分离|轻度分离]。"),
             QStringLiteral("[左|右]肾结石")),
        folder(thyroid, thyroid),
        node(QStringLiteral("甲状腺/正常"), thyroid, QStringLiteral("甲状腺正常"),
             QStringLiteral("甲状腺两侧叶及峡部[大小正常|形态正常]，包膜完整，实质回声[均匀|欠均匀]，"
                            "CDFI：血流信号未见明显异常。"),
             QStringLiteral("甲状腺未见明显异常")),
        node(QStringLiteral("甲状腺/结节"), thyroid, QStringLiteral("甲状腺结节"),
             QStringLiteral("甲状腺[右|左]叶可见一[低回声|等回声|混合回声]结节，大小约__×__mm，"
                            "边界[清|欠清]，形态[规则|不规则]。"),
             QStringLiteral("甲状腺[右|左]叶结节，TI-RADS [3|4a|4b]类")),
        folder(breast, breast),
        node(QStringLiteral("乳腺/正常"), breast, QStringLiteral("乳腺正常"),
             QStringLiteral("双侧乳腺腺体[结构清晰|层次清楚]，回声[均匀|欠均匀]，未见明显占位。"),
             QStringLiteral("双侧乳腺未见明显异常")),
        node(QStringLiteral("乳腺/增生"), breast, QStringLiteral("乳腺增生"),
             QStringLiteral("双侧乳腺腺体[增厚|结构紊乱]，回声[粗糙|不均匀]，可见散在低回声区。"),
             QStringLiteral("双侧乳腺增生")),
    };
}

// Each defaultKey must equal a key from rows(); a key that matches none links the part to -1,
// which defaultTemplate reports as no default template.
QList<TemplateDemoPart> TemplateDemoData::parts()
{
    const QString abdomen = QStringLiteral("腹部");
    const QString superficial = QStringLiteral("浅表");
    return {
        {QStringLiteral("肝脏"), QStringLiteral("肝脏/正常"), QStringLiteral("35"), QStringLiteral("US0101"), abdomen},
        {QStringLiteral("胆囊"), QStringLiteral("胆囊/正常"), QStringLiteral("25.5"), QStringLiteral("US0102"), abdomen},
        {QStringLiteral("胰腺"), QStringLiteral("胰腺/正常"), QStringLiteral("25.5"), QStringLiteral("US0103"), abdomen},
        {QStringLiteral("脾脏"), QStringLiteral("脾脏/正常"), QStringLiteral("20"), QStringLiteral("US0104"), abdomen},
        {QStringLiteral("双肾"), QStringLiteral("双肾/正常"), QStringLiteral("30"), QStringLiteral("US0105"), abdomen},
        {QStringLiteral("甲状腺"), QStringLiteral("甲状腺/正常"), QStringLiteral("40"), QStringLiteral("US0201"), superficial},
        {QStringLiteral("乳腺"), QStringLiteral("乳腺/正常"), QStringLiteral("45.8"), QStringLiteral("US0202"), superficial},
    };
}

Result<int> TemplateDemoData::install(DbConnection &connection)
{
    // A closed connection is an error, unlike an already filled table, which is not.
    if (!connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    SqlStatement present(connection, QStringLiteral("demoTemplatesPresent"), countNodes);
    if (Status ran = present.exec(); !ran)
        return ran.error();
    // Any existing row, demo or not, leaves the database untouched and reports 0, so repeated
    // calls insert nothing twice.
    if (present.next() && present.integer(QStringLiteral("n")) > 0)
        return 0;

    // A failed begin is returned before any statement has run.
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    QHash<QString, int> zids;
    for (const TemplateDemoRow &row : rows()) {
        // A parent key missing from the map also falls back to 0, placing the node at the top
        // level.
        const int fid = row.parentKey.isEmpty() ? 0 : zids.value(row.parentKey, 0);
        SqlStatement insert(connection, QStringLiteral("demoTemplateInsert"), insertNode);
        insert.bind(QStringLiteral("fid"), fid)
            .bindText(QStringLiteral("caption"), row.caption)
            .bindText(QStringLiteral("findings"), row.findings)
            .bindText(QStringLiteral("impression"), row.impression)
            .bindText(QStringLiteral("organ"), row.organ);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
        SqlStatement select(connection, QStringLiteral("demoTemplateZid"), selectNode);
        select.bind(QStringLiteral("fid"), fid).bindText(QStringLiteral("caption"), row.caption);
        if (Status ran = select.exec(); !ran)
            return ran.error();
        // No row after a successful insert is reported as DbNotFound naming the row key.
        if (!select.next())
            return makeError(ErrorCode::DbNotFound, QStringLiteral("demoTemplateZid: ") + row.key);
        // Recorded for later rows and for the parts loop, both of which look nodes up by key.
        zids.insert(row.key, select.integer(QStringLiteral("zid")));
    }

    // index is raised before use, so display indexes run 1 to 7 in parts() order; parts that
    // already exist keep their own index.
    int index = 0;
    for (const TemplateDemoPart &part : parts()) {
        ++index;
        // The zid is bound as text; for example, if 肝脏/正常 received zid 2, DefaultMod of 肝脏 becomes
        // "2", and a key without a zid gives "-1".
        const QString zid = QString::number(zids.value(part.defaultKey, -1));
        SqlStatement update(connection, QStringLiteral("demoPartLink"), updatePart);
        update.bindText(QStringLiteral("zid"), zid).bindText(QStringLiteral("part"), part.part);
        if (Status ran = update.exec(); !ran)
            return ran.error();
        // rowsAffected 0 means the part is not listed yet; then it is inserted with its fee, code
        // and class.
        if (update.rowsAffected() > 0)
            continue;
        SqlStatement insert(connection, QStringLiteral("demoPartInsert"), insertPart);
        insert.bindText(QStringLiteral("part"), part.part)
            .bindText(QStringLiteral("zid"), zid)
            .bind(QStringLiteral("index"), index)
            .bindText(QStringLiteral("fee"), part.fee)
            .bindText(QStringLiteral("icode"), part.icode)
            .bindText(QStringLiteral("class"), part.className);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    // The count of rows(): 7 folders plus 14 nodes, so 21.
    return int(rows().size());
}

} // namespace sd
