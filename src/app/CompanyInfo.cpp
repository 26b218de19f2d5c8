/*
 * Reads the station's identity record from an INI file at a fixed place in the station folder, and
 * turns its web-address entry into a link the home-page action may open. LoadCompanyInfo either
 * fills in built-in texts when the file is absent, or reads each text from the "config" section
 * and each capture-card switch from "VideoCard". companyHomePage works only from the loaded
 * Comany_WebUrl, so it sees the file's value only after loading.
 */
#include "app/CompanyInfo.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

QString companyInfoFile(const QString &stationFolder)
{
    // QDir::filePath joins with '/', so "C:/station" gives "C:/station/backimage/boad.gif"; the
    // result depends on the station folder, not on the working directory.
    return QDir(stationFolder).filePath(QStringLiteral("backimage/boad.gif"));
}

void LoadCompanyInfo(const QString &stationFolder, Company_Info &info)
{
    const QString name = companyInfoFile(stationFolder);
    if (!QFileInfo::exists(name)) {
        // Resetting to a default-constructed record first puts every capture-card switch back to
        // true, even when info held values from an earlier load.
        info = Company_Info();
        info.AppName = QStringLiteral("医学影像归像管理系统〖超声医学学影像工作站");
        info.MainFormCaption = QStringLiteral("〖超声医学影像工作站〗");
        info.Company_name = QStringLiteral("XX科技有限公司");
        info.Company_JianCheng = QStringLiteral("医学影像");
        info.Company_Address = QStringLiteral(" ");
        info.Comany_WebUrl = QStringLiteral(" ");
        info.Company_Email = QStringLiteral(" ");
        info.Company_Tel.clear();
        info.Company_Fax = QStringLiteral(" ");
        info.Company_Mobile = QStringLiteral(" ");
        return;
    }
    // An unreadable file reads like an empty one: texts empty, every card offered.
    const Result<IniFile> loaded = IniFile::load(name);
    const IniFile ini = loaded.ok() ? loaded.value() : IniFile();
    const QString config = QStringLiteral("config");
    info.AppName = ini.readString(config, QStringLiteral("AppName"));
    info.MainFormCaption = ini.readString(config, QStringLiteral("MainFormCaption"));
    info.Company_name = ini.readString(config, QStringLiteral("Company_name"));
    info.Company_JianCheng = ini.readString(config, QStringLiteral("Company_JianCheng"));
    info.Company_Address = ini.readString(config, QStringLiteral("Company_Address"));
    info.Comany_WebUrl = ini.readString(config, QStringLiteral("Comany_WebUrl"));
    info.Company_Email = ini.readString(config, QStringLiteral("Company_Email"));
    info.Company_Tel = ini.readString(config, QStringLiteral("Company_Tel"));
    info.Company_Fax = ini.readString(config, QStringLiteral("Company_Fax"));
    info.Company_Mobile = ini.readString(config, QStringLiteral("Company_Mobile"));
    const QString card = QStringLiteral("VideoCard");
    // The third argument is the value for an absent key, so a file that names no switch offers
    // every card.
    info.B_ShowSdk3000 = ini.readBool(card, QStringLiteral("B_ShowSdk3000"), true);
    info.B_ShowVt220 = ini.readBool(card, QStringLiteral("B_ShowVt220"), true);
    info.B_ShowOK = ini.readBool(card, QStringLiteral("B_ShowOK"), true);
    info.B_Dshow = ini.readBool(card, QStringLiteral("B_Dshow"), true);
    info.B_ShowDataPath = ini.readBool(card, QStringLiteral("B_ShowDataPath"), true);
    info.B_ShowVT133 = ini.readBool(card, QStringLiteral("B_ShowVT133"), true);
    info.B_ShowVT330 = ini.readBool(card, QStringLiteral("B_ShowVT330"), true);
}

QUrl companyHomePage(const Company_Info &info)
{
    const QString text = info.Comany_WebUrl.trimmed();
    if (text.isEmpty())
        return {};
    // StrictMode makes QUrl reject text with characters it would otherwise quietly repair, so such
    // an address yields an empty result.
    QUrl url(text, QUrl::StrictMode);
    // A bare host name ("www.example.com") is a web address, as a browser takes it.
    if (url.isValid() && url.scheme().isEmpty() && !text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1Char('.')))
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

} // namespace sd
