/*
 * Defines the station's database schema as data: tables with coded column types, views, plain
 * indexes and key indexes. create applies that schema to SQLite or PostgreSQL. When the stamped
 * version is below currentVersion, create works inside one transaction: it adds missing tables and
 * columns, runs the version steps that drop or convert older objects, makes missing views and
 * indexes, and appends a version stamp. The user-number unique index and the optional demo rows
 * are attempted on every call. exists answers each presence question from the back end's
 * catalogue, and the lookup functions read the same tables array that create builds from.
 */
#include "app/DbSchema.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"

#include <QDateTime>
#include <QDir>

namespace sd::DbSchema {

namespace {

// Column types, as the station reads and writes them:
//   I identity key, A<n> non-Unicode text, S<n> text of n characters, M unbounded text,
//   N 32-bit integer, B bit (integer 0/1), D date-time, C currency.
struct Table
{
    // The table name is used as written, both in CREATE TABLE and in lookups; columnNames and
    // textWidth compare it case-insensitively.
    const char *name;
    // Each type code is a letter, optionally followed by a width; parseColumns splits the string,
    // and columnType maps each code.
    const char *columns; // "name:type,name:type,..."
    // Hospital-side objects (views in a hospital's database) that exist here as plain
    // tables so that a standalone station works; deployments replace them.
    bool standIn = false;
};

// clang-format off
const Table tables[] = {
    {"patient",
     "id:I,csid:A255,name:S255,sex:S255,age:S255,ageunit:S255,songjianpart:S255,patientsource:S255,"
     "bednum:S255,zhuyuannum:S255,menzhennum:S255,tiJianNum:S255,shenqingdoc:S255,linchuanzhenduan:M,"
     "jianchadoc:S255,baogaodoc:S255,shenhedoc:S255,jinchasuojian:M,jianchajielun:M,jianyi:M,"
     "yinyangxing:S255,shebeixinghao:S255,baogaoriqi:D,baogaoshijian:D,jianchapart:S255,partnum:N,"
     "suifang:M,money:C,imageY:B,imagepath:S255,imagenum:N,cdrw:B,cdno:S255,rep_format:S255,lock:B,"
     "DOCuser:S50,DOCuserGH:S50,dizhi:S255,telnum:S255,hunfou:S255,yunci:S255,canci:S255,shebalhao:S255,"
     "PatientHISnum:S255,minzu:S255,jianchazhuangtai:B,yunqiz:S255,yunqit:S255,liushuihao:N,"
     "yuejingmoqi:D,fuzhuzhenduan:S255,WorkRoomName:S50,State:B,ReportState:B,DoubleCheck:B,"
     "Ris_PatientId:S500,HuiZhenDoc:S50,UPtoRis:B,UPtoTJ:B,UPtoEmr:B,UPToHis:B,UptoZJK:B,"
     "ImgUpLoadToCSServer:B,EnName:S100,CeLiangGrid:M,RecordPath:S300,WorkRoomClass:S50,idCard:S50,"
     "TanTouRate:S50,TiXing:S50,ImgQuality:S50,BingQu:S50,JZCardNo:S50,TanTouXingHao:S50,"
     "CEGridFileName_mod:S255,CeLiang_txt:M,SQDScaned:B,SQDSubPath:S255,SQDImg:S255,BSuiFang:B,"
     "jBingQu:S50,ZhunShengZhengNo:S50,ExFieldBit0:B,ExFieldBit1:B,ExFieldBit2:B,ExFieldBit3:B,"
     "ExFieldBit4:B,ExFiedInt0:N,ExFiedInt1:N,ExFiedInt2:N,ExFiedInt3:N,ExFiedInt4:N,"
     "ExFiedNvarchar0:S2000,ExFiedNvarchar1:S2000,ExFiedNvarchar2:S2000,ExFiedNvarchar3:S2000,"
     "ExFiedNvarchar4:S2000,PrintedCount:N,CeLiang_Rtf:M,rtf_suoJian:M,rtf_jieLun:M,HisItemId:S50,"
     "hbsqdguid:S50,capReportstatus:N,WeriteReportStatus:N,LastEditRoom:S50,LastEditDate:D,"
     "DocGH:S50,sqdTag:S255"},
    // Users and rights; the right bits live here and vusermanger shows them.
    {"csdoctor",
     "id:I,工号:N,姓名:S50,密码:S255,SecondPwd:S255,roleid:N,Bdisplay:B,displayIndex:N,Logined:B,"
     "输入法:S100,B_DengJi:B,B_DelRecord:B,B_EditReport:B,B_PrinttoPaper:B,B_uptoPacs:B,"
     "B_SysSetup:B,B_EditOtherReport:B,B_inAndOut:B,B_EditReportOnPrintView:B,"
     "B_ChangeJianChaDocNameOnEditEditReport:B,B_ChangeSheHeDocNameOnEditEditReport:B,"
     "B_CanPrintAfter7Day:B,B_DisablReportAfterPrint:B,B_EnablePrintNoName:B,B_useGreenMethod:B,"
     "B_EnableInputPname:B,B_EnableEditMod:B,B_HisFeeChange:B,B_IsManger:B,B_CanUseSecondPwd:B"},
    {"usis_role", "roleId:I,RoleName:S50"},
    // Dictionaries and lists.
    // ExFieldItemName: a viewer's look-up statement (version 5).
    {"ExFieldItemLst", "id:I,ExFieldName:S100,ExFieldItemName:S2000,ExFieldItemValues:S2000"},
    {"临床诊断", "id:I,临床诊断:S255"},
    {"辅助诊断", "id:I,辅助诊断:S255"},
    {"设备型号", "id:I,设备型号:S255"},
    {"shenqingdoc", "id:I,科室名称:S255,姓名:S50"},
    {"WorkRoom", "id:I,WorkRoomName:S50,WorkRoomClass:S50,roomid:N"},
    {"ServerImagePath", "id:I,ServerName:S50,ImagePath:S500,localImagePath:S500"},
    // Queue and registration.
    {"当日队列表",
     "lid:I,超声号:A255,当日流水号:N,预约登记号:S50,排号状态:S50,后台采集:B,姓名:S255,性别:S50,"
     "已采图像:N,检查时间:D,登记时间:D,预约时间:D,id:N,Reported:B,图像路径:S255,WorkRoomName:S50"},
    {"Queue_DuiLie", "dlid:I,dlname:S50,Defaultyxj:N"},
    {"Queue_Room", "roomid:I,roomBianHao:S50,roomName:S50,DisplayOrder:N,RoomJianShu:S50,status:S20,dlid:N"},
    {"Queue_YouXianJi", "yxid:I,yxjName:S50,youxianji:N"},
    {"Queue_ZiDuiLie",
     "ZDLID:I,PaiDuiHao:S50,hjstate:N,lastRoomId:N,beizhu:S255,subImagePath:S255,dlid:N,yxid:N,"
     "zhuanZhenState:N,PatientName:S255,sex:S50,age:S50,ageunit:S50,PatientFrom:S50,CheckPart:S255,"
     "statTime:D,IsPred:N,Doctor:S50,PDStatite:S50,FullHisNo:S50,moneyS:S50,LinChuang_ZhengDuan:S255,"
     "linchuang_Doctor:S50,DangAnHao:S50,ZhuYuanHao:S50,Bed_Hao:S50,LianXiFangShi:S100,items:S2000,"
     "LastEditDate:D,"
     // The room the desk assigned (NULL: the public room) and the patient's values that
     // "载入基本信息到病例" and the arrival's record read (version 10).
     "roomid:N,menzhenhao:S50,LinChuang_Keshi:S100,address:S255,idcardNo:S50,ybkh:S50,itemCodes:S255,"
     "patientGuid:S64,studyGuid:S64"},
    {"queue_WorkLister_BeiZhu", "orderid:S20,speakstr:S255"},
    {"ShenQingDan", "sqdid:S50,sqdFileName:S255"},
    {"ExamsScheduled",
     "eid:I,AccessionNumber:S64,PatientID:S64,Surname:S100,Forename:S100,Sex:S16,DateOfBirth:S20,"
     "ReferringPhysician:S100,PerformingPhysician:S100,Modality:S16,ExamDateAndTime:D,ExamRoom:S50,"
     "StudyUID:S128,AE_Title:S64"},
    {"ReceivedImg",
     "ID:I,PatientID:S64,name:S255,sex:S16,ExamDateTime:D,ImgPath:S500,Readed:B,StudyUID:S128,WorkRoomName:S50"},
    // Background capture entries; tdate is the creation time the station writes (local).
    {"tmpcap", "id:I,tmpAccnu:S50,tmppath:S500,tname:S255,imgCont:N,used:B,WorkRoom:S50,tdate:D"},
    // Hospital interfaces.
    // The request-form panel's columns (version 9).
    {"interface_patient",
     "id:I,gid:S50,Patientid:S50,pname:S255,psex:S16,Pbirthday:D,mzh:S50,psouce:S50,jzkh:S50,idcard:S50,ybkh:S50,"
     "otherid:S50,address:S255,phone:S50"},
    {"Interface_study",
     "id:I,patientid:S50,Studyid:S50,accnu:S50,gid:S50,stuname:S255,sdate:D,status:S50,clideptname:S100,"
     "CliSQdoctor:S50,Clilinchuanzhenduan:S2000,linchuanzhengzhuang:S2000,FeeMoney:C"},
    // hbSQDid, displayindex and smoney (version 5): the examination's own request items
    // (sp_CreateSelfSqd) belong to a combined request and carry their fee, so that
    // v_SQD_Items lists them.
    {"Inteface_item",
     "id:I,Studyid:S50,itemid:S50,itemname:S255,fph:S50,accnu:S50,feetag:S20,hbSQDid:S50,displayindex:N,smoney:C,"
     "itemfree:C,sqdate:D,sqdept:S100,sqdoctor:S50"},
    {"Interface_Free", "id:I,freeitemid:S50,freeitemname:S255,freemoney:C,itemid:S50,studyid:S50"},
    // Report authoring (the template tables also live here for a standalone station).
    {"脏器列表1", "zid:I,脏器:S255,费用:C,iCode:S50,DefaultMod:S255,DisPlayIndex:N,ClassName:S50"},
    {"组合", "id:I,组合:S255,部位:S2000,费用:C"},
    // The examination category, method and route lists (version 5).
    {"JC_Class", "id:I,cname:S100"},
    {"jc_method", "id:I,cname:S100"},
    {"jc_TuJing", "id:I,cname:S100"},
    {"常见病变", "zid:I,fid:N,疾病名称:S255,超声表现:M,超声诊断:M,脏器:S255"},
    // Measurement items: the group, the item name (a unit in braces), the usual values
    // separated by ";" and the order within the group (version 4).
    {"测量", "id:I,clClass:S100,item:S255,clValue:S2000,xh:N"},
    {"JcResult",
     "Rid:I,csid:A255,jcMethod:S100,jcBuWei:S255,JCDaLei:S100,jcTuJing:S100,ImgQuality:S50,JCSuoJian:M,"
     "jcJieLun:M,JcJianYi:M,ReportState:B,State:B,UpToRis:B,ItemName:S255,itemCode:S50"},
    {"ris_model", "id:I,isroot:B,parent:N,users:S255,modality:S50,name:S255,a:M,b:M,doccode:S50"},
    {"class3", "Class3ID:I,Class2ID:N,Class3Name:S255"},
    {"class4", "Class4Id:I,Class3ID:N,Class4Name:S255"},
    {"tblgroup", "GroupId:I,Class4Id:N,GroupType:S20,IsDefault:B"},
    {"item", "ItemId:I,GroupId:N,ItemType:S20,itemName:S255"},
    {"Content", "id:I,ItemId:N,ContentName:M"},
    {"citiao", "cid:I,cvalue:M,c_Class:S100"},
    {"tsfh", "fid:I,tname:S255,cvalue:M,t_Class:S100"},
    // Stand-ins for views the hospital side provides.
    {"vDengJi",
     "Accnu:S64,brxm:S255,sex:S16,Age:S20,AgeUnit:S20,sq_keshi:S100,ZhuYuanHao:S50,menzhenhao:S50,"
     "TiJianHao:S50,Bed_Hao:S50,Phone:S50,CheckPart:S255,Lczd:S2000,PatientID:S64,DJ_date:D,modality:S16,"
     "ksmc:S100,SqdImg:S500,jcState:N,SQ_item:S255,SQ_itemDM:S50,BingQu:S50,idcardno:S50,sq_doctor:S50,"
     "address:S255,ybkh:S50,PatientFrom:S50,FullHisNo:S50,SqdScaned:B,id:N", true},
    {"vSqdPath", "tValue:S500", true},
    {"v_patient_ItemStatus",
     "studyid:S50,Itemid:S50,itemname:S255,feeTag:S20,accnu:S50,Ris_PatientId:S500,patientsource:S255,"
     "deptcode:S50,DocGH:S50,iDBName:S100,baogaoriqi:D,name:S255,WorkRoomName:S50,feetagall:S50,"
     "sex:S16,age:S20", true},
};
// clang-format on

const char *const rightBits[] = {
    "B_DengJi", "B_DelRecord", "B_EditReport", "B_PrinttoPaper", "B_uptoPacs", "B_SysSetup",
    "B_EditOtherReport", "B_inAndOut", "B_EditReportOnPrintView", "B_ChangeJianChaDocNameOnEditEditReport",
    "B_ChangeSheHeDocNameOnEditEditReport", "B_CanPrintAfter7Day", "B_DisablReportAfterPrint",
    "B_EnablePrintNoName", "B_useGreenMethod", "B_EnableInputPname", "B_EnableEditMod", "B_HisFeeChange",
    "B_IsManger", "B_CanUseSecondPwd"};

// A view's name with the SELECT that follows "CREATE VIEW name AS" when create makes it.
struct View
{
    const char *name;
    QString select;
};

// The list is built on each call because vusermanger's column list is assembled at run time from
// rightBits.
QList<View> views()
{
    QString rights;
    // For example, the first two bits give ", d.B_DengJi, d.B_DelRecord", which is appended after
    // d.输入法 in the select list.
    for (const char *bit : rightBits)
        rights += QStringLiteral(", d.%1").arg(QLatin1String(bit));
    return {
        {"vusermanger",
         QStringLiteral("SELECT d.id AS ID, d.工号, d.姓名, r.RoleName AS 类别, d.密码, d.SecondPwd, d.roleid, "
                        "d.Bdisplay, d.displayIndex, d.Logined, d.输入法")
             + rights + QStringLiteral(" FROM csdoctor d LEFT JOIN usis_role r ON r.roleId = d.roleid")},
        // roomid/roomName: the room the desk assigned, the public room ("公共诊室") when
        // none was; LastHjroom: the room that holds the entry (lastRoomId), version 10.
        {"queue_duiLieingView",
         QStringLiteral(
             "SELECT z.ZDLID AS zdlid, z.PaiDuiHao, z.PatientName, z.sex, z.age, z.ageunit, z.PatientFrom, "
             "z.hjstate, z.beizhu, z.CheckPart, h.roomName AS LastHjroom, a.roomName, "
             "COALESCE(z.roomid, (SELECT min(p.roomid) FROM Queue_Room p WHERE p.roomName = '公共诊室'), -1) AS roomid, "
             "z.yxid, z.statTime, y.yxjName, y.youxianji, z.IsPred, z.dlid, q.dlname AS DLName, z.Doctor, z.PDStatite, "
             "z.FullHisNo, z.moneyS, z.LinChuang_ZhengDuan, z.linchuang_Doctor, z.DangAnHao, z.ZhuYuanHao, "
             "z.Bed_Hao, z.LianXiFangShi, z.items, z.LastEditDate, z.lastRoomId "
             "FROM Queue_ZiDuiLie z LEFT JOIN Queue_Room h ON h.roomid = z.lastRoomId "
             "LEFT JOIN Queue_Room a ON a.roomid = COALESCE(z.roomid, "
             "(SELECT min(p.roomid) FROM Queue_Room p WHERE p.roomName = '公共诊室')) "
             "LEFT JOIN Queue_YouXianJi y ON y.yxid = z.yxid LEFT JOIN Queue_DuiLie q ON q.dlid = z.dlid")},
        // The items of the combined requests, as a hospital's view lists them; an item
        // without a fee of its own takes the sum of its fee rows (version 5; before, a
        // stand-in table).
        {"v_SQD_Items",
         QStringLiteral("SELECT i.Studyid AS studyid, i.itemid AS itemid, i.itemname AS itemname, i.feetag AS feetag, "
                        "i.accnu AS accnu, i.displayindex AS displayindex, COALESCE(i.smoney, (SELECT sum(f.freemoney) "
                        "FROM Interface_Free f WHERE f.itemid = i.itemid), 0) AS smoney, i.hbSQDid AS hbsqdid "
                        "FROM Inteface_item i")},
        // The fee rows of the billing items, as a hospital's view lists them (version 5;
        // before, an empty stand-in table, which gave every item a fee of nothing).
        {"v_tb_inteerface_item", QStringLiteral("SELECT f.itemid AS itemid, f.freemoney AS freemoney FROM Interface_Free f")},
        // The scanned form of each examination: the form folder ("申请单路径") followed by
        // the stored name of the ShenQingDan row the record's sqdTag points to (version 9;
        // before, an empty stand-in table).
        {"v_ScanSQD",
         QStringLiteral("SELECT p.csid AS csid, (SELECT max(d.ExFieldItemValues) FROM ExFieldItemLst d "
                        "WHERE d.ExFieldName = '申请单路径') || s.sqdFileName AS allpath "
                        "FROM patient p JOIN ShenQingDan s ON s.sqdid = p.sqdTag")},
    };
}

// A plain index: its name, its table, and a column list that is spliced into CREATE INDEX as
// written.
struct Index
{
    // The name is how create decides presence: an index with this name already present is left as
    // it is.
    const char *name;
    const char *table;
    // Several columns give a composite index in the order written, for example "WorkRoomName,
    // baogaoriqi".
    const char *columns;
};

// create makes every one of these as a non-unique index, and only when no index of that name
// exists.
const Index indexes[] = {
    {"ix_patient_room_date", "patient", "WorkRoomName, baogaoriqi"},
    {"ix_patient_date", "patient", "baogaoriqi"},
    {"ix_patient_lastedit", "patient", "LastEditRoom, LastEditDate"},
    // The record search's station, date range, follow-up, print state and name (version 11).
    {"ix_patient_search", "patient", "WorkRoomName, baogaoriqi, BSuiFang, ReportState, name"},
    // The room marks: a mark move finds the few holders by these, not by the room's rows.
    {"ix_patient_capmark", "patient", "capReportstatus"},
    {"ix_patient_writemark", "patient", "WeriteReportStatus"},
    // The today list's quick search selects by each of these (version 2).
    {"ix_patient_menzhennum", "patient", "menzhennum"},
    {"ix_patient_zhuyuannum", "patient", "zhuyuannum"},
    {"ix_patient_tijiannum", "patient", "tiJianNum"},
    {"ix_patient_ris_patientid", "patient", "Ris_PatientId"},
    {"ix_exfielditemlst_name", "ExFieldItemLst", "ExFieldName"},
    {"ix_serverimagepath_name", "ServerImagePath", "ServerName"},
    {"ix_jcresult_csid", "JcResult", "csid"},
    {"ix_today_queue_room_date", "当日队列表", "WorkRoomName, 检查时间"},
    {"ix_receivedimg_room_date", "ReceivedImg", "WorkRoomName, ExamDateTime"},
    // The waiting lists select by queue state and the holding room (version 10).
    {"ix_queue_ziduilie_state", "Queue_ZiDuiLie", "PDStatite, lastRoomId"},
    {"ix_csdoctor_number", "csdoctor", "工号"},
    {"ix_changjianbingbian_fid", "常见病变", "fid"},
    {"ix_zangqiliebiao1_part", "脏器列表1", "脏器"},
    {"ix_celiang_class", "测量", "clClass"},
};

// Keys that should be unique: unique where the rows allow it, else a plain index of the
// same column (an older database that already holds the same key twice keeps working).
struct KeyIndex
{
    // The name used when the column holds no duplicate values when create checks it.
    const char *unique;
    // The name used when duplicates exist. create makes neither index when either name is already
    // present, so a plain index stays plain even after the duplicates are gone.
    const char *plain;
    const char *table;
    // NULLs are ignored by the duplicate check, so any number of NULL keys still allows the unique
    // index.
    const char *column;
};

// The position of each entry matters: create's keyUnique list is filled in this order and read
// back by the same index.
const KeyIndex keyIndexes[] = {
    {"ux_patient_csid", "ix_patient_csid", "patient", "csid"},
    // A background entry's key is also its folder name: two stations never share one
    // (version 3).
    {"ux_tmpcap_tmpaccnu", "ix_tmpcap_tmpaccnu", "tmpcap", "tmpAccnu"},
};

// Only the first letter chooses the type; for A and S the digits after it become the varchar
// width. For example, "S255" and "A255" both give varchar(255).
QString columnType(const QString &code, DbProvider provider)
{
    const bool pg = provider == DbProvider::PostgreSQL;
    switch (code.at(0).toLatin1()) {
    case 'I':
        return pg ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case 'A':
    case 'S':
        return QStringLiteral("varchar(%1)").arg(code.mid(1));
    case 'M':
        return QStringLiteral("text");
    case 'N':
    // Bits are plain integers on both back ends; the 0/1 range is kept by the writers, not by a
    // constraint.
    case 'B':
        return QStringLiteral("integer");
    case 'D':
        // Dates are text on SQLite, in the form SqlDialect::dateText writes, and whole-second
        // timestamps on PostgreSQL.
        return pg ? QStringLiteral("timestamp(0)") : QStringLiteral("text");
    case 'C':
        return pg ? QStringLiteral("numeric(19,4)") : QStringLiteral("numeric");
    }
    // Unknown letters fall back to text.
    return QStringLiteral("text");
}

// Splits on every comma, then at the first colon of each part. For example, "id:I,csid:A255" gives
// the pairs (id, I) and (csid, A255).
QList<QPair<QString, QString>> parseColumns(const char *columns)
{
    QList<QPair<QString, QString>> list;
    for (const QString &part : QString::fromUtf8(columns).split(QLatin1Char(','))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        list.append({part.left(colon), part.mid(colon + 1)});
    }
    return list;
}

// IF NOT EXISTS makes re-running harmless. For example, usis_role on SQLite gives "CREATE TABLE IF
// NOT EXISTS usis_role (roleId INTEGER PRIMARY KEY AUTOINCREMENT, RoleName varchar(50))".
QString createTable(const Table &table, DbProvider provider)
{
    QStringList definitions;
    for (const auto &[name, type] : parseColumns(table.columns))
        definitions.append(name + QLatin1Char(' ') + columnType(type, provider));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QString::fromUtf8(table.name), definitions.join(QStringLiteral(", ")));
}

// Runs one statement and returns only its Status; rows and counts are not read.
Status run(DbConnection &connection, const QString &name, const QString &sql)
{
    SqlStatement statement(connection, name, sql);
    return statement.exec();
}

// kind is "table", "view" or "index". Names are compared in lower case: on SQLite both sides are
// lowered, and on PostgreSQL, which folds unquoted names, the catalogue name is matched against
// lower(:name). For example, "queue_duiLieingView" is found as "queue_duilieingview".
Result<bool> exists(DbConnection &connection, const QString &kind, const QString &name)
{
    QString sql;
    QString type = kind;
    if (connection.provider() == DbProvider::SQLite) {
        // On SQLite the kind is compared with sqlite_master's type column directly, so it must be
        // the exact word "table", "view" or "index".
        sql = QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = :type AND lower(name) = lower(:name)");
    } else if (kind == QLatin1String("index")) {
        sql = QStringLiteral("SELECT count(*) AS n FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname = lower(:name)");
        // pg_indexes has no type column, so the type is cleared, and :type is then left unbound
        // below.
        type.clear();
    } else {
        sql = QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE table_schema = current_schema() "
                             "AND table_name = lower(:name) AND table_type = :type");
        // information_schema spells the two kinds "VIEW" and "BASE TABLE"; any kind other than
        // "view" is treated as a table.
        type = kind == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("BASE TABLE");
    }
    SqlStatement statement(connection, QStringLiteral("schemaObjectExists"), sql);
    statement.bindText(QStringLiteral("name"), name);
    if (!type.isEmpty())
        statement.bindText(QStringLiteral("type"), type);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // No row, or a count of zero, gives false.
    return statement.next() && statement.integer(QStringLiteral("n")) > 0;
}

