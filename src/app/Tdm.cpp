/*
 * Tdm opens the station's main and template database connections and keeps one QSqlQueryModel for
 * each named long-lived query. It runs statements into those models on the connection the table
 * assigns to each query. The constructor builds the models and registers reconnect notices; create
 * must then open everything, and only a main-connection failure makes it return an error.
 * Reconnects come from the notices (mainReconnected) or from CheckConnection; both end with
 * templateTreeReloadRequested. They share m_connectionGood and m_outageShown so that each outage
 * shows at most one message box.
 */
#include "app/Tdm.h"

#include "app/DbLink.h"
#include "app/Messages.h"
#include "app/Station.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace sd {

namespace {

// Chooses the connection for a long-lived query: setQuery runs Template entries on m_template and
// Main entries on m_main.
enum class On { Main, Template };

// One row of the fixed query table: model name, connection and design-time statement.
struct LongLivedQuery
{
    const char *name;
    On connection;
    const char *sql; // design-time statement; empty: set at run time
};

// The statements the lists start from; the lists replace most of them at run time.
const LongLivedQuery longLivedQueries[] = {
    {"Mqry", On::Main, "SELECT * FROM patient"},
    {"docqr", On::Main, "SELECT * FROM vusermanger"},
    {"duilieqry", On::Main, "SELECT * FROM 当日队列表"},
    {"lczdqr", On::Template, "SELECT * FROM 临床诊断"},
    {"fzzdqr", On::Main, "SELECT * FROM 辅助诊断"},
    {"sbxhqr", On::Main, "SELECT * FROM 设备型号"},
    {"QRY_Queue", On::Main, "SELECT * FROM queue_duiLieingView"},
    {"Qry_Queue_JZ", On::Main, "SELECT * FROM queue_duiLieingView"},
    {"Qry_Queue_YY", On::Main, "SELECT * FROM queue_duiLieingView"},
    {"Qry_Queue_YJ", On::Main, ""},
    {"ReceviedQry", On::Main, ""},
    {"Qry_Today", On::Main, ""},
    {"qryDJ", On::Main, "SELECT * FROM vDengJi"},
    {"QryItem", On::Main, "SELECT * FROM JcResult"},
    {"QryWL", On::Main, ""},
    {"qry_QuickInfo", On::Main, "SELECT * FROM patient LIMIT 1"},
    {"Qry_HistoryBLZZ", On::Main, ""},
    {"qry_CiTiao", On::Template, "SELECT * FROM citiao"},
    {"qry_Tsfh", On::Template, "SELECT * FROM tsfh"},
    {"qry_ncache", On::Main, "SELECT * FROM tmpcap"},
    {"qry_FeeItem", On::Main, "SELECT * FROM Inteface_item LIMIT 1"},
    {"qry_tmp", On::Main, ""},
    {"UploadQry", On::Main, ""},
    {"qry_Thirdmode", On::Template, ""},
};

// Searches the table in order for an exact, case-sensitive name match. It returns a pointer into
// the static array, valid for the program's lifetime, or nullptr for a name that is not listed.
const LongLivedQuery *findQuery(const QString &name)
{
    for (const LongLivedQuery &query : longLivedQueries) {
        if (name == QLatin1String(query.name))
            return &query;
    }
    return nullptr;
}

} // namespace

