/*
 * Lays out a fixed list of symbols as clickable labels in a six-column grid and forwards each
 * label's chosen signal as the panel's symbolChosen. Each label owns a timer: while the pointer is
 * inside, it switches the label between highlight and normal palette roles every 300 ms. Leaving
 * stops the timer and restores the normal roles. The more button sits on its own row below the
 * labels and only raises moreRequested.
 */
#include "report/QuickSymbolPanel.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace sd {

namespace {

constexpr int blinkMs = 300;
constexpr int panelColumns = 6;

} // namespace

QuickSymbolLabel::QuickSymbolLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
    , m_blink(new QTimer(this))
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    // The background role is painted only when the label fills its background, so the blink needs
    // this.
    setAutoFillBackground(true);
    m_blink->setInterval(blinkMs);
    connect(m_blink, &QTimer::timeout, this, &QuickSymbolLabel::toggle);
}

bool QuickSymbolLabel::blinking() const
{
    return m_blink->isActive();
}

void QuickSymbolLabel::mousePressEvent(QMouseEvent *event)
{
    // Only the left button chooses, and the caption is emitted exactly as shown, e.g. "E/A<1".
    if (event->button() == Qt::LeftButton)
        Q_EMIT chosen(text());
    QLabel::mousePressEvent(event);
}

void QuickSymbolLabel::enterEvent(QEnterEvent *event)
{
    m_blink->start();
    // Toggling at once shows the highlight immediately instead of after the first 300 ms tick.
    toggle();
    QLabel::enterEvent(event);
}

void QuickSymbolLabel::leaveEvent(QEvent *event)
{
    m_blink->stop();
    // Resetting m_lit means the next enter starts again from the lit state.
    m_lit = false;
    setForegroundRole(QPalette::WindowText);
    setBackgroundRole(QPalette::Window);
    QLabel::leaveEvent(event);
}

void QuickSymbolLabel::toggle()
{
    m_lit = !m_lit;
    setForegroundRole(m_lit ? QPalette::HighlightedText : QPalette::WindowText);
    setBackgroundRole(m_lit ? QPalette::Highlight : QPalette::Window);
}

const QStringList &QuickSymbolPanel::symbols()
{
    // The order of this list is the order in the grid, filled row by row.
    static const QStringList list{
        QStringLiteral("Ⅰ°"),   QStringLiteral("Ⅲ°"),      QStringLiteral("Ⅱ°"),        QStringLiteral("±."),
        QStringLiteral("x"),    QStringLiteral("/"),       QStringLiteral("/s"),        QStringLiteral("mm"),
        QStringLiteral("cm"),   QStringLiteral("ml"),      QStringLiteral("0°"),        QStringLiteral("mmHg"),
        QStringLiteral("E/A<1"), QStringLiteral("E/A>1"),  QStringLiteral("ml/min"),    QStringLiteral("EF=%"),
        QStringLiteral("Fs=%"), QStringLiteral("%"),       QStringLiteral("="),         QStringLiteral("Vp"),
        QStringLiteral("Vm"),   QStringLiteral("PW"),      QStringLiteral("次/分"),     QStringLiteral("CDFI"),
        QStringLiteral("DOPPLER"), QStringLiteral("PG"),   QStringLiteral("R-R间期"),   QStringLiteral("每搏输出量ml"),
        QStringLiteral("E峰=cm/s"), QStringLiteral("射血分数%"), QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("3"),    QStringLiteral("4"),       QStringLiteral("5"),         QStringLiteral("6"),
        QStringLiteral("7"),    QStringLiteral("8"),       QStringLiteral("9"),         QStringLiteral("0"),
        QStringLiteral("~"),    QStringLiteral("≈"),       QStringLiteral("；"),        QStringLiteral("、"),
        QStringLiteral("，"),   QStringLiteral("〔"),      QStringLiteral("〕"),        QStringLiteral("〈"),
        QStringLiteral("〉"),   QStringLiteral("〖〗"),    QStringLiteral("【】"),      QStringLiteral("［］"),
        QStringLiteral("｛｝"),
    };
    return list;
}

QuickSymbolPanel::QuickSymbolPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("特殊符号"), parent)
{
    setObjectName(QStringLiteral("GroupBox_TeShuFuHao"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);
    int index = 0; // grid cell
    for (const QString &symbol : symbols()) {
        auto *label = new QuickSymbolLabel(symbol, this);
        // Numbered from 1 in insertion order, so the first label is lbl_Symbol1. Length is counted
        // in UTF-16 units, so "DOPPLER" (7) spans two cells and "mmHg" (4) spans one.
        label->setObjectName(QStringLiteral("lbl_Symbol%1").arg(m_labels.size() + 1));
        // The long captions take two cells.
        const int span = symbol.size() > 4 ? 2 : 1;
        // A two-cell caption that would start in the last column moves to the start of the next
        // row and leaves that cell empty. For example, index 11 (column 5) with span 2 gives 5 + 2
        // > 6, so index advances by 1 to 12.
        if (index % panelColumns + span > panelColumns)
            index += panelColumns - index % panelColumns;
        grid->addWidget(label, index / panelColumns, index % panelColumns, 1, span);
        index += span;
        connect(label, &QuickSymbolLabel::chosen, this, &QuickSymbolPanel::symbolChosen);
        m_labels.append(label);
    }
    m_more = new QPushButton(QStringLiteral("更多"), this);
    m_more->setObjectName(QStringLiteral("btn_MoreSymbols"));
    // Rounds the used cells up to whole rows, so the button takes the first row after the last
    // label; e.g. index 13 gives (13 + 5) / 6 = 3.
    const int row = (index + panelColumns - 1) / panelColumns;
    grid->addWidget(m_more, row, 0, 1, panelColumns);
    // The empty row below the button takes the spare height, keeping the labels packed at the top.
    grid->setRowStretch(row + 1, 1);
    connect(m_more, &QPushButton::clicked, this, &QuickSymbolPanel::moreRequested);
}

} // namespace sd
