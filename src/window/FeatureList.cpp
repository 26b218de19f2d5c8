/*
 * Lists every station feature in the order they are prepared and attached, and gathers their
 * settings. stationFeatures() builds a new set of instances on each call, owned by the caller
 * through unique_ptr. declareFeatureSettings builds one such set only to let each feature add its
 * settings to a registry, and then discards it. The settings are therefore declared without a
 * window or attached features.
 */
#include "window/FeatureList.h"

#include "window/features/bgcapture/BackgroundCaptureFeature.h"
#include "window/features/capture/CaptureFeature.h"
#include "window/features/editors/EditorsFeature.h"
#include "window/features/filetransfer/FileTransferFeature.h"
#include "window/features/his/HisFeature.h"
#include "window/features/inputmethod/InputMethodFeature.h"
#include "window/features/measurements/MeasurementsFeature.h"
#include "window/features/pacsoutput/PacsOutputFeature.h"
#include "window/features/parts/PartsFeature.h"
#include "window/features/phrases/PhrasesFeature.h"
#include "window/features/printing/PrintingFeature.h"
#include "window/features/printsetup/PrintSetupFeature.h"
#include "window/features/queue/QueueFeature.h"
#include "window/features/receivedimages/ReceivedImagesFeature.h"
#include "window/features/records/RecordFeature.h"
#include "window/features/recording/RecordingFeature.h"
#include "window/features/recordsearch/RecordSearchFeature.h"
#include "window/features/registration/RegistrationFeature.h"
#include "window/features/reportstates/ReportStatesFeature.h"
#include "window/features/requestforms/RequestFormsFeature.h"
#include "window/features/templates/TemplatesFeature.h"
#include "window/features/todaylist/TodayListFeature.h"
#include "window/features/triggers/TriggersFeature.h"
#include "window/features/users/UsersFeature.h"
#include "window/features/worklist/WorklistFeature.h"

namespace sd {

// A feature finds what the features before it provide: the record first, the lists
// and templates that open and fill it, then what edits, prints and captures into it, and
// last the triggers that run those commands.
std::vector<std::unique_ptr<StationFeature>> stationFeatures()
{
    // Each call builds 25 new feature objects; two calls never share instances.
    std::vector<std::unique_ptr<StationFeature>> features;
    // RecordFeature comes first because later features look up what it provides.
    features.push_back(std::make_unique<RecordFeature>());
    features.push_back(std::make_unique<TodayListFeature>());
    features.push_back(std::make_unique<TemplatesFeature>());
    features.push_back(std::make_unique<UsersFeature>());
    features.push_back(std::make_unique<EditorsFeature>());
    features.push_back(std::make_unique<InputMethodFeature>());
    features.push_back(std::make_unique<PhrasesFeature>());
    features.push_back(std::make_unique<MeasurementsFeature>());
    features.push_back(std::make_unique<PartsFeature>());
    features.push_back(std::make_unique<FileTransferFeature>());
    features.push_back(std::make_unique<PrintSetupFeature>());
    features.push_back(std::make_unique<PrintingFeature>());
    features.push_back(std::make_unique<RegistrationFeature>());
    features.push_back(std::make_unique<WorklistFeature>());
    features.push_back(std::make_unique<ReportStatesFeature>());
    features.push_back(std::make_unique<HisFeature>());
    features.push_back(std::make_unique<RequestFormsFeature>());
    features.push_back(std::make_unique<CaptureFeature>());
    features.push_back(std::make_unique<BackgroundCaptureFeature>());
    features.push_back(std::make_unique<QueueFeature>());
    features.push_back(std::make_unique<RecordingFeature>());
    // TriggersFeature comes after the features whose commands it runs.
    features.push_back(std::make_unique<TriggersFeature>());
    // These three features come after TriggersFeature in the list, so they are prepared and
    // attached after it.
    features.push_back(std::make_unique<ReceivedImagesFeature>());
    features.push_back(std::make_unique<PacsOutputFeature>());
    features.push_back(std::make_unique<RecordSearchFeature>());
    return features;
}

// Only declareSettings is called on each feature; none of them is prepared or attached here.
void declareFeatureSettings(SettingsRegistry &registry)
{
    // The returned vector is a temporary that lives until the loop ends, and all features are
    // destroyed when the loop finishes.
    for (const std::unique_ptr<StationFeature> &feature : stationFeatures())
        feature->declareSettings(registry);
}

} // namespace sd
