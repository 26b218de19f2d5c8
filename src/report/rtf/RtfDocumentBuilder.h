#pragma once

#include "report/rtf/RtfDocumentModel.h"

class QTextCursor;
class QTextDocument;
class QTextList;

namespace sd {

// Puts what the RTF parser read into a QTextDocument, replacing its content.
class RtfDocumentBuilder
{
public:
    explicit RtfDocumentBuilder(QTextDocument *document);
    void build(const QList<RtfBlock> &blocks);

private:
    struct ListRun
    {
        QTextList *list = nullptr;
        QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
    };

    void writeParagraph(QTextCursor &cursor, const RtfParagraph &paragraph, bool newBlock, ListRun &lists);
    void writeTable(QTextCursor &cursor, const RtfTable &table);

    QTextDocument *m_document;
};

} // namespace sd
