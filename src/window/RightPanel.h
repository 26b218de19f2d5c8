#pragma once

#include <QString>
#include <QWidget>

class QTabWidget;

namespace sd {

// The panel "右侧面版": one page control with the tabs "病人资料", "模板术语",
// "当日列表", "接收影像列表", "常用模板", "已采图像", "登记信息", "我的模板", "测量",
// "常用词条", "特殊符号", "后台图像". Each tab's contents come with its feature; the
// panel only holds the pages and their visibility and enabled state.
class RightPanel : public QWidget
{
    Q_OBJECT

public:
    enum Tab {
        PatientInfo,      // 病人资料
        TemplateTerms,    // 模板术语
        TodayList,        // 当日列表
        ReceivedImages,   // 接收影像列表
        CommonTemplates,  // 常用模板
        CapturedImages,   // 已采图像
        Registration,     // 登记信息
        MyTemplates,      // 我的模板
        Measurement,      // 测量
        CommonPhrases,    // 常用词条
        Symbols,          // 特殊符号
        BackgroundImages, // 后台图像
        TabCount
    };

    explicit RightPanel(QWidget *parent = nullptr);

    static QString caption(Tab tab);
    QWidget *page(Tab tab) const;
    void setTabShown(Tab tab, bool shown);
    void setTabEnabled(Tab tab, bool enabled);
    void select(Tab tab);
    // The first tab that is shown.
    void selectFirst();

    QTabWidget *tabs = nullptr;
};

} // namespace sd
