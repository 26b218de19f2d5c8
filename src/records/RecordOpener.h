#pragma once

#include <QString>

namespace sd {

// Opens records in the main window for the lists that show them (today's list, the
// record search): the record lifecycle implements it, the lists call it without
// knowing the window.
class RecordOpener
{
public:
    virtual ~RecordOpener() = default;
    // Opens record id (numbered csid) as the shown examination; false when it was not
    // opened (the user kept the shown record, or the open failed).
    virtual bool openRecord(qlonglong id, const QString &csid) = 0;
    // Saves the shown record when one is open (before a list changes its marks).
    virtual void saveShownRecord() = 0;
};

} // namespace sd
