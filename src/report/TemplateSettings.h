#pragma once

#include "core/Result.h"

namespace sd {

class TSystemParams;

// The settings of template insertion in config.xml. Each setter writes the value and
// saves config.xml at once (the check boxes of the tab and the template window do).
class TemplateSettings
{
public:
    explicit TemplateSettings(TSystemParams *settings);

    // "/config/modform" "B_ModInsertAddToLast" (false): "追加".
    bool appendMode() const;
    Status setAppendMode(bool on);
    // "/config/mod" "B_ShowModTreeFrom" (false): "显示窗口", keep the template window open.
    bool showWindow() const;
    Status setShowWindow(bool on);
    // "/config/modform" "modformwidth" (769): width of the template window in pixels.
    int windowWidth() const;
    Status setWindowWidth(int width);
    // "/config/modform" "ontop" (true): "窗口置顶".
    bool onTop() const;
    Status setOnTop(bool on);
    // "/config/模板" "ModSend_HintSelected" (false): read at start-up only; the
    // station starts every run with word selection in the report editors off.
    bool hintSelected() const;

private:
    Status save();

    TSystemParams *m_settings = nullptr;
};

} // namespace sd
