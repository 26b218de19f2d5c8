#pragma once

#include "report/ReportEditor.h"

#include <QTest>
#include <QTextCursor>

namespace sd::test {

// A left click in editor at the character position, as a user makes it.
inline void clickAt(ReportEditor *editor, int position)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(position);
    const QRect rect = editor->cursorRect(cursor);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 1, rect.center().y()));
}

} // namespace sd::test
