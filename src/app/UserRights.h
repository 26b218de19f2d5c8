/*
 * Ties each Right to a bit column name of csdoctor and to the matching bool member of TLoginQX,
 * through one static table. The repository walks that table to build its SQL and to copy values in
 * and out of records. hasRight and setRight find a right by a linear scan of the same table. So a
 * new right needs an enum value, a table entry and a TLoginQX member, added together.
 */
#pragma once

#include "app/TLoginQX.h"

#include <QString>

#include <array>

namespace sd {

// The rights of a user, one per bit column of `csdoctor` (shown by `vusermanger`) and
// one per boolean of TLoginQX. The table below is the one place that ties the three.
enum class Right {
    DengJi,
    DelRecord,
    EditReport,
    PrinttoPaper,
    uptoPacs,
    SysSetup,
    EditOtherReport,
    inAndOut,
    EditReportOnPrintView,
    ChangeJianChaDocNameOnEditEditReport,
    ChangeSheHeDocNameOnEditEditReport,
    CanPrintAfter7Day,
    DisablReportAfterPrint,
    EnablePrintNoName,
    useGreenMethod,
    EnableInputPname,
    EnableEditMod,
    HisFeeChange,
    IsManger,
    CanUseSecondPwd,
};

// One row of the table. column is pasted into SQL and also used as a placeholder name, so it must
// stay a plain identifier.
struct RightField
{
    Right right;
    const char *column;      // bit column name ("B_SysSetup")
    // Read and written as user.*member, which lets one loop handle every right.
    bool TLoginQX::*member;  // the record's field
};

// The array length must equal the number of entries: with fewer initialisers, the remaining
// elements would be zero-filled, with a null column and a null member pointer.
inline const std::array<RightField, 20> &rightFields()
{
    // A function-local static, built once on first use; every caller gets this same array.
    static const std::array<RightField, 20> fields = {{
        {Right::DengJi, "B_DengJi", &TLoginQX::B_DengJi},
        {Right::DelRecord, "B_DelRecord", &TLoginQX::B_DelRecord},
        {Right::EditReport, "B_EditReport", &TLoginQX::B_EditReport},
        {Right::PrinttoPaper, "B_PrinttoPaper", &TLoginQX::B_PrinttoPaper},
        {Right::uptoPacs, "B_uptoPacs", &TLoginQX::B_uptoPacs},
        {Right::SysSetup, "B_SysSetup", &TLoginQX::B_SysSetup},
        {Right::EditOtherReport, "B_EditOtherReport", &TLoginQX::B_EditOtherReport},
        {Right::inAndOut, "B_inAndOut", &TLoginQX::B_inAndOut},
        {Right::EditReportOnPrintView, "B_EditReportOnPrintView", &TLoginQX::B_EditReportOnPrintView},
        {Right::ChangeJianChaDocNameOnEditEditReport, "B_ChangeJianChaDocNameOnEditEditReport",
         &TLoginQX::B_ChangeJianChaDocNameOnEditEditReport},
        {Right::ChangeSheHeDocNameOnEditEditReport, "B_ChangeSheHeDocNameOnEditEditReport",
         &TLoginQX::B_ChangeSheHeDocNameOnEditEditReport},
        {Right::CanPrintAfter7Day, "B_CanPrintAfter7Day", &TLoginQX::B_CanPrintAfter7Day},
        {Right::DisablReportAfterPrint, "B_DisablReportAfterPrint", &TLoginQX::B_DisablReportAfterPrint},
        {Right::EnablePrintNoName, "B_EnablePrintNoName", &TLoginQX::B_EnablePrintNoName},
        {Right::useGreenMethod, "B_useGreenMethod", &TLoginQX::B_useGreenMethod},
        {Right::EnableInputPname, "B_EnableInputPname", &TLoginQX::B_EnableInputPname},
        {Right::EnableEditMod, "B_EnableEditMod", &TLoginQX::B_EnableEditMod},
        {Right::HisFeeChange, "B_HisFeeChange", &TLoginQX::B_HisFeeChange},
        {Right::IsManger, "B_IsManger", &TLoginQX::B_IsManger},
        {Right::CanUseSecondPwd, "B_CanUseSecondPwd", &TLoginQX::B_CanUseSecondPwd},
    }};
    return fields;
}

inline bool hasRight(const TLoginQX &user, Right right)
{
    for (const RightField &field : rightFields()) {
        // Returns at the first entry for the right; a Right with no entry in the table reads as
        // false.
        if (field.right == right)
            return user.*field.member;
    }
    return false;
}

inline void setRight(TLoginQX &user, Right right, bool value)
{
    for (const RightField &field : rightFields()) {
        // There is no break, so each entry with that right is set; a Right missing from the table
        // leaves the record unchanged.
        if (field.right == right)
            user.*field.member = value;
    }
}

} // namespace sd
