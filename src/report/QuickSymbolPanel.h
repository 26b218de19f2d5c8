#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QStringList>

class QPushButton;
class QTimer;

namespace sd {

// One symbol of the quick panel: a click hands its caption on; while the mouse is over
// it, it blinks.
class QuickSymbolLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QuickSymbolLabel(const QString &caption, QWidget *parent = nullptr);
    bool blinking() const;

Q_SIGNALS:
    void chosen(const QString &caption);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void toggle();

    QTimer *m_blink = nullptr;
    bool m_lit = false;
};

// The group "特殊符号" of the quick panel beside the report: the most used symbols and
// units as labels, and "更多" for the window "插入特殊符号".
class QuickSymbolPanel : public QGroupBox
{
    Q_OBJECT

public:
    static const QStringList &symbols();

    explicit QuickSymbolPanel(QWidget *parent = nullptr);

    QList<QuickSymbolLabel *> labels() const { return m_labels; }
    QPushButton *moreButton() const { return m_more; }

Q_SIGNALS:
    void symbolChosen(const QString &text);
    void moreRequested();

private:
    QList<QuickSymbolLabel *> m_labels;
    QPushButton *m_more = nullptr;
};

} // namespace sd
