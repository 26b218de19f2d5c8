#include "window/features/editors/EditorsFeature.h"

#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "report/TemplateFeature.h"
#include "window/ReportControls.h"
#include "window/Tmainform.h"
#include "window/features/editors/ReportEditorCommands.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "window/features/editors/ReportMemos.h"
#include "report/EditorKeys.h"
#include "app/SettingDeclarations.h"

#include <QPlainTextEdit>

namespace sd {

void EditorsFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(editorKeys());
}

void EditorsFeature::attach(FeatureContext &context)
{
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    // The report editors r_t / r_bgts: stored with the record, written by the templates.
    ReportEditorWiring *editors = ReportEditorWiring::create(context.window);
    if (lifecycle)
        editors->joinRecord(*lifecycle, context.examination);
    if (TemplateFeature *templates = context.find<TemplateFeature>())
        editors->joinTemplates(*templates);
    context.provide(editors);
    // The advice and critical-value memos, stored around the patient form.
    ReportMemos *memos = ReportMemos::create(context.window, context.station);
    if (lifecycle)
        memos->joinRecord(*lifecycle, context.examination);
    memos->joinLayout(*editors);
    // The memos are report controls; the findings and impression editors are not.
    context.window.reportControls().add(memos->advice());
    context.window.reportControls().add(memos->criticalValues());
    context.provide(memos);
    // The commands that act on the editors and memos; then the editors' start-up settings
    // (the window is shown by now).
    ReportEditorCommands *commands = ReportEditorCommands::create(context.window, context.station, *editors);
    commands->attachMemo(memos->advice());
    commands->attachMemo(memos->criticalValues());
    commands->startUp();
    context.provide(commands);
}

} // namespace sd
