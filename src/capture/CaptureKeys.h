#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The capture's settings: the card, the capture buffer and its cues, the crop area of
// the video, the print-image crop switch, and the magnifier over the strip.
struct CaptureKeys : SettingGroup
{
    CaptureKeys() : SettingGroup("capture", "图像采集") {}

    // A GStreamer source description used instead of a device (the demonstration station's
    // test pattern, a file or a network source); empty: the chosen device.
    TextSetting sourceDescription{*this, "/config/VideoGrabber", "S_GstSource", "", "视频源描述"};
    IntSetting cardType{*this, "/config/VideoCard", "type", 0, {0, 5}, "采集卡类型", StartUp};
    IntSetting capacity{*this, "/config/Capture", "capcont", 40, {1, 100000}, "采集图像数", StartUp};
    BoolSetting captureBeep{*this, "/config/Capture", "Cap_Beep", false, "采集时提示音", StartUp};
    BoolSetting beepUseSpeaker{*this, "/config/Capture", "B_BeepUseSpeaker", false, "提示音使用机箱喇叭", StartUp};
    BoolSetting footSwitchToBackground{*this, "/config/Capture", "FootSwichHouTai", false, "脚踏采集到后台", StartUp};
    IntSetting debounceMs{*this, "/config/Capture", "I_CapDebounce", 300, {0, 10000}, "两次采集的最短间隔(毫秒)"};
    IntSetting captureDelayMs{*this, "/config/video", "ds_iCapDelay", 800, {0, 60000}, "采集延时(毫秒)", StartUp};
    BoolSetting showCapturedTab{*this, "/config/MainForm", "B_AfterCap_ts_capSshow", false, "采集后显示图像页",
                                StartUp | Live};
    BoolSetting useFirstImagesForPrintSlots{*this, "/config/report", "B_useFirstImgToPrintBox", false,
                                            "前几幅图像自动放入打印框", StartUp};
    BoolSetting splitMode{*this, "/config/WriteReport", "B_capRptStatusSplite", false, "采集与报告分开", StartUp};
    BoolSetting hoverMagnifier{*this, "/config/part", "B_useImgDongTaiFanda", false, "图像动态放大", StartUp};
    IntSetting hoverMagnifierWidth{*this, "/config/dongtaifangda", "i_DongTaiFangDaWidth", 720, "动态放大宽度",
                                   StartUp};
    IntSetting hoverMagnifierHeight{*this, "/config/dongtaifangda", "i_DongTaiFangDaHeight", 576, "动态放大高度",
                                    StartUp};

    // The crop area of the video (frame pixels), chosen in the video crop dialog; a new
    // area applies from the next capture.
    IntSetting cutTop{*this, "/config/ImageCut", "top", 0, "图像裁剪: 上", StartUp | Live};
    IntSetting cutLeft{*this, "/config/ImageCut", "left", 0, "图像裁剪: 左", StartUp | Live};
    IntSetting cutWidth{*this, "/config/ImageCut", "width", 768, "图像裁剪: 宽", StartUp | Live};
    IntSetting cutHeight{*this, "/config/ImageCut", "height", 0, "图像裁剪: 高", StartUp | Live};
    BoolSetting printImageAutoCut{*this, "/config/PrtImageCut", "Autocut", false, "打印图像自动裁剪", StartUp};

    // Cards' own switches read with the window.
    BoolSetting vtVideoSkipLines{*this, "/config/video", "B_vt_videoGeHang", false, "VT卡隔行", StartUp};
    IntSetting vt133RecordType{*this, "/config/Record", "vt133_RecordType", 0, "VT-133录像方式", StartUp};
    BoolSetting dgc133UseInnerFunction{*this, "/config/dgc133", "dgc133cap_useNeiFunc", true, "高清卡内部采集",
                                       StartUp};
    IntSetting dgc133InputNumber{*this, "/config/dgc133", "dgc133inputNumber", 0, "高清卡输入端口", StartUp};
};

const CaptureKeys &captureKeys();

// What starts a capture besides the tool bar: hot keys, the foot switch, the hand
// controller.
struct CaptureTriggerKeys : SettingGroup
{
    CaptureTriggerKeys() : SettingGroup("triggers", "采集触发") {}

