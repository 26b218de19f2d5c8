#pragma once

#include <QString>

namespace sd {

// The request-form panel of the main window ("申请单列表": patient values, forms, their
// items and fee detail, read from the hospital's interface tables). Provided by the
// request-forms feature; features that bring a patient into the station from elsewhere
// (the queue's loading of an entry, the record search's opening of a record) fill it
// through this. Each load replaces what its list showed; an id without rows leaves the
// list empty. Database failures reach the station's error handler. GUI thread.
class RequestFormPanel
{
public:
    virtual ~RequestFormPanel() = default;
    // The patient values of the patient whose gid or Patientid is id.
    virtual void loadPatient(const QString &id) = 0;
    // The forms of patientId together with the form formId (either may be empty).
    virtual void loadForms(const QString &patientId, const QString &formId) = 0;
    // The items of the form formId, or only its item itemId when that is given.
    virtual void loadItems(const QString &formId, const QString &itemId = {}) = 0;
};

} // namespace sd
