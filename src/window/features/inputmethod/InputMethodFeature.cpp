/*
 * Attaches the input-method wiring to the station. It is created with its settings-menu entry, and
 * the report editor's request opens its window when that feature is present. The logged-in user's
 * stored choice is applied now and again after each userSettled event.
 */
#include "window/features/inputmethod/InputMethodFeature.h"

#include "report/ReportEditor.h"
#include "window/StationEvents.h"
#include "window/features/editors/ReportEditorCommands.h"
#include "window/features/inputmethod/InputMethodWiring.h"

namespace sd {

void InputMethodFeature::attach(FeatureContext &context)
{
    auto *inputMethods = InputMethodWiring::create(context.window, context.station, context.users);
    // find gives null when editor commands are not attached; then only the menu route remains.
    if (auto *editorCommands = context.find<ReportEditorCommands>())
        QObject::connect(editorCommands, &ReportEditorCommands::inputMethodRequested, inputMethods,
                         &InputMethodWiring::showWindow);
    inputMethods->applyUserInputMethod();
    QObject::connect(&context.events, &StationEvents::userSettled, inputMethods, &InputMethodWiring::applyUserInputMethod);
}

} // namespace sd
