#pragma once

#include "capture/VideoControls.h"

#include <QHash>
#include <QStringList>

namespace sd::test {

// Picture controls held in memory: query answers from `states`, set() changes them and
// journals "set <property> <auto> <value> <default>".
class FakeVideoControls final : public VideoControls
{
public:
    VideoControlState query(int property) override { return states.value(property); }
    Status set(int property, bool automatic, int value, bool resetToDefault) override
    {
        journal.append(QStringLiteral("set %1 %2 %3 %4").arg(property).arg(int(automatic)).arg(value).arg(int(resetToDefault)));
        if (!states.contains(property) || !states[property].supported)
            return makeError(ErrorCode::VideoControlFailed, QStringLiteral("not offered"));
        VideoControlState &state = states[property];
        if (state.autoSupported)
            state.automatic = automatic;
        if (!(automatic && state.autoSupported))
            state.value = resetToDefault ? state.defaultValue : qBound(state.minimum, value, state.maximum);
        return {};
    }

    QHash<int, VideoControlState> states;
    QStringList journal;
};

} // namespace sd::test
