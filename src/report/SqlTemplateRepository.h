#pragma once

#include "report/TemplateRepository.h"

namespace sd {

class DbConnection;

// The general templates in the template database (the data module's template
// connection, made from "model.udl"), through bound statements. The connection is
// observed, not owned: "R" may close and reopen it while this object lives.
class SqlTemplateRepository : public TemplateRepository
{
public:
    explicit SqlTemplateRepository(DbConnection &connection);

    Result<QList<TemplateNode>> children(int parentZid) override;
    Result<TemplateTexts> texts(int zid) override;
    Result<int> defaultTemplate(const QString &part) override;

private:
    Status checkOpen() const;

    DbConnection &m_connection;
};

} // namespace sd
