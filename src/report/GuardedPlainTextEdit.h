#pragma once

#include <QPlainTextEdit>

namespace sd {

// A QPlainTextEdit whose paste and drop ignore clipboard data without any format (see
// PasteGuard); the memos of the report side and of the report title list.
class GuardedPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit GuardedPlainTextEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace sd
