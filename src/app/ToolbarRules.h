#pragma once

namespace sd {

class StartupSettings;

// Which optional tool-bar buttons the main window shows ("/config/MainForm/toolbar").
struct ToolbarRules
{
    bool history = false;     // "历史病例": program present and "lishi"
    bool cardiac = false;     // "心脏超声": program present and "xinzang"
    bool obstetric = true;    // "产科超声": hidden only when the program is present and "canke" is false
    bool measurement = false; // "测量": "celing"
    bool exit = false;        // "退出": "tuichu"

    static ToolbarRules decide(const StartupSettings &settings, bool historyExists, bool cardiacExists,
                               bool obstetricExists);
};

} // namespace sd
