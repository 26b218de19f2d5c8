/*
 * Declares the settings a station reads, in five groups: the station's own, and four for file
 * transfer, hospital interfaces, the queue and request forms. Each group derives from SettingGroup
 * and gives its base an identifier and a caption. Each setting member is built from the enclosing
 * group, a stored section and key, a default, a caption and flags. One accessor per group returns
 * a single shared instance, and declareStationSettings hands all five groups to a registry
 * together. Nearly every setting carries the StartUp flag; the log folder is the only one that
 * does not.
 */
#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The station's own settings: the application, database and log, the room, the screen
// and the main window's frame, the connection check, rights, and the few switches every
// feature reads (the outside image folder). Sections are spelled as stored:
// "/config/WorkRoom" (room name) beside "/config/Workroom" (department class),
// "/config/mainform" beside "/config/MainForm".
struct StationKeys : SettingGroup
{
    // The base is built before any member, so each setting below receives a fully constructed
    // group through *this; the members are then built in declaration order.
    StationKeys() : SettingGroup("station", "工作站") {}

    BoolSetting demo{*this, "/config/Application", "Demo", false, "演示模式", StartUp};
    TextSetting mainDbLinkFile{*this, "/config/DataBase", "MainDBLinkFile", "sonodesk.udl", "主数据库链接文件", StartUp};
    // The default is empty, and unlike every other setting in this file it carries no StartUp
    // flag.
    TextSetting logFolder{*this, "/config/Log", "Folder", "", "日志文件夹"};

    // "/config/WorkRoom" here and "/config/Workroom" on the next line are two distinct sections,
    // so changing the spelling of either one would read a different stored entry.
    TextSetting workRoomName{*this, "/config/WorkRoom", "WorkRoomName", "超声一室", "工作室名称", StartUp};
    TextSetting workRoomClass{*this, "/config/Workroom", "WorkRoomClass", "超声一科", "科室名称", StartUp};
    TextSetting roomFilter{*this, "/config/Room", "Room_filterString", "", "工作室过滤", StartUp};
    // Both the section and the key are Chinese text, and they are used exactly as stored.
    TextSetting hospitalName{*this, "/config/医院", "医院名称", "xx人民医院", "医院名称", StartUp};
    TextSetting hospitalLogo{*this, "/config/医院", "院标", "", "院标图片", StartUp};
    TextSetting defaultDeviceModel{*this, "/config/设备", "设备型号", "", "设备型号", StartUp};
    BoolSetting forceAutoSave{*this, "/config/Store", "ForceAutoSave", false, "强制自动保存", StartUp};
    BoolSetting useOutImageDir{*this, "/config/pacs", "B_UseOutImgDir", false, "使用外部图像目录", StartUp};

    TextSetting netCheckServerIp{*this, "/config/NetCheck", "s_ServerIp", "127.0.0.1", "检测的服务器地址", StartUp};
    // The port is a text setting with the default "80", unlike the integer ports in the other
    // groups.
    TextSetting netCheckServerPort{*this, "/config/NetCheck", "s_ServerPort", "80", "检测的服务器端口", StartUp};
    BoolSetting checkNetConnect{*this, "/config/NetCheck", "B_CheckNetconect", false,
                                "检测到Ping不能服务器后自动终止程序", StartUp};
    BoolSetting checkSqlServerPort{*this, "/config/NetCheck", "B_CheckSqlServerPort", false,
                                   "检测到连接不上数据库服务端口后自动终止程序", StartUp};

    // This is the only switch in this group whose default is true.
    BoolSetting allowSelfRegistration{*this, "/config/Competence", "B_AllowSelfRegister", true, "允许自行注册用户",
                                      StartUp};

    BoolSetting screenTagAuto{*this, "/config/Display", "ScreenDisplayTag_Auto", false, "自动适应屏幕", StartUp};
    IntSetting screenSelfWidth{*this, "/config/Display", "screenSelfWidth", 1440, "屏幕宽度", StartUp};
    IntSetting screenSelfHeight{*this, "/config/Display", "screenselftHeight", 900, "屏幕高度", StartUp};
    IntSetting videoPanelAspect{*this, "/config/Display", "Videopanel_W_h", 0, "视频窗口宽高比", StartUp};
    IntSetting videoWindowWidth{*this, "/config/MainForm", "VideoWindow_width", 640, "视频窗口宽度", StartUp};
    IntSetting videoWindowHeight{*this, "/config/MainForm", "VideoWindow_height", 480, "视频窗口高度", StartUp};
    // "/config/mainform" here and "/config/MainForm" above differ only in case, and they are
    // separate stored sections.
    IntSetting mainSplitter{*this, "/config/mainform", "mainsplter", 999, "主窗口分隔位置", StartUp};

