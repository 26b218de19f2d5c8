#pragma once

#include <QString>
#include <QUrl>

namespace sd {

// The identity record: the texts that brand the station and the switches that decide
// which capture-card choices the video window's menu offers. Read from the identity
// file backimage/boad.gif of the station folder (an INI file in GBK despite its name).
struct Company_Info
{
    QString AppName;
    QString MainFormCaption;
    QString Company_name;
    QString Company_JianCheng;
    QString Company_Address;
    QString Comany_WebUrl; // spelled as the identity file's key is
    QString Company_Email;
    QString Company_Tel;
    QString Company_Fax;
    QString Company_Mobile;
    bool B_ShowSdk3000 = true;
    bool B_ShowVt220 = true;
    bool B_ShowOK = true;
    bool B_Dshow = true;
    bool B_ShowDataPath = true;
    bool B_ShowVT133 = true;
    bool B_ShowVT330 = true;
};

// Fills info from stationFolder/backimage/boad.gif. A missing file is not an error:
// the built-in defaults apply. In a file that exists an absent text key reads as empty
// and an absent switch as true.
void LoadCompanyInfo(const QString &stationFolder, Company_Info &info);

// The identity file's name inside a station folder.
QString companyInfoFile(const QString &stationFolder);

// The address "公司主页" opens: the web address of the identity file when it is an
// http or https address ("www.example.com" counts as http); otherwise an empty QUrl.
// The identity file is plain text anyone with the folder can edit: a file path, a
// "file:" or any other scheme must not be opened by the station's "公司主页".
QUrl companyHomePage(const Company_Info &info);

} // namespace sd
