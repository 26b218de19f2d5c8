#pragma once

#include "window/StationFeature.h"

namespace sd {

// The report's editors: the findings and impression editors (stored with the record,
// written by the templates, moved by "报告页面"), the advice and critical-value memos,
// and the editor commands (format tool bar, context menu, default font and colours).
// Provides ReportEditorWiring, ReportMemos and ReportEditorCommands.
class EditorsFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("报告编辑"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void attach(FeatureContext &context) override;
};

} // namespace sd