    IntSetting captureHotKey{*this, "/config/Capture", "caphotkey", 118, "采集热键", StartUp};
    IntSetting scanHotKey{*this, "/config/Capture", "scanhotkey", 120, "扫描热键", StartUp};
    IntSetting documentCameraHotKey{*this, "/config/Capture", "gpy_hotkey", 121, "高拍仪热键", StartUp};
    IntSetting quickBackgroundHotKey{*this, "/config/Capture", "QuickHouTai_hotkey", 122, "快速后台采集热键", StartUp};
    // A device path ("/dev/ttyS0", "/dev/ttyUSB0"); a legacy "COMn" is "/dev/ttyS<n-1>".
    // A new port closes the open one and opens the new one.
    TextSetting footSwitchPort{*this, "/config/FootSwich", "port", "COM1", "脚踏开关端口", StartUp | Live};
    IntSetting footSwitchDelay{*this, "/config/FootSwich", "footswitchdelay", 1000, "脚踏开关间隔(毫秒)", StartUp};
    BoolSetting footSwitchOpen{*this, "/config/FootSwich", "footswitchoff", false, "启用脚踏开关", StartUp};
    IntSetting footSwitchDownSeconds{*this, "/config/FootSwich", "FootSwich_DownTime_Start", 2,
                                     "长踩开始录像(秒)", StartUp};
    // Stored for the settings window only: holding the pedal never records.
    BoolSetting footSwitchRecord{*this, "/config/FootSwich", "FootSwich_Record", false, "长踩录像"};
    // Pedals that send characters instead of switching CTS: a received character among
    // "S_PedalPressChars" (any character when it is empty) is a press.
    BoolSetting footSwitchSendsCharacters{*this, "/config/FootSwich", "B_PedalSendsChars", false, "脚踏开关发送字符",
                                          StartUp};
    TextSetting footSwitchPressCharacters{*this, "/config/FootSwich", "S_PedalPressChars", "",
                                          "算作踩下的字符(空: 任何字符)", StartUp};
    BoolSetting useJoyControl{*this, "/config/Joy", "B_useJoyControl", false, "使用手柄", StartUp};
    IntSetting joyTimer{*this, "/config/Joy", "I_JoyTimer", 125, "手柄查询间隔(毫秒)", StartUp};
    // The controller's joydev node (the first joystick).
    TextSetting joyDevice{*this, "/config/Joy", "S_JoyDevice", "/dev/input/js0", "手柄设备", StartUp};
    IntSetting joyButton1{*this, "/config/Joy", "I_joyBt1", 0, "手柄按钮1", StartUp};
    IntSetting joyButton2{*this, "/config/Joy", "I_joyBt2", 1, "手柄按钮2", StartUp};
    IntSetting joyButton3{*this, "/config/Joy", "I_joyBt3", 2, "手柄按钮3", StartUp};
    IntSetting joyButton4{*this, "/config/Joy", "I_joyBt4", 3, "手柄按钮4", StartUp};
    IntSetting joyDelayCanCapture{*this, "/config/Joy", "I_JoyDelayCanCap", 500, "手柄采集间隔(毫秒)", StartUp};
};

const CaptureTriggerKeys &captureTriggerKeys();

// Video recording.
struct RecordingKeys : SettingGroup
{
    RecordingKeys() : SettingGroup("recording", "录像") {}

    TextSetting wmvProfileFile{*this, "/config/录像", "WmvPrxFile", "", "WMV配置文件", StartUp};
    TextSetting otherRecordPathTag{*this, "/config/录像", "OtherRecordPath_Tag", "", "其它录像路径标记", StartUp};
    BoolSetting useWmeConfig{*this, "/config/录像", "UseWMEconfig", false, "使用WME配置", StartUp};
    BoolSetting useOtherRecordPath{*this, "/config/录像", "UseOtherRecordPath", false, "使用其它录像路径", StartUp};
    TextSetting recordDevice{*this, "/config/录像", "RecordDevice", "Default_Video_Device", "录像设备", StartUp};
    TextSetting otherRecordPath{*this, "/config/录像", "OtherRecordPath", "", "其它录像路径", StartUp};
    // The bitrate of ".avi" recordings (MPEG-4) and ".wmv" recordings (WMV2).
    IntSetting bitrateKbps{*this, "/config/录像", "I_RecordBitrate", 4000, {100, 100000}, "录像码率(kbps)"};
};

const RecordingKeys &recordingKeys();

// Adds the groups above to registry.
void declareCaptureSettings(SettingsRegistry &registry);

} // namespace sd
