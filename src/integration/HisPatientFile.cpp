/*
 * Reads and writes the patient file the HIS fills. path names it in the station folder, prepare
 * resets it before a look-up, read turns its keys into HisPatientData, and apply copies that data
 * onto a PatientRecord, using ageFrom to turn the birth date into an age. Only prepare writes, and
 * it writes GBK text to match what the HIS writes.
 */
#include "integration/HisPatientFile.h"

#include "core/IniFile.h"

#include <QDir>
#include <QSaveFile>

namespace sd {

QString HisPatientFile::path(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("HisPatient.ini"));
}

Status HisPatientFile::prepare(const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees a half-written file. Any failing step gives FileWriteFailed with the file's error
    // text.
    QSaveFile file(fileName);
    const QByteArray bytes = GbkCodec::encode(QStringLiteral("[his接口]\r\n"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, fileName + QStringLiteral(": ") + file.errorString());
    return {};
}

Result<HisPatientData> HisPatientFile::read(const QString &fileName)
{
    const Result<IniFile> loaded = IniFile::load(fileName);
    if (!loaded)
        return loaded.error();
    const IniFile &file = loaded.value();
    // Reads a key of section "his"; fallback is what a missing key gives.
    auto his = [&file](const char *key, const QString &fallback = {}) {
        return file.readString(QStringLiteral("his"), QString::fromLatin1(key), fallback);
    };
    HisPatientData data;
    data.name = his("name");
    data.sex = his("sex");
    data.birthDay = his("birthDay");
    data.department = his("KDKS");
    data.doctor = his("KDYS");
    data.diagnosis = his("LCZD");
    data.bed = his("BedNo");
    data.ward = his("BingQu");
    data.phone = his("phone");
    data.address = his("Address");
    data.insuranceNumber = his("YBKH");
    data.outPatientNumber = his("MZH");
    data.inPatientNumber = his("zyh");
    data.examinationNumber = his("tjh");
    data.hisPatientId = his("His_pid");
    data.hisItemId = his("itemid", QStringLiteral("0"));
    data.pacsPatientId = his("PacsPatientID");
    data.idCardNumber = his("idCardNum");
    data.examPart = his("KDMC");
    data.patientGuid = file.readString(QStringLiteral("guid"), QStringLiteral("PatientGuid"));
    data.requestGroupId = file.readString(QStringLiteral("sqd"), QStringLiteral("HBsqdid"));
    data.fee = file.readString(QStringLiteral("fee"), QStringLiteral("SumMoney"), QStringLiteral("0"));
    return data;
}

int HisPatientFile::ageFrom(const QString &birthDay, const QDateTime &now)
{
    const QString text = birthDay.trimmed();
    if (text.isEmpty() || text.startsWith(QStringLiteral("1899")))
        return 0;
    QDate born;
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
                                  QStringLiteral("yyyyMMdd")}) {
        // Only the text before the first space is parsed, so "1990-01-02 00:00:00" reads as a
        // date. The formats are tried in this order until one gives a valid date.
        born = QDate::fromString(text.section(QLatin1Char(' '), 0, 0), format);
        if (born.isValid())
            break;
    }
    const QDate today = now.date();
    if (!born.isValid() || born > today)
        return 0;
    // Whole calendar years: the day count divided by 365.25 gives one year too few on a
    // birthday (a first birthday after a leap day reads as 0).
    int years = today.year() - born.year();
    // Born 2000-03-05, on 2024-03-04: 24 less one, so 23; on 2024-03-05 it is 24.
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return years;
}

void HisPatientFile::apply(const HisPatientData &data, const QDateTime &now, PatientRecord &form)
{
    form.name = data.name;
    form.sex = data.sex;
    form.age = QString::number(ageFrom(data.birthDay, now));
    form.songjianpart = data.department;
    form.shenqingdoc = data.doctor;
    form.linchuanzhenduan = data.diagnosis;
    form.bednum = data.bed;
    form.BingQu = data.ward;
    form.telnum = data.phone;
    form.dizhi = data.address;
    form.shebalhao = data.insuranceNumber;
    // Any other number class, including an empty one, leaves form.number as typed.
    if (form.numberClass == QStringLiteral("门诊号") || form.numberClass == QStringLiteral("就诊卡"))
        form.number = data.outPatientNumber;
    else if (form.numberClass == QStringLiteral("住院号"))
        form.number = data.inPatientNumber;
    else if (form.numberClass == QStringLiteral("体检号"))
        form.number = data.examinationNumber;
    form.PatientHISnum = data.hisPatientId;
    form.HisItemId = data.hisItemId;
    form.Ris_PatientId = data.pacsPatientId;
    form.idCard = data.idCardNumber;
    form.jianchapart = data.examPart;
    form.hbsqdguid = data.requestGroupId;
    bool ok = false;
    // A fee that is empty or does not parse as a number sets money to 0; spaces around it are
    // ignored.
    const double fee = data.fee.trimmed().toDouble(&ok);
    form.money = ok ? fee : 0;
}

} // namespace sd
