#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// The storage roots the file-transfer companion may read and write (the local and
// server image and video roots of the station, as mounted here). A path from a command
// is accepted only when it is absolute, holds no "." or ".." component, and lies, with
// every link in it resolved, inside one of the roots.
class TransferRoots
{
public:
    // Roots that do not exist yet are kept as given and compared lexically.
    void add(const QString &root);
    bool isEmpty() const { return m_roots.isEmpty(); }
    const QStringList &roots() const { return m_roots; }

    // The path, cleaned; TransferPathRefused naming it otherwise.
    Result<QString> check(const QString &path) const;

private:
    QStringList m_roots;
};

} // namespace sd
