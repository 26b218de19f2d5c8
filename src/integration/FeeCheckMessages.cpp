/*
 * Builds and reads the '#'-separated texts exchanged with the fee-check peer. The peer name and
 * failure text are fixed, the outgoing request and new-record texts are built by concatenation,
 * and the incoming patient answer is copied field by field into the form.
 */
#include "integration/FeeCheckMessages.h"

namespace sd {

const QString &FeeCheckMessages::peerName()
{
    static const QString name = QStringLiteral("防漏费系统接口");
    return name;
}

QString FeeCheckMessages::printPermissionRequest(const PatientRecord &form)
{
    // Values are inserted as they are. Example: name Li, sex M, age 30 and doctor Wang give
    // YZP#xm_Li#xb_M#nl_30#kdys_Wang.
    return QStringLiteral("YZP#xm_") + form.name + QStringLiteral("#xb_") + form.sex + QStringLiteral("#nl_") + form.age
           + QStringLiteral("#kdys_") + form.shenqingdoc;
}

const QString &FeeCheckMessages::unreachableText()
{
    static const QString text = QStringLiteral("与防漏费系统接口通迅失败!");
    return text;
}

QStringList FeeCheckMessages::newRecordTexts(const QString &windowCaption)
{
    return {QStringLiteral("TITLE#") + windowCaption, QStringLiteral("MAX"), QStringLiteral("UPDATA")};
}

bool FeeCheckMessages::isPatientAnswer(const QString &text)
{
    return text.startsWith(QStringLiteral("LouFi"));
}

void FeeCheckMessages::applyPatientAnswer(const QString &text, PatientRecord &form)
{
    QString number;
    QString numberClass;
    // The leading LouFi piece matches no prefix and is skipped. A prefix that repeats overwrites
    // the earlier value.
    const QStringList fields = text.split(QLatin1Char('#'));
    for (const QString &field : fields) {
        if (field.startsWith(QStringLiteral("xm_")))
            form.name = field.mid(3);
        else if (field.startsWith(QStringLiteral("xb_")))
            form.sex = field.mid(3);
        else if (field.startsWith(QStringLiteral("nl_")))
            form.age = field.mid(3);
        else if (field.startsWith(QStringLiteral("kdy")))
            form.shenqingdoc = field.mid(5);
        else if (field.startsWith(QStringLiteral("sfls_")))
            number = field.mid(5);
        else if (field.startsWith(QStringLiteral("jcbj_")))
            numberClass = field.mid(5);
        // This runs after every field, not once at the end. If jcbj_zy arrives before sfls_, the
        // number is first set empty, then set to the held number on the sfls_ step.
        if (numberClass == QStringLiteral("zy"))
            form.number = number;
        else if (numberClass != QStringLiteral("mz"))
            form.number.clear();
    }
}

} // namespace sd
