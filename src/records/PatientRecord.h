#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace sd {

// The values of the patient form ("病人资料"), one member per field. Text members hold
// the column of the same name; numberClass selects which number column `number` goes
// to (NumberClass). A form with no value in a field holds an empty string.
struct PatientRecord
{
    QString csid;
    QString name;
    QString sex;
    QString age;
    QString ageunit;
    QString songjianpart;   // requesting department
    QString patientsource;  // "门诊", "住院", "体检", "其它", "绿色通道"
    QString numberClass;    // "门诊号", "住院号", "体检号", "就诊卡", "绿色通道"
    QString number;         // "门/住号"
    QString BingQu;
    QString bednum;
    QString JZCardNo;
    QString shenqingdoc;
    QString linchuanzhenduan;
    QString fuzhuzhenduan;
    QString jianchadoc;
    QString baogaodoc;
    QString shenhedoc;
    QString HuiZhenDoc;
    int partnum = 0;
    QString jianchapart;
    double money = 0;
    QDateTime baogaoriqi;   // examination date; invalid: picker empty
    QString hunfou;
    QString yunci;
    QString canci;
    QDate yuejingmoqi;
    QString yunqiz;
    QString yunqit;
    QString telnum;
    QString dizhi;
    QString shebalhao;
    QString idCard;
    QString shebeixinghao;
    QString yinyangxing;
    QString TanTouXingHao;
    QString TanTouRate;
    QString ImgQuality;
    QString TiXing;
    QString Ris_PatientId;
    QString PatientHISnum;
    QString HisItemId;
    QString hbsqdguid;
    QString ZhunShengZhengNo;
    bool BSuiFang = false;
    QString ExFiedNvarchar0; // extra memo of the "其它" page
    QString jianyi;          // advice memo
};

// The two report editors' texts, each kept as rich text and as plain text.
struct ReportTexts
{
    QString findingsRtf;     // rtf_suoJian
    QString findingsPlain;   // jinchasuojian
    QString conclusionRtf;   // rtf_jieLun
    QString conclusionPlain; // jianchajielun
};

} // namespace sd
