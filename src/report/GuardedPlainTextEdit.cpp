/*
 * Passes paste and drop on to QPlainTextEdit only when PasteGuard::hasContent accepts the mime
 * data, so refused data neither enables paste nor gets inserted.
 */
#include "report/GuardedPlainTextEdit.h"

#include "report/PasteGuard.h"

namespace sd {

GuardedPlainTextEdit::GuardedPlainTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
}

bool GuardedPlainTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return PasteGuard::hasContent(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void GuardedPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (PasteGuard::hasContent(source))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace sd