// Every table entry gets an empty model owned by this object, so model() returns non-null for any
// listed name even before create runs. The watchdog is built here but only started by create.
Tdm::Tdm(Station &station, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_watchdog(std::make_unique<ConnectionWatchdog>(station))
{
    for (const LongLivedQuery &query : longLivedQueries)
        m_models.insert(QString::fromUtf8(query.name), new QSqlQueryModel(this));
    // Main-connection outcomes go to mainReconnected, which may show a box and reload the tree.
    // Template outcomes are only logged.
    m_main.setReconnectNotice([this](const Status &outcome) { mainReconnected(outcome); });
    m_template.setReconnectNotice([this](const Status &outcome) {
        if (outcome)
            m_station.log().add(QStringLiteral("模板数据库"), QStringLiteral("reconnected to ") + m_template.link().describe());
        else
            m_station.log().error(QStringLiteral("模板数据库"), outcome.error().logText());
    });
}

// On success it clears m_outageShown so the next outage is reported again, and it queues the tree
// reload. On failure it logs every time, but only the first failure of an outage shows a box.
void Tdm::mainReconnected(const Status &outcome)
{
    m_connectionGood = outcome.ok();
    if (outcome) {
        m_outageShown = false;
        m_station.log().add(QStringLiteral("数据库连接"), QStringLiteral("reconnected to ") + m_main.link().describe());
        // The template tree is read again once the current action is done, not inside it.
        QMetaObject::invokeMethod(this, &Tdm::templateTreeReloadRequested, Qt::QueuedConnection);
        return;
    }
    m_station.log().error(QStringLiteral("数据库连接"), outcome.error().logText());
    // Told once per outage: a list refreshed by a timer must not stack message boxes.
    if (m_outageShown)
        return;
    m_outageShown = true;
    Messages::critical(QStringLiteral("连接失败!"));
}

// Member connections are destroyed before ~QObject deletes the child models, which is why the
// models must be cleared here. m_watchdog, declared last, is destroyed first among the members.
Tdm::~Tdm()
{
    m_watchdog->stop();
    // Models hold queries on the connections: clear them before the connections go.
    for (QSqlQueryModel *model : std::as_const(m_models))
        model->clear();
}

// Forwards to the station log; LoadServerPaths writes its summary through it.
void Tdm::Log(const QString &title, const QString &text)
{
    m_station.log().add(title, text);
}

// Rereads the link file on every call, so edits to it take effect on the next connect or
// reconnect. A read failure becomes DbConnectFailed with the read error's log text. A legacy
// password entry only adds a warning, and the open still goes ahead.
Status Tdm::openMain()
{
    const QString linkFile = m_station.mainLinkFile();
    const Result<DbLink> link = DbLinkFile::read(linkFile);
    if (!link)
        return makeError(ErrorCode::DbConnectFailed, link.error().logText());
    if (link.value().hasLegacyPassword)
        m_station.log().warning(QStringLiteral("数据库连接"),
                                QStringLiteral("%1: a Password entry is used; keep passwords in libpq's password file or PGPASSWORD")
                                    .arg(linkFile));
    return m_main.open(link.value());
}

// Always closes first, so a missing link file leaves the template connection closed with no log
// line and no message. showFailure controls only the warning box; the error is logged either way.
void Tdm::openTemplate(bool showFailure)
{
    m_template.close();
    const QString linkFile = m_station.templateLinkFile();
    if (!QFileInfo::exists(linkFile))
        return;
    const Result<DbLink> link = DbLinkFile::read(linkFile);
    // A read failure is folded into the same Status as an open failure, so both take the logging
    // path below.
    Status opened = link ? m_template.open(link.value()) : Status(link.error());
    if (!opened) {
        m_station.log().error(QStringLiteral("模板数据库"), opened.error().logText());
        if (showFailure)
            Messages::warning(QStringLiteral("模板路径不正确!请检查") + linkFile + QStringLiteral("是否存在!"));
        return;
    }
    // link is known to hold a value here, since opened can only be true when the read succeeded.
    if (link.value().hasLegacyPassword)
        m_station.log().warning(QStringLiteral("数据库连接"),
                                QStringLiteral("%1: a Password entry is used; keep passwords in libpq's password file or PGPASSWORD")
                                    .arg(linkFile));
}

// Only a main-connection failure returns an error. Every later step logs its own failure and
// create still returns success. The Mqry model is cleared before opening so that a repeated create
// drops rows from the earlier connection.
Status Tdm::create(bool startWatchdog)
{
    // 1. The main connection: without it the station cannot run.
    m_models.value(QStringLiteral("Mqry"))->clear();
    // On failure every later step is skipped, including the dictionary and the watchdog.
    if (Status opened = openMain(); !opened) {
        m_connectionGood = false;
        // Start-up reports it ("数据连接失败!") and ends the program.
        m_station.log().error(QStringLiteral("数据库连接"), opened.error().logText());
        return opened;
    }
    m_connectionGood = true;
    // 2. Template database, phrases and symbols.
    openTemplate(true);
    // Does nothing when openTemplate left the connection closed, so the phrase and symbol models
    // stay empty.
    openTemplateQueries();
    // 3. Server storage paths.
    if (Status loaded = LoadServerPaths(QStringLiteral("CSServer1"), QStringLiteral("RecordServer1"), m_savePath); !loaded)
        m_station.log().error(QStringLiteral("获取图像路径"), loaded.error().logText());
    // 4. Database name.
    if (Result<QString> name = m_main.databaseName(); name)
        m_databaseName = name.value();
    else
        m_station.log().error(QStringLiteral("数据库名称"), name.error().logText());
    // 5. Dictionary values.
    readDictionary();
    // 6. Watchdog.
    if (startWatchdog)
        m_watchdog->start();
    return {};
}

// Returns nullptr for any name outside the table.
QSqlQueryModel *Tdm::model(const QString &name) const
{
    return m_models.value(name, nullptr);
}

// Names come back in table order.
QStringList Tdm::queryNames() const
{
    QStringList names;
    for (const LongLivedQuery &query : longLivedQueries)
        names.append(QString::fromUtf8(query.name));
    return names;
}

// An unknown name and an entry with an empty design-time statement both give InvalidArgument (the
// test reads the first character). No values are passed, so a statement with placeholders would be
// refused by setQuery.
Status Tdm::openQuery(const QString &name)
{
    const LongLivedQuery *query = findQuery(name);
    if (!query || !*query->sql)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("%1: no design-time statement").arg(name));
    return setQuery(name, QString::fromUtf8(query->sql), {});
}

