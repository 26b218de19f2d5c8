#pragma once

class QMimeData;

namespace sd::PasteGuard {

// Whether source holds anything to paste. An X clipboard that nobody owns (or whose
// owner offers no format) hands Qt an empty QMimeData, and Qt's own paste path of
// QTextEdit and QPlainTextEdit crashes on it; every text editor of ours asks this
// before handing the data to Qt.
bool hasContent(const QMimeData *source);

} // namespace sd::PasteGuard
