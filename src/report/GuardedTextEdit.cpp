/*
 * Hands paste and drop to QTextEdit only when PasteGuard::hasContent accepts the mime data, so
 * refused data is neither offered nor inserted.
 */
#include "report/GuardedTextEdit.h"

#include "report/PasteGuard.h"

namespace sd {

GuardedTextEdit::GuardedTextEdit(QWidget *parent) : QTextEdit(parent)
{
}

bool GuardedTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return PasteGuard::hasContent(source) && QTextEdit::canInsertFromMimeData(source);
}

void GuardedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (PasteGuard::hasContent(source))
        QTextEdit::insertFromMimeData(source);
}

} // namespace sd
