/*
 * Hands out one shared instance of each report settings group, built on first use, and adds both
 * groups to a settings registry.
 */
#include "report/EditorKeys.h"

namespace sd {

const EditorKeys &editorKeys()
{
    static const EditorKeys keys;
    return keys;
}

const TemplateKeys &templateKeys()
{
    static const TemplateKeys keys;
    return keys;
}

void declareReportSettings(SettingsRegistry &registry)
{
    registry.add(editorKeys());
    registry.add(templateKeys());
}

} // namespace sd
