#pragma once

#include <QtGlobal>

// SD_ASSERT(cond, action): when cond is false, log the condition with file and line as
// a warning and run action (return, continue, ...). Never aborts: data from users, peers
// and the database must not bring the station down.
#define SD_ASSERT(cond, action)                                                         \
    if (Q_LIKELY(cond)) {                                                               \
    } else {                                                                            \
        qWarning("SD_ASSERT: \"%s\" in %s:%d", #cond, __FILE__, __LINE__);             \
        action;                                                                         \
    }                                                                                   \
    do {                                                                                \
    } while (false)
