#pragma once

#include "app/TLoginQX.h"

#include <QObject>

namespace sd {

// The station's events that are not the shown examination's own (those are
// CurrentExamination's and RecordLifecycle's signals). A feature that causes one emits
// it; features listen in the feature list's order. Owned by the station assembly.
class StationEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // "切换用户" went through; the station's user is already the new one. First the
    // shown record changes hands and the print lock is applied again ...
    void userSwitched(const sd::TLoginQX &previous);
    // ... then what follows the new user's rights and settings (doctor pickers, input
    // method).
    void userSettled();
};

} // namespace sd
