// Feeds arbitrary bytes to the readers of the files and messages that reach the station
// from outside or from an administrator: config.xml, INI files, database link files,
// run-time log lines and IPC frames. The first byte picks the reader. Any crash,
// sanitizer report or hang is a fault; every reader must take every input.
#include "app/DbLink.h"
#include "app/RunLog.h"
#include "app/TSystemParams.h"
#include "core/IniFile.h"
#include "platform/IpcMessage.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_station_files";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 5) {
    case 0: {
        sd::TSystemParams params;
        if (params.LoadFromText(QString::fromUtf8(input)).ok()) {
            (void)params.ReadInteger(QStringLiteral("/config/Capture"), QStringLiteral("capcont"), 40);
            (void)params.ReadBool(QStringLiteral("/config/叫号系统"), QStringLiteral("B_useJH"), false);
            params.WriteString(QStringLiteral("/config/WorkRoom"), QStringLiteral("WorkRoomName"), QStringLiteral("超声一室"));
            (void)params.GetNodeText(QString::fromUtf8(input.left(64)), QString());
        }
        break;
    }
    case 1: {
        sd::IniFile ini = sd::IniFile::parse(input);
        for (const QString &section : ini.sections()) {
            for (const QString &key : ini.keys(section))
                (void)ini.readInteger(section, key, 0);
        }
        (void)ini.writeString(QStringLiteral("config"), QStringLiteral("AppName"), QStringLiteral("sonodesk"));
        (void)sd::IniFile::parse(ini.toBytes());
        break;
    }
    case 2:
        (void)sd::DbLinkFile::parse(input, QStringLiteral("/tmp"), QStringLiteral("fuzz.udl"));
        break;
    case 3:
        (void)sd::RunLog::parseLine(QString::fromUtf8(input));
        break;
    default: {
        sd::IpcFrameReader reader;
        (void)reader.feed(input.left(input.size() / 2));
        (void)reader.feed(input.mid(input.size() / 2));
        break;
    }
    }
    return 0;
}