    // The five toolbar switches sit in a nested section under MainForm, and all of them default to
    // false.
    BoolSetting toolbarHistory{*this, "/config/MainForm/toolbar", "lishi", false, "工具栏: 历史", StartUp};
    BoolSetting toolbarCardiac{*this, "/config/MainForm/toolbar", "xinzang", false, "工具栏: 心脏", StartUp};
    BoolSetting toolbarObstetric{*this, "/config/MainForm/toolbar", "canke", false, "工具栏: 产科", StartUp};
    BoolSetting toolbarMeasurement{*this, "/config/MainForm/toolbar", "celing", false, "工具栏: 测量", StartUp};
    BoolSetting toolbarExit{*this, "/config/MainForm/toolbar", "tuichu", false, "工具栏: 退出", StartUp};

    // The three right-tab page switches share "/config/RightTab", and each defaults to off.
    BoolSetting useTabCommonPhrases{*this, "/config/RightTab", "B_useTab_ChangYongCiTiao", false, "显示常用词条页",
                                    StartUp};
    BoolSetting useTabSymbols{*this, "/config/RightTab", "B_UseTab_TeShuFuHao", false, "显示特殊符号页", StartUp};
    BoolSetting useTabRegistration{*this, "/config/RightTab", "B_UseTab_DengJiInfo", false, "显示登记信息页", StartUp};

    BoolSetting useExtraMemo{*this, "/config/CustomUI", "B_useExFiedNvarchar0", false, "使用扩展备注", StartUp};
    // The caption belongs to the switch above it; both are in "/config/CustomUI", and the caption
    // defaults to empty.
    TextSetting extraMemoCaption{*this, "/config/CustomUI", "ExFiedNvarchar0", "", "扩展备注标题", StartUp};

    BoolSetting autoFreeMemory{*this, "/config/other", "AutoFreeMemory", false, "自动释放内存", StartUp};
    BoolSetting useNetMonitor{*this, "/config/Net", "B_NetMontor", false, "启动网络监视程序", StartUp};
    TextSetting netMonitorPath{*this, "/config/Net", "S_NetMontorPath", "", "网络监视程序", StartUp};
    TextSetting emrTag{*this, "/config/emr", "emr_tag", "", "电子病历标记", StartUp};
    TextSetting documentCameraTitle{*this, "/config/GaoPaiYi", "Gpy_AppTitle", "", "高拍仪程序标题", StartUp};
};

// Returns the one instance defined in StationKeys.cpp; repeated calls give the same object.
const StationKeys &stationKeys();

// Settings of features this build does not have yet. They are declared here so that the
// start-up pass still checks them (a stored number that is not one ends the start-up
// with its message); the feature that serves a group takes it into its own folder.

// Server image storage and file transfer.
struct FileTransferKeys : SettingGroup
{
    FileTransferKeys() : SettingGroup("filetransfer", "文件传输") {}

