#pragma once

#include "report/TemplateRepository.h"

#include <QString>

namespace sd {

// The general templates in the template database (the connection made from
// "model.udl"), through bound statements. The connection is named, not owned: it may
// be closed and reopened ("R") while this object lives.
class SqlTemplateRepository : public TemplateRepository
{
public:
    explicit SqlTemplateRepository(QString connectionName);

    Result<QList<TemplateNode>> children(int parentZid) override;
    Result<TemplateTexts> texts(int zid) override;
    Result<int> defaultTemplate(const QString &part) override;

private:
    QString m_connectionName;
};

} // namespace sd
