#pragma once

#include <QSize>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QTabWidget;

namespace sd {

class PrintImageBox;
class PrintImageSlots;

// The page "新病人": the live video panel (or, in demonstration mode, the still
// picture panel), the six print-image boxes `img_rpt1`..`img_rpt6` ("图片[ 1 ]".."图片[ 6 ]",
// over the one PrintImageSlots of the shown examination) and the bottom page
// control "测量"/"所见"/"提示"/"其它". Placement follows the screen layout tag
// (ScreenLayout::arrange) and is redone on every resize and by relayout().
class CapturePage : public QWidget
{
    Q_OBJECT

public:
    explicit CapturePage(QWidget *parent = nullptr);

    void setLayoutTag(int tag);
    int layoutTag() const { return m_tag; }
    void setVideoSize(const QSize &size);
    QSize videoSize() const { return m_videoSize; }
    void setDemonstration(bool demonstration);
    // Shows the extra memo panel of the "其它" page with caption (empty caption hides it).
    void setExtraMemo(bool visible, const QString &caption);

    void relayout();

    QFrame *videoPanel = nullptr;  // live video
    QLabel *demoPanel = nullptr;   // still picture in demonstration mode
    PrintImageSlots *printSlots = nullptr;
    std::array<PrintImageBox *, 6> printImages{};
    QTabWidget *bottomPages = nullptr;
    QLabel *extraMemoCaption = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *activeVideo() const;

    int m_tag = 0;
    QSize m_videoSize{640, 480};
    bool m_demonstration = false;
};

} // namespace sd