    // The section "/config/FileTran" here differs from "/config/FileTrans", which the other
    // transfer keys use; each key is read as spelled.
    BoolSetting useFtp{*this, "/config/FileTran", "B_userFtp", false, "使用FTP传输", StartUp};
    BoolSetting useUncDownFile{*this, "/config/FileTrans", "B_useUNCDownFile", true, "共享目录下载", StartUp};
    BoolSetting useFtpDownFile{*this, "/config/FileTrans", "B_UseFTPDownFile", false, "FTP下载", StartUp};
    TextSetting ftpServer{*this, "/config/FileTrans", "RftpInfo_server", "", "FTP服务器", StartUp};
    TextSetting ftpUser{*this, "/config/FileTrans", "RftpInfo_user", "", "FTP用户", StartUp};
    // StartUp | Secret combines two flags. The two passwords in this group are the only settings
    // in the file that carry Secret.
    TextSetting ftpPassword{*this, "/config/FileTrans", "RftpInfo_pwd", "", "FTP密码", StartUp | Secret};
    TextSetting ftpRootDir{*this, "/config/FileTrans", "RftpInfo_rootDir", "/", "FTP根目录", StartUp};
    IntSetting ftpPort{*this, "/config/FileTrans", "RftpInfo_port", 21, "FTP端口", StartUp};
    BoolSetting closeFileTransfer{*this, "config/FireTran", "B_ClosrFireTran", false, "关闭文件传输服务", StartUp};
    TextSetting serverSharePath{*this, "/config/ServerStore", "S_ServerSahrePath", "", "服务器共享目录", StartUp};
    TextSetting serverUser{*this, "/config/ServerStore", "S_serverUser", "", "共享目录用户", StartUp};
    TextSetting serverPassword{*this, "/config/ServerStore", "S_ServerPwd", "", "共享目录密码", StartUp | Secret};
    BoolSetting mountSharePathOnStart{*this, "/config/ServerStore", "B_NetuseSharePathOnStart", false,
                                      "启动时连接共享目录", StartUp};
    // The image-receiving service address and port are kept apart from the FTP settings, in their
    // own "/config/ImgSR" section.
    TextSetting imageServerIp{*this, "/config/ImgSR", "ip", "127.0.0.1", "图像接收服务地址", StartUp};
    IntSetting imageServerPort{*this, "/config/ImgSR", "port", 5600, "图像接收服务端口", StartUp};
};

const FileTransferKeys &fileTransferKeys();

// The hospital information system, the physical-examination system and PACS.
struct HospitalInterfaceKeys : SettingGroup
{
    // The group's identifier is "hospital"; the HIS, MainForm and pacs sections all contribute
    // keys to it.
    HospitalInterfaceKeys() : SettingGroup("hospital", "医院接口") {}

    BoolSetting lockHisPort{*this, "/config/HIS", "B_LockHisPort", false, "锁定HIS接口", StartUp};
    BoolSetting useEasyHisPort{*this, "/config/HIS", "B_UseEasyHisPort", false, "使用简易HIS接口", StartUp};
    BoolSetting useBiaoRuanTJ{*this, "/config/HIS", "use_BiaoRuanTJ", false, "使用标软体检接口", StartUp};
    BoolSetting feeCheck{*this, "/config/HIS", "FangLouFei_System", false, "防漏费系统", StartUp};
    BoolSetting useHisPort{*this, "/config/HIS", "useHisPort", false, "使用HIS接口", StartUp};
    BoolSetting returnToTJOnPrintView{*this, "/config/HIS", "B_Retun_ToTJOnPrintView", false, "预览时回传体检",
                                      StartUp};
    BoolSetting returnToHisOnPrintView{*this, "/config/HIS", "B_Retun_ToHisOnPrintView", false, "预览时回传HIS",
                                       StartUp};
    BoolSetting returnReportFinished{*this, "/config/HIS", "B_return_ReportFinsher", false, "回传报告完成",
                                     StartUp};
    // These two return-port switches are stored under "/config/MainForm" although they are
    // declared in this group: the struct sets where a setting is declared, and the section sets
    // where it is stored.
    BoolSetting useTiJianReturnPort{*this, "/config/MainForm", "B_useTiJian_ReturnPort", false, "使用体检回传接口",
                                    StartUp};
    BoolSetting useHisReturnPort{*this, "/config/MainForm", "B_useHis_ReturnPort", false, "使用HIS回传接口",
                                 StartUp};
    // The "/config/pacs" section is shared with the station's useOutImageDir and with the worklist
    // group. All their keys differ, so no two settings share a stored entry.
    TextSetting merovakAddress{*this, "/config/pacs", "merovak_address", "", "merovak地址", StartUp};
    TextSetting uploadToPacsDbLink{*this, "/config/pacs", "UpLoadToPacsDbLink", "", "PACS数据库链接", StartUp};
    TextSetting webUploadAddress{*this, "/config/pacs", "S_WebUPloadAddress", "", "网络上传地址", StartUp};
    BoolSetting useWebUpload{*this, "/config/pacs", "B_useWebUpload", false, "使用网络上传", StartUp};
    BoolSetting openDicom{*this, "/config/pacs", "opendicom", false, "启动DICOM服务", StartUp};
};

