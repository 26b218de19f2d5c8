/*
 * Builds a tab widget with one empty page per Tab value and forwards show, enable and select calls
 * by tab index. Pages are added in the order of tabNames, so a Tab value is also its tab's index,
 * and the table and the enum must keep the same order.
 */
#include "window/RightPanel.h"

#include "app/WidgetNames.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

struct TabName
{
    const char *objectName;
    const char *caption;
};

// The array is sized by TabCount, so an extra entry fails to compile and a missing one leaves
// trailing pairs as null pointers.
constexpr TabName tabNames[RightPanel::TabCount] = {
    {"ts_BingRen", "病人资料"},   {"ts_MoBan", "模板术语"},     {"ts_DangRi", "当日列表"},
    {"ts_JieShou", "接收影像列表"}, {"ts_ChangYong", "常用模板"}, {"ts_capS", "已采图像"},
    {"ts_DengJi", "登记信息"},    {"ts_WoDe", "我的模板"},      {"ts_CeLiang", "测量"},
    {"ts_CiTiao", "常用词条"},    {"ts_FuHao", "特殊符号"},     {"ts_HouTai", "后台图像"},
};

} // namespace

RightPanel::RightPanel(QWidget *parent)
    : QWidget(parent)
{
    nameWidget(this, QStringLiteral("RightPanel"), QStringLiteral("右侧面版"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabWidget(this);
    nameWidget(tabs, QStringLiteral("RightPageControl"), QStringLiteral("右侧面版"));
    // Scroll buttons appear when the twelve tabs do not fit the width.
    tabs->setUsesScrollButtons(true);
    for (int index = 0; index < TabCount; ++index) {
        auto page = new QWidget;
        nameWidget(page, QString::fromLatin1(tabNames[index].objectName), QString::fromUtf8(tabNames[index].caption));
        tabs->addTab(page, QString::fromUtf8(tabNames[index].caption));
    }
    layout->addWidget(tabs);
}

QString RightPanel::caption(Tab tab)
{
    // Static because it reads only the table, so no panel instance is needed.
    return QString::fromUtf8(tabNames[tab].caption);
}

QWidget *RightPanel::page(Tab tab) const
{
    return tabs->widget(tab);
}

void RightPanel::setTabShown(Tab tab, bool shown)
{
    // A hidden tab keeps its index, so Tab values still address the right page.
    tabs->setTabVisible(tab, shown);
}

void RightPanel::setTabEnabled(Tab tab, bool enabled)
{
    tabs->setTabEnabled(tab, enabled);
}

void RightPanel::select(Tab tab)
{
    tabs->setCurrentIndex(tab);
}

// Does nothing when every tab is hidden.
void RightPanel::selectFirst()
{
    for (int index = 0; index < TabCount; ++index) {
        if (tabs->isTabVisible(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

} // namespace sd
