#pragma once

#include <QString>

namespace sd {

// The logged-in user and their rights, read from the user view `vusermanger` at login
// and at switching; one process-wide instance lives in the station (Station::user()).
// A user number missing from the view gives number "-1", an empty name and every right
// false. Password hashes are never kept here: authentication happens in the user
// repository, and the record only says whether a second password is set.
struct TLoginQX
{
    QString name;             // 姓名; also the examining doctor of new records
    QString number = QStringLiteral("-1"); // 工号 as decimal text
    bool hasSecondPassword = false;

    bool B_DengJi = false;                  // may create records
    bool B_DelRecord = false;               // may delete records
    bool B_EditReport = false;              // may save records
    bool B_PrinttoPaper = false;            // printing right
    bool B_uptoPacs = false;                // PACS upload right
    bool B_SysSetup = false;                // number rule and system set-up
    bool B_EditOtherReport = false;         // may save another examining doctor's record
    bool B_inAndOut = false;                // may export the today list
    bool B_EditReportOnPrintView = false;
    bool B_ChangeJianChaDocNameOnEditEditReport = false; // examining-doctor picker enabled
    bool B_ChangeSheHeDocNameOnEditEditReport = false;   // reviewing-doctor picker enabled
    bool B_CanPrintAfter7Day = false;
    bool B_DisablReportAfterPrint = false;  // edit time limit applies to finished reports
    bool B_EnablePrintNoName = false;       // printing a record named "未命名" is refused
    bool B_useGreenMethod = false;          // green-channel entry allowed
    bool B_EnableInputPname = false;
    bool B_EnableEditMod = false;
    bool B_HisFeeChange = false;
    bool B_IsManger = false;                // manager
    bool B_CanUseSecondPwd = false;         // may authorise a locked edit with the second password

    // True when the shown finished report may be edited without authorisation: the
    // negation of B_DisablReportAfterPrint at load, recomputed when a record is opened
    // and by "获取管理权限".
    bool editNow = true;

    bool isKnown() const { return number != QStringLiteral("-1"); }
};

} // namespace sd