// Adds row to table when no row has keyColumn = row[keyColumn]; all values are text.
Result<bool> addDemoRow(DbConnection &connection, const QString &table, const QString &keyColumn,
                        const QList<QPair<QString, QString>> &row)
{
    // The key value is taken from the row's own entry for keyColumn; if the column appears more
    // than once, the last entry wins.
    QString key;
    for (const auto &[column, value] : row) {
        if (column == keyColumn)
            key = value;
    }
    // The table and key column are spliced into the SQL text; only the key value is bound.
    SqlStatement probe(connection, QStringLiteral("demoProbe"),
                       QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2 = :key").arg(table, keyColumn));
    probe.bindText(QStringLiteral("key"), key);
    if (Status ran = probe.exec(); !ran)
        return ran.error();
    // When a row with this key exists, nothing is inserted and false is returned, so a second demo
    // run adds no second copy.
    if (probe.next() && probe.integer(QStringLiteral("n")) > 0)
        return false;
    QStringList columns;
    QStringList holders;
    // Placeholders are numbered v0, v1 and so on by position, and the bindings below use the same
    // numbering.
    for (int i = 0; i < row.size(); ++i) {
        columns.append(row.at(i).first);
        holders.append(QStringLiteral(":v%1").arg(i));
    }
    SqlStatement insert(connection, QStringLiteral("demoInsert"),
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
    for (int i = 0; i < row.size(); ++i)
        insert.bindText(QStringLiteral("v%1").arg(i), row.at(i).second);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    // true reports that one row was inserted.
    return true;
}

// True when key's table exists and holds one key value in several rows.
Result<bool> hasDuplicates(DbConnection &connection, const KeyIndex &key)
{
    // A table that does not exist yet cannot hold clashes; the false or error from exists is
    // returned as is.
    Result<bool> present = exists(connection, QStringLiteral("table"), QString::fromUtf8(key.table));
    if (!present || !present.value())
        return present;
    // Counts the distinct values that occur more than once, ignoring NULLs. For example, csid
    // values A, A, B, NULL, NULL give 1.
    SqlStatement clash(connection, QStringLiteral("keyClash ") + QString::fromUtf8(key.unique),
                       QStringLiteral("SELECT count(*) AS n FROM (SELECT %1 FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 HAVING count(*) > 1) c")
                           .arg(QString::fromUtf8(key.column), QString::fromUtf8(key.table)));
    if (Status ran = clash.exec(); !ran)
        return ran.error();
    return clash.next() && clash.integer(QStringLiteral("n")) > 0;
}

// Collects every demo row first, then inserts each one through addDemoRow, then makes the folders.
// Returns how many rows were actually inserted.
Result<int> addDemoRows(DbConnection &connection, const QString &folder)
{
    using Row = QList<QPair<QString, QString>>;
    struct Demo
    {
        QString table;
        QString key;
        Row row;
    };
    // An absolute path, so the stored folder values do not depend on the working directory.
    const QString root = QDir(folder).absolutePath();
    QList<Demo> demo;
    // Each dictionary entry is keyed by ExFieldName, so a name already present keeps its existing
    // value.
    auto dictionary = [&](const QString &name, const QString &value) {
        demo.append({QStringLiteral("ExFieldItemLst"), QStringLiteral("ExFieldName"),
                     {{QStringLiteral("ExFieldName"), name}, {QStringLiteral("ExFieldItemValues"), value}}});
    };
    dictionary(QStringLiteral("科室代码"), QStringLiteral("501"));
    dictionary(QStringLiteral("病人来源"), QStringLiteral("门诊|住院|体检|其它|绿色通道"));
    dictionary(QStringLiteral("阴阳性默认值"), QStringLiteral("阴性"));
    // This folder value and the vSqdPath row below both point at root/sqd, which is among the
    // folders made at the end.
    dictionary(QStringLiteral("申请单路径"), root + QStringLiteral("/sqd"));
    dictionary(QStringLiteral("当日列表姓名列所在序号"), QStringLiteral("1"));
    dictionary(QStringLiteral("打印时部位为空时警告提示"), QStringLiteral("否"));
    dictionary(QStringLiteral("检查部位宽度"), QStringLiteral("120"));
    dictionary(QStringLiteral("工作列表检查部位宽度"), QStringLiteral("120"));
    // The confirmation view's left grid: one row per examination of the item view.
    dictionary(QStringLiteral("确费查询左侧sql列"),
               QStringLiteral("select distinct accnu as 超声号, name as 姓名, Ris_PatientId as 病人id, sex as 性别, "
                              "age as 年龄, patientsource as 病人来源, DocGH as 工号, feetagall as 确费状态, "
                              "WorkRoomName as 诊室, baogaoriqi as 日期, accnu"));
    // Each model, diagnosis and room is keyed by its own name column, so existing entries are
    // skipped one by one.
    for (const QString &model : {QStringLiteral("GE LOGIQ E9"), QStringLiteral("Philips EPIQ 7"), QStringLiteral("Mindray Resona 7")})
        demo.append({QStringLiteral("设备型号"), QStringLiteral("设备型号"), {{QStringLiteral("设备型号"), model}}});
    for (const QString &diagnosis : {QStringLiteral("腹痛待查"), QStringLiteral("胆囊结石"), QStringLiteral("早孕")})
        demo.append({QStringLiteral("临床诊断"), QStringLiteral("临床诊断"), {{QStringLiteral("临床诊断"), diagnosis}}});
    demo.append({QStringLiteral("WorkRoom"), QStringLiteral("WorkRoomName"),
                 {{QStringLiteral("WorkRoomName"), QStringLiteral("超声一室")}, {QStringLiteral("WorkRoomClass"), QStringLiteral("超声一科")}}});
    demo.append({QStringLiteral("WorkRoom"), QStringLiteral("WorkRoomName"),
                 {{QStringLiteral("WorkRoomName"), QStringLiteral("超声二室")}, {QStringLiteral("WorkRoomClass"), QStringLiteral("超声一科")}}});
    // Keyed by 科室名称, so each department gets one doctor row and a department already present is
    // skipped.
    const QList<QPair<QString, QString>> departments = {
        {QStringLiteral("内科"), QStringLiteral("张医生")}, {QStringLiteral("外科"), QStringLiteral("李医生")},
        {QStringLiteral("妇产科"), QStringLiteral("王医生")}, {QStringLiteral("儿科"), QStringLiteral("赵医生")},
        {QStringLiteral("体检中心"), QStringLiteral("陈医生")}};
    for (const auto &[department, doctor] : departments)
        demo.append({QStringLiteral("shenqingdoc"), QStringLiteral("科室名称"),
                     {{QStringLiteral("科室名称"), department}, {QStringLiteral("姓名"), doctor}}});
    // Each server row pairs a server-side folder with a local one; all four folders lie under root
    // and are created below.
    demo.append({QStringLiteral("ServerImagePath"), QStringLiteral("ServerName"),
                 {{QStringLiteral("ServerName"), QStringLiteral("CSServer1")},
                  {QStringLiteral("ImagePath"), root + QStringLiteral("/server/images")},
                  {QStringLiteral("localImagePath"), root + QStringLiteral("/images")}}});
    demo.append({QStringLiteral("ServerImagePath"), QStringLiteral("ServerName"),
                 {{QStringLiteral("ServerName"), QStringLiteral("RecordServer1")},
                  {QStringLiteral("ImagePath"), root + QStringLiteral("/server/videos")},
                  {QStringLiteral("localImagePath"), root + QStringLiteral("/videos")}}});
    // The examination descriptors' lists, with the defaults of "/config/默认" first.
    const QList<QPair<QString, QStringList>> categories = {
        {QStringLiteral("JC_Class"), {QStringLiteral("彩色超声"), QStringLiteral("黑白超声")}},
        {QStringLiteral("jc_method"), {QStringLiteral("彩色多谱勒"), QStringLiteral("二维超声")}},
        {QStringLiteral("jc_TuJing"), {QStringLiteral("经体表"), QStringLiteral("经阴道"), QStringLiteral("经直肠")}}};
    // Each category table gets its names in the order listed, keyed by cname.
    for (const auto &[table, names] : categories) {
        for (const QString &name : names)
            demo.append({table, QStringLiteral("cname"), {{QStringLiteral("cname"), name}}});
    }
    // The copied request forms' folder and one HIS patient with two request forms, their
    // items and fee lines, for the request-form panel.
    demo.append({QStringLiteral("vSqdPath"), QStringLiteral("tValue"), {{QStringLiteral("tValue"), root + QStringLiteral("/sqd")}}});
    // One patient, gid DEMO-G1, to which both request forms below refer through gid and Patientid
    // P0001.
    demo.append({QStringLiteral("interface_patient"), QStringLiteral("gid"),
                 {{QStringLiteral("gid"), QStringLiteral("DEMO-G1")}, {QStringLiteral("Patientid"), QStringLiteral("P0001")},
                  {QStringLiteral("pname"), QStringLiteral("张三")}, {QStringLiteral("psex"), QStringLiteral("男")},
                  {QStringLiteral("Pbirthday"), QStringLiteral("1989-06-01 00:00:00")}, {QStringLiteral("mzh"), QStringLiteral("M0001")},
                  {QStringLiteral("psouce"), QStringLiteral("门诊")}, {QStringLiteral("jzkh"), QStringLiteral("C0001")},
                  {QStringLiteral("address"), QStringLiteral("示例路1号")}, {QStringLiteral("phone"), QStringLiteral("010-1234567")}}});
    // Field order within each form: Studyid, stuname, clideptname, CliSQdoctor,
    // Clilinchuanzhenduan, FeeMoney.
    const QList<QStringList> forms = {{QStringLiteral("DEMO-S1"), QStringLiteral("肝胆脾彩超"), QStringLiteral("内科"), QStringLiteral("张医生"),
                                       QStringLiteral("腹痛待查"), QStringLiteral("120")},
                                      {QStringLiteral("DEMO-S2"), QStringLiteral("甲状腺彩超"), QStringLiteral("外科"), QStringLiteral("李医生"),
                                       QStringLiteral("颈部肿物"), QStringLiteral("80")}};
    for (const QStringList &form : forms)
        demo.append({QStringLiteral("Interface_study"), QStringLiteral("Studyid"),
                     {{QStringLiteral("Studyid"), form.at(0)}, {QStringLiteral("patientid"), QStringLiteral("P0001")},
                      {QStringLiteral("gid"), QStringLiteral("DEMO-G1")}, {QStringLiteral("stuname"), form.at(1)},
                      {QStringLiteral("sdate"), QStringLiteral("2024-03-05 08:30:00")}, {QStringLiteral("status"), QStringLiteral("已登记")},
                      {QStringLiteral("clideptname"), form.at(2)}, {QStringLiteral("CliSQdoctor"), form.at(3)},
                      {QStringLiteral("Clilinchuanzhenduan"), form.at(4)}, {QStringLiteral("FeeMoney"), form.at(5)},
                      {QStringLiteral("accnu"), QString()}}});
    const QList<QStringList> items = {{QStringLiteral("DEMO-S1"), QStringLiteral("DEMO-I1"), QStringLiteral("肝脏彩超"), QStringLiteral("FP1")},
                                      {QStringLiteral("DEMO-S1"), QStringLiteral("DEMO-I2"), QStringLiteral("胆囊彩超"), QStringLiteral("FP2")},
                                      {QStringLiteral("DEMO-S2"), QStringLiteral("DEMO-I3"), QStringLiteral("甲状腺彩超"), QStringLiteral("FP3")}};
    // Each item yields an Inteface_item row and an Interface_Free row whose freeitemid is the item
    // id plus "-F", for example DEMO-I1 and DEMO-I1-F. v_SQD_Items then joins the two by itemid.
    for (const QStringList &item : items) {
        demo.append({QStringLiteral("Inteface_item"), QStringLiteral("itemid"),
                     {{QStringLiteral("Studyid"), item.at(0)}, {QStringLiteral("itemid"), item.at(1)},
                      {QStringLiteral("itemname"), item.at(2)}, {QStringLiteral("fph"), item.at(3)},
                      {QStringLiteral("itemfree"), QStringLiteral("60")}, {QStringLiteral("sqdept"), QStringLiteral("内科")},
                      {QStringLiteral("sqdoctor"), QStringLiteral("张医生")}, {QStringLiteral("accnu"), QString()}}});
        demo.append({QStringLiteral("Interface_Free"), QStringLiteral("freeitemid"),
                     {{QStringLiteral("studyid"), item.at(0)}, {QStringLiteral("itemid"), item.at(1)},
                      {QStringLiteral("freeitemid"), item.at(1) + QStringLiteral("-F")},
                      {QStringLiteral("freeitemname"), item.at(2) + QStringLiteral("检查费")}, {QStringLiteral("freemoney"), QStringLiteral("50")}}});
    }
    // Only true results are counted. The first failure returns at once, and the rows inserted
    // before it stay in the caller's open transaction.
    int added = 0;
    for (const Demo &entry : std::as_const(demo)) {
        Result<bool> done = addDemoRow(connection, entry.table, entry.key, entry.row);
        if (!done)
            return done.error();
        added += done.value() ? 1 : 0;
    }
    // The folders are made even when every row already existed; the results of mkpath are not
    // checked.
    for (const QString &sub : {QStringLiteral("images"), QStringLiteral("videos"), QStringLiteral("server/images"),
                               QStringLiteral("server/videos"), QStringLiteral("sqd")})
        QDir(root).mkpath(sub);
    return added;
}

// Two registrations at once on PostgreSQL both pass the "number exists" check; only a
// unique index keeps the second out. A database that already holds the same number
// twice keeps working: the duplicates are reported for the administrator to resolve,
// and the next run makes the index.
// Version 4: the measurement items of versions 1 to 3 (clItem, clUnit, DisPlayIndex)
// move to item (the unit in braces), clValue and xh; the rows keep their id. The old
// columns stay for older stations of the department that still read them.
Status measurementItemsStep(DbConnection &connection, Report &report)
{
    // "WHERE 1 = 0" returns no rows but still yields the column list.
    SqlStatement probe(connection, QStringLiteral("columns of 测量"), QStringLiteral("SELECT * FROM 测量 WHERE 1 = 0"));
    if (Status ran = probe.exec(); !ran)
        return ran;
    // Column names are lowered so that the check matches however the back end spells them.
    QStringList have = probe.columns();
    for (QString &column : have)
        column = column.toLower();
    // Without clItem the table never had the old layout, and there is nothing to move.
    if (!have.contains(QStringLiteral("clitem")))
        return {};
    // For example, clItem "EF" with clUnit " % " gives item "EF{%}", and a blank clUnit leaves
    // "EF". Only rows whose item is still NULL change, so a re-run skips rows already moved.
    const QString sql = QStringLiteral(
        "UPDATE 测量 SET item = CASE WHEN TRIM(COALESCE(clUnit, '')) = '' THEN clItem "
        "ELSE clItem || '{' || TRIM(clUnit) || '}' END, xh = DisPlayIndex WHERE item IS NULL");
    if (Status ran = run(connection, QStringLiteral("measurement items to version 4"), sql); !ran)
        return ran;
    // Recorded in the report under created, although no schema object is made.
    report.created.append(QStringLiteral("data 测量.item"));
    return {};
}

// Version 5: the stand-in tables v_SQD_Items and v_tb_inteerface_item become views over
// the interface tables. A stand-in that holds rows (filled by hand or by an outside tool)
// is kept, and the administrator told; its view is then not made.
Status itemsViewStep(DbConnection &connection, Report &report)
{
    // The two names are checked one at a time: an absent table is skipped, and one that holds rows
    // is kept.
    for (const QString &name : {QStringLiteral("v_SQD_Items"), QStringLiteral("v_tb_inteerface_item")}) {
        Result<bool> table = exists(connection, QStringLiteral("table"), name);
        if (!table)
            return table.error();
        if (!table.value())
            continue;
        SqlStatement count(connection, QStringLiteral("rows of ") + name, QStringLiteral("SELECT count(*) AS n FROM %1").arg(name));
        if (Status ran = count.exec(); !ran)
            return ran;
        if (count.next() && count.integer(QStringLiteral("n")) > 0) {
            report.warnings.append(name + QStringLiteral(": the stand-in table holds rows; it stays a table and does not "
                                                         "list the interface tables' rows"));
            continue;
        }
        // Dropping the empty table frees the name, so create's view loop, which runs after this
        // step, makes the view.
        if (Status ran = run(connection, QStringLiteral("drop stand-in ") + name, QStringLiteral("DROP TABLE %1").arg(name)); !ran)
            return ran;
        report.created.append(QStringLiteral("dropped stand-in table ") + name);
    }
    return {};
}

// Version 10: the queue view shows the entry's assigned room and the room that holds
// it apart; the older view (one room, the holder) is dropped and made again below.
Status queueViewStep(DbConnection &connection, Report &report)
{
    // A missing view means there is nothing to replace.
    Result<bool> view = exists(connection, QStringLiteral("view"), QStringLiteral("queue_duiLieingView"));
    if (!view)
        return view.error();
    if (!view.value())
        return {};
    // The view loop in create sees only names and never compares definitions, so the old view is
    // dropped here and rebuilt there under the same name.
    if (Status ran = run(connection, QStringLiteral("drop view queue_duiLieingView"),
                         QStringLiteral("DROP VIEW queue_duiLieingView"));
        !ran)
        return ran;
    report.created.append(QStringLiteral("dropped view queue_duiLieingView"));
    return {};
}

// Version 9: the stand-in table v_ScanSQD becomes a view of the scanned forms, unless it
// holds rows (kept, with a warning, as itemsViewStep keeps its tables).
Status scannedFormViewStep(DbConnection &connection, Report &report)
{
    const QString name = QStringLiteral("v_ScanSQD");
    Result<bool> table = exists(connection, QStringLiteral("table"), name);
    if (!table)
        return table.error();
    if (!table.value())
        return {};
    SqlStatement count(connection, QStringLiteral("rows of ") + name, QStringLiteral("SELECT count(*) AS n FROM %1").arg(name));
    if (Status ran = count.exec(); !ran)
        return ran;
    if (count.next() && count.integer(QStringLiteral("n")) > 0) {
        report.warnings.append(name + QStringLiteral(": the stand-in table holds rows; it stays a table and does not "
                                                     "list the scanned forms"));
        return {};
    }
    if (Status ran = run(connection, QStringLiteral("drop stand-in ") + name, QStringLiteral("DROP TABLE %1").arg(name)); !ran)
        return ran;
    report.created.append(QStringLiteral("dropped stand-in table ") + name);
    return {};
}

// Runs on every call to create, whatever the version, so the index appears on the first run after
// the duplicates are resolved.
Status uniqueUserNumbers(DbConnection &connection, Report &report)
{
    const QString name = QStringLiteral("ux_csdoctor_number");
    Result<bool> present = exists(connection, QStringLiteral("index"), name);
    if (!present)
        return present.error();
    if (present.value())
        return {};
    // Lists each duplicated number with its row count, in number order; NULL numbers are left out.
    SqlStatement duplicates(connection, QStringLiteral("duplicateUserNumbers"),
                            QStringLiteral("SELECT 工号 AS number, count(*) AS n FROM csdoctor WHERE 工号 IS NOT NULL "
                                           "GROUP BY 工号 HAVING count(*) > 1 ORDER BY 工号"));
    if (Status ran = duplicates.exec(); !ran)
        return ran;
    QStringList found;
    // For example, numbers 7 twice and 12 three times give "7 (2), 12 (3)".
    while (duplicates.next())
        found.append(QStringLiteral("%1 (%2)").arg(duplicates.text(QStringLiteral("number"))).arg(duplicates.integer(QStringLiteral("n"))));
    if (!found.isEmpty()) {
        report.warnings.append(QStringLiteral("csdoctor: duplicate user numbers (工号 (rows)): %1; %2 not made until they are "
                                              "resolved")
                                   .arg(found.join(QStringLiteral(", ")), name));
        // Duplicates produce a warning, not an error, and create goes on without the index.
        return {};
    }
    // A failure here is returned as DbSchemaFailed, carrying the back end's detail.
    if (Status ran = run(connection, QStringLiteral("create index ") + name,
                         QStringLiteral("CREATE UNIQUE INDEX %1 ON csdoctor (工号)").arg(name));
        !ran)
        return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
    report.created.append(QStringLiteral("index ") + name);
    return {};
}

} // namespace

QStringList tableNames()
{
    QStringList names;
    for (const Table &table : tables)
        names.append(QString::fromUtf8(table.name));
    return names;
}

// Builds the whole view list, SQL included, just to read the names.
QStringList viewNames()
{
    QStringList names;
    for (const View &view : views())
        names.append(QString::fromUtf8(view.name));
    return names;
}

// The name is matched case-insensitively; an unknown name gives an empty list.
QStringList columnNames(const QString &name)
{
    QStringList names;
    for (const Table &table : tables) {
        if (QString::fromUtf8(table.name).compare(name, Qt::CaseInsensitive) == 0) {
            for (const auto &column : parseColumns(table.columns))
                names.append(column.first);
        }
    }
    return names;
}

// For example, textWidth("patient", "csid") is 255 and textWidth("ExamsScheduled", "Sex") is 16. A
// column that is not S or A, or is unknown, gives 0.
int textWidth(const QString &name, const QString &column)
{
    for (const Table &table : tables) {
        if (QString::fromUtf8(table.name).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &entry : parseColumns(table.columns)) {
            const QString type = entry.second;
            if (entry.first.compare(column, Qt::CaseInsensitive) == 0
                && (type.startsWith(QLatin1Char('S')) || type.startsWith(QLatin1Char('A'))))
                return type.mid(1).toInt();
        }
    }
    return 0;
}

// A database without sd_schema_version counts as version 0, which is how a fresh database or one
// made by another tool is told apart.
Result<int> version(DbConnection &connection)
{
    Result<bool> present = exists(connection, QStringLiteral("table"), QStringLiteral("sd_schema_version"));
    if (!present)
        return present.error();
    if (!present.value())
        return 0;
    // max(version) because each upgrade appends a stamp row instead of replacing the last one.
    SqlStatement statement(connection, QStringLiteral("schemaVersion"),
                           QStringLiteral("SELECT max(version) AS version FROM sd_schema_version"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    return statement.next() ? statement.integer(QStringLiteral("version")) : 0;
}

Result<Report> create(DbConnection &connection, bool demo, const QString &demoFolder)
{
    Report report;
    Result<int> before = version(connection);
    if (!before)
        return before.error();
    report.versionBefore = before.value();
    report.versionAfter = before.value();
    // A newer schema is refused before any transaction is opened, so nothing is changed.
    if (report.versionBefore > currentVersion)
        return makeError(ErrorCode::DbSchemaFailed,
                         QStringLiteral("database schema version %1 is newer than this program's %2")
                             .arg(report.versionBefore)
                             .arg(currentVersion));

    // All of create's changes, demo rows included, run in this one transaction and are committed
    // only at the end.
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    const DbProvider provider = connection.provider();

    // On a database already at currentVersion, everything up to the stamp is skipped; only
    // uniqueUserNumbers and the demo rows run.
    if (report.versionBefore < currentVersion) {
        // A database made by another tool may already hold rows with clashing keys
        // (examination numbers, background entries); there the key's index cannot be
        // unique and stays plain.
        QList<bool> keyUnique;
        // Duplicates are checked before any table is made or altered. keyUnique[k] is true when
        // keyIndexes[k]'s column can take a unique index.
        for (const KeyIndex &key : keyIndexes) {
            Result<bool> clashes = hasDuplicates(connection, key);
            if (!clashes)
                return clashes.error();
            keyUnique.append(!clashes.value());
        }

        for (const Table &table : tables) {
            const QString name = QString::fromUtf8(table.name);
            Result<bool> present = exists(connection, QStringLiteral("table"), name);
            if (!present)
                return present.error();
            // An existing table is never recreated; it only gains the columns it lacks.
            if (present.value()) {
                // A table made by an older or outside schema gets the columns it lacks.
                SqlStatement probe(connection, QStringLiteral("columns of ") + name,
                                   QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(name));
                if (Status ran = probe.exec(); !ran)
                    return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
                QStringList have = probe.columns();
                for (QString &column : have)
                    column = column.toLower();
                for (const auto &[column, type] : parseColumns(table.columns)) {
                    // Identity columns are never added by ALTER; the remaining names are compared
                    // in lower case against the probed columns.
                    if (type.startsWith(QLatin1Char('I')) || have.contains(column.toLower()))
                        continue;
                    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(name, column, columnType(type, provider));
                    if (Status ran = run(connection, QStringLiteral("add column ") + column, sql); !ran)
                        return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
                    report.created.append(QStringLiteral("column %1.%2").arg(name, column));
                }
                // This skips the CREATE TABLE below, which would be a no-op anyway because of IF
                // NOT EXISTS.
                continue;
            }
            if (Status ran = run(connection, QStringLiteral("create table ") + name, createTable(table, provider)); !ran)
                return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
            report.created.append(QStringLiteral("table ") + name);
        }
        if (report.versionBefore > 0 && report.versionBefore < 10) {
            if (Status replaced = queueViewStep(connection, report); !replaced)
                return makeError(ErrorCode::DbSchemaFailed, replaced.error().detail);
        }
        if (report.versionBefore > 0 && report.versionBefore < 7) {
            if (Status replaced = itemsViewStep(connection, report); !replaced)
                return makeError(ErrorCode::DbSchemaFailed, replaced.error().detail);
        }
        if (report.versionBefore > 0 && report.versionBefore < 9) {
            if (Status replaced = scannedFormViewStep(connection, report); !replaced)
                return makeError(ErrorCode::DbSchemaFailed, replaced.error().detail);
        }
        // A view that is already present is kept as it is; its definition is not compared.
        for (const View &view : views()) {
            const QString name = QString::fromUtf8(view.name);
            Result<bool> present = exists(connection, QStringLiteral("view"), name);
            if (!present)
                return present.error();
            if (present.value())
                continue;
            // A kept stand-in table of the same name (itemsViewStep).
            if (exists(connection, QStringLiteral("table"), name).valueOr(false))
                continue;
            if (Status ran = run(connection, QStringLiteral("create view ") + name,
                                 QStringLiteral("CREATE VIEW %1 AS %2").arg(name, view.select));
                !ran)
                return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
            report.created.append(QStringLiteral("view ") + name);
        }
        // This runs after the table loop, which has by then added the item and xh columns the
        // conversion writes.
        if (report.versionBefore > 0 && report.versionBefore < 4) {
            if (Status moved = measurementItemsStep(connection, report); !moved)
                return makeError(ErrorCode::DbSchemaFailed, moved.error().detail);
        }
        QList<Index> all(std::begin(indexes), std::end(indexes));
        QList<QPair<Index, bool>> toCreate;
        // A key column gets one index under the name that keyUnique chose, and only when neither
        // of its two names exists. For example, a clean csid gets UNIQUE ux_patient_csid, and csid
        // with duplicates gets plain ix_patient_csid.
        for (qsizetype k = 0; k < qsizetype(std::size(keyIndexes)); ++k) {
            const KeyIndex &key = keyIndexes[k];
            const bool haveUnique = exists(connection, QStringLiteral("index"), QString::fromUtf8(key.unique)).valueOr(false);
            const bool havePlain = exists(connection, QStringLiteral("index"), QString::fromUtf8(key.plain)).valueOr(false);
            if (!haveUnique && !havePlain)
                toCreate.append({Index{keyUnique.at(k) ? key.unique : key.plain, key.table, key.column}, keyUnique.at(k)});
        }
        for (const Index &index : all)
            toCreate.append({index, false});
        // Each index is checked by name again, so an index that already exists is skipped.
        for (const auto &[index, unique] : toCreate) {
            const QString name = QString::fromUtf8(index.name);
            Result<bool> present = exists(connection, QStringLiteral("index"), name);
            if (!present)
                return present.error();
            if (present.value())
                continue;
            // For example: "CREATE UNIQUE INDEX ux_tmpcap_tmpaccnu ON tmpcap (tmpAccnu)".
            const QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                    .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name,
                                         QString::fromUtf8(index.table), QString::fromUtf8(index.columns));
            if (Status ran = run(connection, QStringLiteral("create index ") + name, sql); !ran)
                return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
            report.created.append(QStringLiteral("index ") + name);
        }
        // The version table is made here for databases that lack it; every upgrade then appends
        // one row.
        if (Status ran = run(connection, QStringLiteral("create table sd_schema_version"),
                             QStringLiteral("CREATE TABLE IF NOT EXISTS sd_schema_version (version integer NOT NULL, applied varchar(19) NOT NULL)"));
            !ran)
            return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
        SqlStatement stamp(connection, QStringLiteral("schemaVersionStamp"),
                           QStringLiteral("INSERT INTO sd_schema_version (version, applied) VALUES (:version, :applied)"));
        // The stamp records currentVersion with the time of applying, in the same text format as
        // other dates.
        stamp.bind(QStringLiteral("version"), currentVersion)
            .bindText(QStringLiteral("applied"), SqlDialect::dateText(QDateTime::currentDateTime()));
        if (Status ran = stamp.exec(); !ran)
            return makeError(ErrorCode::DbSchemaFailed, ran.error().detail);
        // versionAfter changes only on this path; otherwise it keeps versionBefore.
        report.versionAfter = currentVersion;
    }
    // The user-number index is handled outside the version branch, so it is retried on every call,
    // also at the current version.
    if (Status unique = uniqueUserNumbers(connection, report); !unique)
        return unique.error();
    // Demo rows are added only on request and go into the same transaction as the schema changes.
    if (demo) {
        Result<int> added = addDemoRows(connection, demoFolder);
        if (!added)
            return added.error();
        report.demoRowsAdded = added.value();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return report;
}

// Each entry has the form "kind name", for example "index ix_patient_date"; the list is meant for
// comparing databases by what the schema makes.
Result<QStringList> objects(DbConnection &connection)
{
    QString sql;
    if (connection.provider() == DbProvider::SQLite) {
        // SQLite names are lowered so that they compare with PostgreSQL's folded names; internal
        // sqlite_ objects are excluded.
        sql = QStringLiteral("SELECT type AS kind, lower(name) AS name FROM sqlite_master "
                             "WHERE name NOT LIKE 'sqlite_%' ORDER BY 1, 2");
    } else {
        sql = QStringLiteral(
            "SELECT CASE WHEN table_type = 'VIEW' THEN 'view' ELSE 'table' END AS kind, table_name AS name "
            "FROM information_schema.tables WHERE table_schema = current_schema() "
            "UNION ALL SELECT 'index' AS kind, indexname AS name FROM pg_indexes WHERE schemaname = current_schema() "
            "ORDER BY 1, 2");
    }
    SqlStatement statement(connection, QStringLiteral("schemaObjects"), sql);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList list;
    while (statement.next())
        list.append(statement.text(QStringLiteral("kind")) + QLatin1Char(' ') + statement.text(QStringLiteral("name")));
    // PostgreSQL names the primary-key indexes itself; compare by what the schema makes.
    list.removeIf([](const QString &entry) { return entry.endsWith(QLatin1String("_pkey")); });
    // The list is sorted again after the removal, so the order does not depend on the back end's
    // ORDER BY.
    list.sort();
    return list;
}

} // namespace sd::DbSchema
