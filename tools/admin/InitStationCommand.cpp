/*
 * Registers the init-station admin command, which has Station::initFolder create a station
 * folder's default files and prints each file it made. With --demo it then loads that folder's
 * config.xml, switches capture to the demo test source, shows the demo tabs and writes the phrase
 * demo files, listing those too. Bad arguments return 2; any failed step prints its log text to
 * err and returns 1, so a demo step can fail after the folder itself was made.
 */
#include "AdminCommand.h"

#include "app/Station.h"
#include "app/TSystemParams.h"
#include "capture/CaptureSettings.h"
#include "capture/CaptureKeys.h"
#include "report/MeasurementDemoData.h"
#include "report/PhraseDemoData.h"

namespace {

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList rest = arguments;
    // removeAll strips every "--demo" wherever it stands, so the flag may come before or after
    // DIR; what remains must be exactly the folder.
    const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
    // A leftover option such as "--force" is refused here rather than taken as a folder name.
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        err << "usage: sonodesk-admin init-station DIR [--demo]\n";
        return 2;
    }
    const QString folder = sd::Station::resolveFolder(rest.first());
    QStringList created;
    const sd::Status status = sd::Station::initFolder(folder, &created);
    if (!status) {
        err << "sonodesk-admin: " << status.error().logText() << '\n';
        return 1;
    }
    for (const QString &file : std::as_const(created))
        out << "created " << file << '\n';
    if (demo) {
        // Only the demonstration station films the test pattern; a real station uses the
        // device chosen in "DS视频设置".
        sd::TSystemParams settings;
        // The demo steps edit the config.xml that initFolder has just made or kept; the test
        // source is applied only when the load succeeded, and a failure of either step is reported
        // once below.
        sd::Status set = settings.LoadFromFile(folder + QStringLiteral("/config.xml"));
        if (set)
            set = sd::useDemoTestSource(settings);
        if (!set) {
            err << "sonodesk-admin: " << set.error().logText() << '\n';
            return 1;
        }
        out << "video source: " << settings.read(sd::captureKeys().sourceDescription)
            << '\n';
        // The demonstration station shows the phrase and symbol tabs and has symbol files
        // and a smart phrase library to try.
        if (const sd::Status shown = sd::MeasurementDemoData::showTab(settings); !shown) {
            err << "sonodesk-admin: " << shown.error().logText() << '\n';
            return 1;
        }
        if (const sd::Status shown = sd::PhraseDemoData::showTabs(settings); !shown) {
            err << "sonodesk-admin: " << shown.error().logText() << '\n';
            return 1;
        }
        const sd::Result<QStringList> files = sd::PhraseDemoData::writeFiles(folder);
        if (!files) {
            err << "sonodesk-admin: " << files.error().logText() << '\n';
            return 1;
        }
        for (const QString &file : files.value())
            out << "created " << file << '\n';
    }
    // created is empty when every default file already existed, so a rerun reports the folder as
    // complete; demo files do not count here.
    out << "station folder " << folder << (created.isEmpty() ? " is complete\n" : " ready\n");
    return 0;
}

// The call runs during static initialisation and puts the command in the table that main() looks
// up; the bool only exists to force it.
const bool registered = registerAdminCommand(
    {QStringLiteral("init-station"), QStringLiteral("DIR [--demo]"),
     QStringLiteral("creates a station folder with the default contents; existing files are kept; "
                    "--demo makes it the demonstration station, filming a test pattern"),
     run});

} // namespace