const HospitalInterfaceKeys &hospitalInterfaceKeys();

// The queue, the calling system and the room screen.
struct QueueKeys : SettingGroup
{
    // All the call-system keys are stored under one section with a Chinese name; the room-screen
    // keys have their own section.
    QueueKeys() : SettingGroup("queue", "叫号系统") {}

    BoolSetting queueToRegistrationList{*this, "/config/叫号系统", "B_NZHjlstToDengJilst", false,
                                        "排队列表转登记列表", StartUp};
    BoolSetting useCallSystem{*this, "/config/叫号系统", "B_useJH", false, "使用叫号系统", StartUp};
    BoolSetting queueAutoRefresh{*this, "/config/叫号系统", "B_Queue_AutoRefsh", false, "自动刷新排队", StartUp};
    BoolSetting lockAfterCall{*this, "/config/叫号系统", "B_Lock_AfterHJ", false, "呼叫后锁定", StartUp};
    BoolSetting callAutoCreate{*this, "/config/叫号系统", "自动新建", false, "呼叫后自动新建", StartUp};
    // This pairs with queueAutoRefresh above; its caption gives the unit as seconds, and the
    // default is 10.
    IntSetting queueAutoRefreshSeconds{*this, "/config/叫号系统", "i_QueueAutoRefshTimer", 10, "刷新间隔(秒)",
                                       StartUp};
    IntSetting callLockTime{*this, "/config/叫号系统", "lockTime", 30, "锁定时间", StartUp};
    TextSetting callScreenIp{*this, "/config/叫号系统", "Screen_ip", "", "叫号屏地址", StartUp};
    IntSetting callPort{*this, "/config/叫号系统", "port", 8192, "叫号端口", StartUp};
    BoolSetting useRoomScreen{*this, "/config/RoomScreen", "B_useRoomScreen", false, "使用诊室屏", StartUp};
    TextSetting roomScreenIp{*this, "/config/RoomScreen", "S_RoomScreenIp", "127.0.0.1", "诊室屏地址", StartUp};
    IntSetting roomScreenPort{*this, "/config/RoomScreen", "I_RoomScreenPort", 6688, "诊室屏端口", StartUp};
    // The fields in braces in the default text are kept as literal characters; nothing in this
    // file fills them in.
    TextSetting roomScreenMask{*this, "/config/RoomScreen", "s_RoomScreenMask", "#WAITOR::NAME={name}&WINID={num}",
                               "诊室屏呼叫格式", StartUp};
    TextSetting roomScreenTipsMask{*this, "/config/RoomScreen", "S_RoomScreenMask_Tips", "#TIP::{tipinfo}#",
                                   "诊室屏提示格式", StartUp};
    TextSetting roomScreenHint{*this, "/config/RoomScreen", "S_RoomScreenHint", "祝您健康!", "诊室屏提示", StartUp};
};

const QueueKeys &queueKeys();

// The worklist and the scanned request forms.
struct RequestFormKeys : SettingGroup
{
    // The identifier "worklist" is what the base receives; the struct's own name plays no part in
    // it.
    RequestFormKeys() : SettingGroup("worklist", "申请单") {}

    BoolSetting hintScanRequestForm{*this, "/config/SQD", "B_HintSanSQD", false, "提示扫描申请单", StartUp};
    BoolSetting showRequestFormViewButton{*this, "/config/SQD", "B_DisplaySQDViewButtonOnMainForm", false,
                                          "主窗口显示申请单按钮", StartUp};
    TextSetting requestFormLocalFile{*this, "/config/SQD", "S_SQD_LocalFn", "", "申请单本地文件", StartUp};
    TextSetting workListScuAe{*this, "/config/pacs", "Pacs_workListScu_AE", "ge", "Worklist AE", StartUp};
    // The worklist AE title and the start switch sit in "/config/pacs", beside keys from the
    // hospital group.
    BoolSetting startWorkListMode{*this, "/config/pacs", "B_StartWorkListMOde", false, "启动Worklist", StartUp};
};

const RequestFormKeys &requestFormKeys();

// Adds the groups above to registry.
void declareStationSettings(SettingsRegistry &registry);

} // namespace sd