// Steps in order: validate the name, pick the connection, build the checked statement, write the
// inspection file, refuse unbound placeholders, make sure the connection is usable, run, then hand
// the query to the model. Example: "WHERE id = :id" with no values stops with DbStatementRefused
// and the text "name: :id not bound".
Status Tdm::setQuery(const QString &name, const QString &sql, const QList<QPair<QString, QVariant>> &values,
                     const QString &inspectionFile)
{
    const LongLivedQuery *known = findQuery(name);
    QSqlQueryModel *target = model(name);
    if (!known || !target)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("%1: not a long-lived query").arg(name));
    DbConnection &connection = known->connection == On::Template ? m_template : m_main;
    // The statement is checked (every placeholder bound) and inspected like any other.
    SqlStatement checked(connection, name, sql);
    for (const auto &[placeholder, value] : values)
        checked.bind(placeholder, value);
    // The inspection file is written before the binding check, so a statement refused below still
    // leaves its copy.
    if (!inspectionFile.isEmpty())
        writeInspection(checked, inspectionFile);
    const QStringList placeholders = SqlStatement::placeholders(sql);
    for (const QString &placeholder : placeholders) {
        const bool bound = std::any_of(values.cbegin(), values.cend(), [&](const auto &entry) { return entry.first == placeholder; });
        if (!bound)
            return makeError(ErrorCode::DbStatementRefused, QStringLiteral("%1: :%2 not bound").arg(name, placeholder));
    }
    // A failure here is reported as DbConnectFailed carrying the connection error's detail.
    if (Status usable = connection.ensureUsable(); !usable)
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: %2").arg(name, usable.error().detail));
    QSqlQuery query(connection.database());
    bool ran = false;
    // With no placeholders the text is run directly. Otherwise it is prepared and each value bound
    // by ":name". If prepare fails, ran stays false and query.lastError gives the text.
    if (placeholders.isEmpty()) {
        ran = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const auto &[placeholder, value] : values)
            query.bindValue(QLatin1Char(':') + placeholder, value);
        ran = query.exec();
    }
    // Records the outcome on the connection whether the statement ran or not.
    connection.noteStatement(ran);
    if (!ran)
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("%1: %2").arg(name, query.lastError().text()));
    // The executed query moves into the model and replaces its earlier rows; errors after this
    // point come from the model.
    target->setQuery(std::move(query));
    if (target->lastError().isValid())
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("%1: %2").arg(name, target->lastError().text()));
    return {};
}

