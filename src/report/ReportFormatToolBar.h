#pragma once

#include <QPointer>
#include <QTextCharFormat>
#include <QToolBar>

class QAction;
class QComboBox;
class QSpinBox;
class QToolButton;

namespace sd {

class ReportEditor;

// The formatting tool bar of the report editors ("ToolBar_Re"). It acts on the current
// editor and shows the format at its caret; while it is being refreshed its own change
// signals do not write back into the text.
class ReportFormatToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ReportFormatToolBar(QWidget *parent = nullptr);

    void setEditor(ReportEditor *editor);
    ReportEditor *editor() const { return m_editor; }
    // Shows the format at the current editor's caret or selection.
    void refresh();
    // The format the bar offers for new text: its font name and size, with the colour
    // and style at the editor's caret (an empty format without an editor).
    QTextCharFormat offeredFormat() const;

private:
    QAction *addToggle(const QString &name, const QString &caption);
    QAction *addCommand(const QString &name, const QString &caption);
    void setFontFamily(const QString &family);
    void setFontSize(int points);
    void chooseColor();
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setAlignment(Qt::Alignment alignment);
    void setBullet(bool on);
    void setLineSpacing(int typed);

    QPointer<ReportEditor> m_editor;
    QMetaObject::Connection m_selectionConnection;
    bool m_refreshing = false;
    QComboBox *m_family = nullptr;
    QSpinBox *m_size = nullptr;
    QSpinBox *m_lineSpacing = nullptr;
    QAction *m_color = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_left = nullptr;
    QAction *m_center = nullptr;
    QAction *m_right = nullptr;
    QAction *m_bullet = nullptr;
};

} // namespace sd
