/*
 * Keeps every error code in one X-macro list, SD_ERROR_CODES, and expands it into the scoped
 * enumeration ErrorCode, giving each name its listed number. Any four-parameter macro passed as X
 * (number, name, user text, log text) visits the entries in table order, so every expansion of the
 * list sees the same entries. Each entry line ends in a backslash except the last, and a new entry
 * must keep that continuation. Each name becomes an enumerator, so names must differ. Numbers
 * leave gaps inside their ranges (4400, 7010, 9100). Several capture entries share one user text
 * and differ only in their log text.
 */
#pragma once

// The one table of error codes. Each entry: number, name, user text (shown in message
// boxes where a caller has no fixed text of its own), log text. Ranges per subsystem:
//   0-999 generic, 1000 core files and text, 2000 settings and identity,
//   3000 database, 4000 records, 5000 capture, 6000 report authoring, 7000 output,
//   8000 platform services, 9000 integration.
#define SD_ERROR_CODES(X)                                                                  \
    X(0, Success, "成功", "success")                                                       \
    X(1, InternalError, "内部错误", "internal error")                                      \
    X(2, InvalidArgument, "参数错误", "invalid argument")                                  \
    X(3, NotImplemented, "功能尚未提供", "not implemented")                                \
    X(4, Cancelled, "操作已取消", "cancelled")                                             \
    X(5, Timeout, "操作超时", "timeout")                                                   \
    X(1000, FileNotFound, "文件没有找到", "file not found")                                \
    X(1001, FileReadFailed, "文件读取失败", "file read failed")                            \
    X(1002, FileWriteFailed, "文件写入失败", "file write failed")                          \
    X(1003, UnsafePath, "路径不安全", "unsafe path refused")                               \
    X(1004, EncodingFailed, "文字编码转换失败", "text encoding failed")                    \
    X(1005, BadDateFormat, "日期格式错误", "bad date format")                              \
    X(1006, BadColor, "颜色格式错误", "bad colour text")                                   \
    X(1007, NameClash, "无法生成唯一文件名", "no unique file name could be drawn")        \
    X(2000, ConfigMissing, "文件没有找到,加载xml失败", "configuration file missing")       \
    X(2001, ConfigMalformed, "配置文件格式错误", "configuration file malformed")           \
    X(2002, ConfigRootMismatch, "配置文件根元素错误", "configuration root mismatch")       \
    X(2003, ConfigNotInteger, "配置项不是整数", "configuration value is not an integer")   \
    X(2004, ConfigSaveFailed, "配置文件保存失败", "configuration save failed")             \
    X(2005, GuidFailed, "GUID 获取失败", "GUID generation failed")                          \
    X(2006, ConfigBadName, "配置项名称不是合法的XML名称", "configuration name is not an XML name") \
    X(2007, ConfigOutOfRange, "配置项超出范围", "configuration value out of range")       \
    X(3000, DbConnectFailed, "数据连接失败!", "database connection failed")                \
    X(3001, DbLinkFileBad, "数据链接文件错误", "bad database link file")                   \
    X(3002, DbQueryFailed, "数据库操作失败", "database statement failed")                  \
    X(3003, DbNotFound, "记录不存在", "row not found")                                     \
    X(3004, DbConflict, "数据已被其它用户修改", "conflicting change")                      \
    X(3005, DbSchemaFailed, "数据库结构创建失败", "schema creation failed")                \
    X(3006, DbStatementRefused, "SQL语句不允许", "statement refused")                      \
    X(3007, DbDuplicateKey, "数据重复", "unique key violated")                             \
    X(3008, DbUnknownProvider, "数据链接文件的数据提供者未知", "unknown database provider") \
    X(3009, DbTemplateFailed, "模板数据库连接失败", "template database connection failed") \
    X(3010, DbCheckFailed, "服务器连接检测失败", "server reachability check failed")       \
    X(4000, RecordRefused, "操作被拒绝", "record operation refused")                     \
    X(4001, RecordLockedByOther, "当前病人已被其它用户打开，当前编辑内容不允许被保存!", "record locked by another station") \
    X(4002, RecordNotOpen, "没有打开的病例", "no examination record open")               \
    X(4003, RecordNumberTaken, "超声号已存在", "examination number used by another record") \
    X(4004, RecordFolderFailed, "创建病人文件夹失败，请检查存储路径设置，后重新建新病例!", "examination folder failed") \
    X(4400, RecordNotInRoom, "该病例不属于本诊室", "record is not of this room")              \
    X(4401, NoCaptureTarget, "没有采集目标病例,请先设置采集状态!", "no capture target marked in the room")     \
    X(4402, ExportFailed, "无法调用Excel！", "spreadsheet export failed")                   \
    X(5000, CaptureFailed, "采集图像失败!", "frame grab failed")                        \
    X(5001, CaptureTimeout, "采集图像失败!", "no new frame within the wait")              \
    X(5002, CaptureStopped, "采集图像失败!", "capture source stopped")                    \
    X(5003, CaptureBusy, "正在采集,请稍候", "a capture is already running")              \
    X(5004, CaptureBufferFull, "采集缓冲区已满!", "capture buffer full")                 \
    X(5005, CaptureNotReady, "采集图像失败!", "capture source not ready")                 \
    X(5006, CaptureDemoPlaceholder, "采集图像失败!", "demonstration picture is not a patient image") \
    X(5007, CaptureSourceError, "视频源错误", "capture source error")                     \
    X(5008, CaptureDeviceMissing, "没有找到视频设备", "capture device missing")          \
    X(5009, JpegEncodeFailed, "图像压缩失败", "JPEG encoding failed")                     \
    X(5010, JpegDecodeFailed, "图像解码失败", "JPEG decoding failed")                     \
    X(5011, VideoControlFailed, "视频参数设置失败", "video control failed")                \
    X(6000, RtfNotRtf, "报告格式错误", "not RTF text")                                    \
    X(6001, RtfTooLarge, "报告内容过大", "RTF text too large")                             \
    X(6100, CatalogueRefused, "操作被拒绝", "catalogue change refused")                     \
    X(6101, GridFileMalformed, "测量表格文件格式错误", "measurement grid file malformed")  \
    X(6102, GridFileTooNew, "测量表格文件版本过新", "measurement grid file of a newer version") \
    X(6103, GridTemplateNameBad, "测量表格名称不正确", "measurement template name refused") \
    X(6104, TemplateExists, "测量表格已存在", "measurement template already exists")     \
    X(7000, ReportTemplateUnreadable, "报表模板文件无法读取", "report template unreadable") \
    X(7001, ReportTemplateMalformed, "报表模板格式错误", "report template malformed")     \
    X(7002, ReportTemplateNotReport, "不是报表模板文件", "file is not a report template")  \
    X(7003, ReportEmpty, "报表没有页面", "report has no pages")                            \
    X(7004, ReportExportFailed, "报表导出失败", "report export failed")                    \
    X(7005, ReportPrintFailed, "报表打印失败", "report printing failed")                   \
    X(7010, PrinterUnavailable, "没有可用的打印机", "no printer available")                \
    X(7011, ReportPrintRefused, "不允许打印此报告", "report printing refused")              \
    X(7012, ReportRecordMissing, "没有找到要打印的病例", "record to print not found")      \
    X(7100, ReportFormatMissing, "报告格式文件不存在,请确保报告格式正确!", "report format file missing") \
    X(7101, ReportFormatUnsafe, "报告格式名称不正确", "report format name is not a plain file name") \
    X(8000, IpcFailed, "进程通信失败", "local IPC failed")                                 \
    X(8001, IpcPeerRefused, "拒绝了未授权的连接", "IPC peer refused")                      \
    X(8002, ProcessFailed, "程序启动失败", "process start failed")                         \
    X(8010, SerialPortFailed, "打开com口失败!", "serial port could not be opened")          \
    X(8011, SerialPortUnmapped, "打开com口失败!", "serial port name names no device")        \
    X(8020, JoystickMissing, "采集手柄不可用", "no joystick device or no permission")        \
    X(8021, JoystickUnplugged, "采集手柄已断开", "joystick unplugged")                      \
    X(8022, JoystickFailed, "采集手柄错误", "joystick error")                                \
    X(8030, HotKeyRefused, "热键注册失败", "hot key grab refused")                           \
    X(8031, HotKeyUnsupported, "热键无法使用", "hot key code not supported")                         \
    X(9000, TransferCommandRefused, "文件传输命令不正确", "file-transfer command refused") \
    X(9001, TransferPathRefused, "路径不在存储目录内", "path outside the storage roots")   \
    X(9002, TransferCopyFailed, "复制图像失败", "folder copy failed")                      \
    X(9003, TransferFolderMissing, "图像目录不存在", "folder missing")                     \
    X(9004, FtpFailed, "FTP传输失败", "FTP transfer failed")                               \
    X(9005, FtpNameRefused, "FTP文件名不正确", "FTP listing name refused")                 \
    X(9006, FtpNotConnected, "ftp没有连接", "FTP server not reachable or login refused")     \
    X(9100, HisBridgeMissing, "HIS接口程序没有连接", "HIS bridge not connected")              \
    X(9101, HisAnswerRefused, "HIS返回的数据不正确", "HIS answer refused")                      \
    X(9110, WsdlUnreadable, "无法读取Web服务说明(WSDL)", "WSDL unreadable")                      \
    X(9111, WebServiceFailed, "调用Web服务失败", "web service call failed")                     \
    X(9112, WebServiceTimeout, "调用Web服务超时", "web service call timed out")                \
    X(9113, WebServiceFault, "Web服务返回错误", "web service answered with a fault")           \
    X(9114, WebServiceMissing, "没有启用Web服务", "web service client not enabled")            \
    X(9120, ViewerAddressRefused, "查看地址不正确", "viewer address refused")                   \
    X(9121, DictionaryStatementRefused, "字典中的查询语句不正确", "dictionary statement refused") \
    X(9200, ScannerFailed, "扫描仪错误", "scanner failed")                                    \
    X(9201, ScannerMissing, "没有找到扫描仪", "scanner not found")

namespace sd {

// The underlying type is int, so a code turns into its number with static_cast:
// static_cast<int>(ErrorCode::BadColor) is 1006. Being a scoped enumeration, it converts to
// nothing implicitly, and its enumerators must be written ErrorCode::Name. Two entries with the
// same number would still compile here, since an enumeration may repeat values.
enum class ErrorCode : int {
// This expansion uses only number and name and discards the user and log texts. The comma after
// each enumerator lets every entry, the last included, expand the same way, because a trailing
// comma is allowed in an enumerator list.
#define SD_ERROR_ENUM(number, name, user, log) name = number,
    // Expands to one enumerator per table entry, from Success = 0 through ScannerMissing = 9201,
    // in table order. The #undef that follows frees the helper name, so another expansion of
    // SD_ERROR_CODES can define a macro of the same name without a redefinition.
    SD_ERROR_CODES(SD_ERROR_ENUM)
#undef SD_ERROR_ENUM
};

} // namespace sd
