#pragma once

#include "app/ConnectionWatchdog.h"
#include "app/DbConnection.h"
#include "app/SqlStatement.h"
#include "app/TSavePath.h"
#include "core/Result.h"

#include <QHash>
#include <QObject>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

#include <memory>

namespace sd {

class Station;

// The dictionary values read at creation from `ExFieldItemLst`.
struct DictionaryValues
{
    static constexpr int defaultPartWidth = 100;

    QString departmentCode = QStringLiteral("501"); // 科室代码
    QString requestFormPath;                        // 申请单路径
    QString todayNameColumn = QStringLiteral("1");  // 当日列表姓名列所在序号
    bool warnEmptyPartOnPrint = false;              // 打印时部位为空时警告提示 ("是")
    int partColumnWidth = defaultPartWidth;         // 检查部位宽度
    int worklistPartColumnWidth = defaultPartWidth; // 工作列表检查部位宽度
};

// The data module: the station's database connections, the long-lived queries the lists
// are bound to (as models), and the shared database routines. One per station, created
// at start-up after the main window's settings and log, on the GUI thread.
class Tdm : public QObject
{
    Q_OBJECT

public:
    explicit Tdm(Station &station, QObject *parent = nullptr);
    ~Tdm() override;

    // The creation steps: main connection (failure returns DbConnectFailed, logged: the
    // caller shows "数据连接失败!" and ends the program), template connection from
    // "model.udl" (failure shows "模板路径不正确!请检查" + path + "是否存在!" and goes on),
    // phrases and symbols, server paths, database name, dictionary values, watchdog.
    Status create(bool startWatchdog = true);

    DbConnection &mainconnect() { return m_main; }
    DbConnection &modconnect() { return m_template; }
    bool connectionGood() const { return m_connectionGood; }
    bool templateConnected() const { return m_template.isOpen(); }

    // The long-lived queries by name ("Mqry", "docqr", "qry_CiTiao" ...). Each has a
    // model from creation; it holds rows once opened.
    QSqlQueryModel *model(const QString &name) const;
    QStringList queryNames() const;
    // Runs the query's design-time statement into its model.
    Status openQuery(const QString &name);
    // Runs statement (named placeholders, values bound by name) into the model of name;
    // with inspectionFile set, writes the statement and its values to sql/ first.
    Status setQuery(const QString &name, const QString &sql, const QList<QPair<QString, QVariant>> &values,
                    const QString &inspectionFile = {});

    Status LoadServerPaths(const QString &imageRowName, const QString &videoRowName, TSavePath &paths);
    // The four roots of LoadServerPaths read on connection, without the log line: for
    // the companions, which have no data module.
    static Status readServerPaths(DbConnection &connection, const QString &imageRowName, const QString &videoRowName,
                                  TSavePath &paths);
    const TSavePath &savePath() const { return m_savePath; }
    // The main database's name (a built-in default until read).
    QString databaseName() const { return m_databaseName; }
    const DictionaryValues &dictionary() const { return m_dictionary; }
    // `ExFieldItemLst` value of name; empty when there is no row (or the read fails).
    QString LookupDictionary(const QString &name);

    // Before a record is created: checks the main connection and, when the check fails,
    // reconnects both connections and asks for the template tree to be reloaded.
    // A failed reconnect shows "数据连接失败!" and returns the error; the caller goes on.
    // Every other statement on the connections is checked as well (DbConnection::
    // ensureUsable): a reconnect is logged and reloads the template tree; a failed one is
    // logged and shows "连接失败!" once until the connection is good again.
    Status CheckConnection();
    // The template tree's reload button "R": closes the template connection and opens
    // it again from "model.udl" when that file exists (a failure shows the template
    // path message). True when the connection is open afterwards.
    bool reopenTemplate();

    // Writes statement's inspection copy to the station's sql/ folder.
    void writeInspection(const SqlStatement &statement, const QString &fileName);

    void Log(const QString &title, const QString &text);
    ConnectionWatchdog &watchdog() { return *m_watchdog; }

Q_SIGNALS:
    // CheckConnection reconnected: the template tree must be reloaded.
    void templateTreeReloadRequested();

private:
    Status openMain();
    void mainReconnected(const Status &outcome);
    void openTemplate(bool showFailure);
    void openTemplateQueries();
    void readDictionary();
    int readWidth(const QString &entry);

    Station &m_station;
    DbConnection m_main;
    DbConnection m_template;
    QHash<QString, QSqlQueryModel *> m_models;
    TSavePath m_savePath;
    QString m_databaseName = QStringLiteral("sonodesk");
    DictionaryValues m_dictionary;
    bool m_connectionGood = false;
    bool m_outageShown = false;
    std::unique_ptr<ConnectionWatchdog> m_watchdog;
};

} // namespace sd