// All four roots are cleared first, so a failure or a missing row leaves them empty. A missing row
// is not an error. Example: no image row but a video row present gives empty image roots, filled
// video roots and success. When the image read fails, the video row is not read.
Status Tdm::readServerPaths(DbConnection &connection, const QString &imageRowName, const QString &videoRowName,
                            TSavePath &paths)
{
    auto readRow = [&](const QString &rowName, QString &serverRoot, QString &localRoot) -> Status {
        SqlStatement statement(connection, QStringLiteral("LoadServerPaths"),
                               QStringLiteral("SELECT ImagePath, localImagePath FROM ServerImagePath WHERE ServerName = :name"));
        statement.bindText(QStringLiteral("name"), rowName);
        if (Status ran = statement.exec(); !ran)
            return ran;
        if (statement.next()) {
            serverRoot = statement.text(QStringLiteral("ImagePath"));
            localRoot = statement.text(QStringLiteral("localImagePath"));
        }
        return {};
    };
    paths.serverImagePath.clear();
    paths.localImagePath.clear();
    paths.serverVideoPath.clear();
    paths.localVideoPath.clear();
    Status image = readRow(imageRowName, paths.serverImagePath, paths.localImagePath);
    return image ? readRow(videoRowName, paths.serverVideoPath, paths.localVideoPath) : image;
}

// Runs on the main connection and logs the four roots even when reading failed, in which case the
// log shows empty or partial paths. It returns the combined status.
Status Tdm::LoadServerPaths(const QString &imageRowName, const QString &videoRowName, TSavePath &paths)
{
    Status video = readServerPaths(m_main, imageRowName, videoRowName, paths);
    Log(QStringLiteral("获取图像路径"),
        QStringLiteral("本地路径:") + paths.localImagePath + QStringLiteral("\r\n") + QStringLiteral("服务器路径:")
            + paths.serverImagePath + QStringLiteral("\r\n") + QStringLiteral("录像服务器路径:") + paths.serverVideoPath
            + QStringLiteral("\r\n") + QStringLiteral("录像本地路径:") + paths.localVideoPath + QStringLiteral("\r\n"));
    return video;
}

// Only the first matching row is read. A missing row, a failed read and a stored empty value all
// return an empty string; only the failure is logged.
QString Tdm::LookupDictionary(const QString &name)
{
    SqlStatement statement(m_main, QStringLiteral("LookupDictionary"),
                           QStringLiteral("SELECT ExFieldItemValues FROM ExFieldItemLst WHERE ExFieldName = :name"));
    statement.bindText(QStringLiteral("name"), name);
    if (Status ran = statement.exec(); !ran) {
        m_station.log().error(QStringLiteral("LookupDictionary"), ran.error().logText());
        return {};
    }
    return statement.next() ? statement.text(QStringLiteral("ExFieldItemValues")) : QString();
}

// Accepts only a positive integer after trimming. Example: " 120 " gives 120, while "0", "abc" or
// an empty value give defaultPartWidth with a warning.
int Tdm::readWidth(const QString &entry)
{
    const QString text = LookupDictionary(entry).trimmed();
    bool ok = false;
    const int width = text.toInt(&ok);
    if (ok && width > 0)
        return width;
    // A missing or wrong entry must not stop the start-up: the default width serves.
    m_station.log().warning(QStringLiteral("字典"), QStringLiteral("%1 \"%2\" is not a width; using %3")
                                                       .arg(entry, text)
                                                       .arg(DictionaryValues::defaultPartWidth));
    return DictionaryValues::defaultPartWidth;
}

