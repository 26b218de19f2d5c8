#include "app/Messages.h"
#include "app/Station.h"
#include "app/window/Tmainform.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonodesk"));
    QApplication::setApplicationVersion(QStringLiteral(SONODESK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("sonodesk ultrasound examination workstation"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption stationOption(QStringLiteral("station"),
                                           QStringLiteral("Station folder (default $SONODESK_STATION or ~/.local/share/sonodesk/station)."),
                                           QStringLiteral("DIR"));
    parser.addOption(stationOption);
    parser.process(app);

    sd::Station station;
    const QString folder = sd::Station::resolveFolder(parser.value(stationOption));
    const sd::Status opened = station.open(folder);
    sd::Messages::setLog(&station.log());
    station.log().add(QStringLiteral("MainFrom"), QStringLiteral("超声工作站启动！"));
    if (!opened) {
        qCritical("sonodesk: %s", qUtf8Printable(opened.error().detail));
        sd::Messages::critical(opened.error().detail, QStringLiteral("sonodesk"));
        station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
        return 1;
    }

    sd::Tmainform window(station);
    window.show();
    const int code = app.exec();
    station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
    return code;
}
