/*
 * Runs the print preview checks in a fixed order and shows each refusal as a warning box. The
 * checks before the save return bool, and afterSave returns which way the preview goes.
 */
#include "output/PreviewChecks.h"

#include "app/Messages.h"
#include "app/TLoginQX.h"

namespace sd {

namespace {

// Caption shared by the warnings, built once.
const QString &title()
{
    static const QString text = QStringLiteral("提示");
    return text;
}

// Always returns false, so a check can return its result directly as a refusal.
bool refuse(const QString &text, QWidget *parent, const QString &caption = title())
{
    Messages::warning(text, caption, parent);
    return false;
}

} // namespace

const QString &PreviewChecks::unnamed()
{
    static const QString name = QStringLiteral("未命名");
    return name;
}

bool PreviewChecks::printPeriodOver(const QDateTime &examinationDate, const QDateTime &now)
{
    if (!examinationDate.isValid() || !now.isValid())
        return false;
    // Compares calendar dates only, so the time of day does not count. Exactly seven days later
    // still prints and eight days later does not; an examination dated after now never counts as
    // over.
    return examinationDate.date().daysTo(now.date()) > 7;
}

bool PreviewChecks::positiveFlag(const Input &input, QWidget *parent)
{
    if (input.forcePositiveFlag && !input.positiveFlagTouched) {
        return refuse(QStringLiteral("您没有更改过阴阳性标记！请到填写报告页面更改阴阳性标记！至少用鼠标点击一下！"),
                      parent);
    }
    return true;
}

bool PreviewChecks::namedForSave(const Input &input, QWidget *parent)
{
    // Applies only in a run that saved the record under forced automatic saving. Then the first
    // failing check is shown, in the order empty name, unnamed, empty number.
    if (input.forceAutoSave && input.savedInRun) {
        const QString tail = QStringLiteral(",此病例数据无法保存! \r\n点\"确定\"后,修改病例内容后再打印!");
        if (input.name.trimmed().isEmpty())
            return refuse(QStringLiteral("  因患者姓名没输入没有输入") + tail, parent);
        if (input.name.trimmed() == unnamed())
            return refuse(QStringLiteral("  因患者姓名=\"未命名\"") + tail, parent);
        if (input.number.trimmed().isEmpty())
            return refuse(QStringLiteral("  因患者\"门/住号\"没有输入") + tail, parent);
    }
    return true;
}

PreviewChecks::Outcome PreviewChecks::afterSave(const Input &input, bool wordPrint, QWidget *parent)
{
    // Without a user the late-print permission is missing, so the period check applies, while the
    // user-based checks below are skipped.
    const bool canPrintLate = input.user && input.user->B_CanPrintAfter7Day;
    if (!canPrintLate && printPeriodOver(input.examinationDate, input.now)) {
        refuse(QStringLiteral("打印时间,距检查时已超过七天,禁止打印"), parent);
        return Outcome::Stop;
    }
    // A patient id equal to the examination number is refused unless the number class is the green
    // channel; an empty id never triggers this.
    if (input.user && input.user->B_useGreenMethod && input.numberClass != QStringLiteral("绿色通道")
        && !input.patientId.trimmed().isEmpty() && input.patientId.trimmed() == input.csid.trimmed()) {
        refuse(QStringLiteral(" 系统检测到此病人信息的[详细资料]->[PatientID]与超声检查号相同，"
                              "\r\n此病人不是绿色通道病人时，请在[详细资料]中修改[PatientID]后再打印!"),
               parent, QStringLiteral("系统信息"));
        return Outcome::Stop;
    }
    const bool isUnnamed = input.name.trimmed() == unnamed();
    // The unnamed and zero-age warnings only inform; the checks go on.
    if (isUnnamed)
        Messages::warning(QStringLiteral("姓名可能为\"未命名\"!"), title(), parent);
    if (input.age.trimmed() == QStringLiteral("0"))
        Messages::warning(QStringLiteral("请注意： 年龄=0"), title(), parent);
    if (input.warnEmptyParts && input.partText.trimmed().isEmpty()
        && !Messages::question(QStringLiteral("没有选择检查项目，是否继续?"), QStringLiteral("检查部位"), true, parent)) {
        return Outcome::Stop;
    }
    // Word printing returns before the unnamed refusal, so only the preview path applies that
    // refusal.
    if (wordPrint)
        return Outcome::WordPrint;
    if (input.user && input.user->B_EnablePrintNoName && isUnnamed) {
        refuse(QStringLiteral("请输入正确的病人姓名！\"未命名\"的病人，系统自动放弃打印!"), parent);
        return Outcome::Stop;
    }
    return Outcome::Preview;
}

} // namespace sd