// The department code keeps its default when the value is empty. The name column falls back to
// "1", and the print warning is on only for an exact "是". Every read uses m_main, so this must run
// after the main connection opens.
void Tdm::readDictionary()
{
    const QString code = LookupDictionary(QStringLiteral("科室代码"));
    if (!code.isEmpty())
        m_dictionary.departmentCode = code;
    m_dictionary.requestFormPath = LookupDictionary(QStringLiteral("申请单路径"));
    const QString nameColumn = LookupDictionary(QStringLiteral("当日列表姓名列所在序号"));
    m_dictionary.todayNameColumn = nameColumn.isEmpty() ? QStringLiteral("1") : nameColumn;
    m_dictionary.warnEmptyPartOnPrint = LookupDictionary(QStringLiteral("打印时部位为空时警告提示")) == QStringLiteral("是");
    m_dictionary.partColumnWidth = readWidth(QStringLiteral("检查部位宽度"));
    m_dictionary.worklistPartColumnWidth = readWidth(QStringLiteral("工作列表检查部位宽度"));
}

// Each of the two queries is tried and logged separately; one failing does not stop the other.
void Tdm::openTemplateQueries()
{
    if (!m_template.isOpen())
        return;
    for (const QString &name : {QStringLiteral("qry_CiTiao"), QStringLiteral("qry_Tsfh")}) {
        if (Status opened = openQuery(name); !opened)
            m_station.log().error(QStringLiteral("模板数据库"), opened.error().logText());
    }
}

// False also when the link file is missing; in that case no message is shown.
bool Tdm::reopenTemplate()
{
    // The phrase and symbol queries run on the template connection: drop them before it
    // closes, read them again from the new one.
    for (const QString &name : {QStringLiteral("qry_CiTiao"), QStringLiteral("qry_Tsfh")}) {
        if (QSqlQueryModel *queryModel = model(name))
            queryModel->clear();
    }
    openTemplate(true);
    openTemplateQueries();
    return m_template.isOpen();
}

// m_connectionGood is set from the probe alone. A closed connection counts as failed without being
// probed. When the probe fails, all models are cleared and main is reopened; the template is
// reopened only if main opened, and without the failure box.
Status Tdm::CheckConnection()
{
    {
        // The check's own statement, run as it is: the statements' reconnect must not hide
        // the dropped session from it.
        const Status ran = m_main.isOpen() ? m_main.probe(QStringLiteral("SELECT count(id) AS ct FROM csdoctor"))
                                           : Status(makeError(ErrorCode::DbConnectFailed, QStringLiteral("closed")));
        m_connectionGood = ran.ok();
        if (!ran.ok())
            m_station.log().warning(QStringLiteral("CheckConnection"), ran.error().logText());
    }
    if (m_connectionGood)
        return {};
    // Reconnect: queries on the old connection are dropped first.
    for (QSqlQueryModel *model : std::as_const(m_models))
        model->clear();
    // Rereads the main link file, so a changed connection setting is picked up here.
    Status opened = openMain();
    if (opened)
        openTemplate(false);
    // Emitted directly, unlike the queued reload in mainReconnected, and on both outcomes.
    Q_EMIT templateTreeReloadRequested();
    if (!opened) {
        m_station.log().error(QStringLiteral("数据库连接"), opened.error().logText());
        // Setting the flag keeps mainReconnected from showing a second box for the same outage.
        m_outageShown = true;
        Messages::critical(QStringLiteral("数据连接失败!"));
        return opened;
    }
    m_connectionGood = true;
    m_outageShown = false;
    m_station.log().add(QStringLiteral("数据库连接"), QStringLiteral("reconnected to ") + m_main.link().describe());
    return {};
}

// The file goes to the station's "sql" path; a write failure is only logged as a warning and is
// not returned.
void Tdm::writeInspection(const SqlStatement &statement, const QString &fileName)
{
    const Status written = statement.writeInspection(m_station.filePath(QStringLiteral("sql")), fileName);
    if (!written)
        m_station.log().warning(QStringLiteral("sql"), written.error().logText());
}

} // namespace sd
