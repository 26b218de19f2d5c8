#pragma once

#include <QTextEdit>

namespace sd {

// A QTextEdit whose paste and drop ignore clipboard data without any format (see
// PasteGuard); the editors of the template window and every other rich text field.
class GuardedTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit GuardedTextEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace sd
