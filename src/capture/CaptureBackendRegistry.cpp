/*
 * Holds the build's capture back-end entries and the optional sound, video and frame-recorder
 * factories. add() validates each entry and declares its settings group, then stores it. find()
 * and createSettingsDialog() walk the entries in registration order. The create and start
 * functions fall back to a silent player, to no video player, or to the frame recorder when
 * nothing better is offered.
 */
#include "capture/CaptureBackendRegistry.h"

#include "app/SettingDeclarations.h"
#include "platform/SoundPlayer.h"
#include "capture/VideoPlayer.h"

namespace sd {

CaptureBackendRegistry::CaptureBackendRegistry(SettingsRegistry *declarations)
    : m_declarations(declarations)
{
}

CaptureBackendRegistry::~CaptureBackendRegistry() = default;

bool CaptureBackendRegistry::add(CaptureBackendEntry entry)
{
    if (!entry.create || entry.cardTypes.isEmpty())
        return false;
    for (CardType type : entry.cardTypes) {
        // Any card type that is already served rejects the whole entry before its settings are
        // declared. A refused entry therefore leaves the declarations untouched.
        if (find(type))
            return false;
    }
    if (m_declarations && entry.settings)
        m_declarations->add(*entry.settings);
    m_entries.push_back(std::move(entry));
    return true;
}

const CaptureBackendEntry *CaptureBackendRegistry::find(CardType type) const
{
    for (const CaptureBackendEntry &entry : m_entries) {
        if (entry.cardTypes.contains(type))
            return &entry;
    }
    return nullptr;
}

std::unique_ptr<CaptureSettingsDialog> CaptureBackendRegistry::createSettingsDialog(const CaptureSettingsDialogRequest &request) const
{
    if (!request.backend)
        return nullptr;
    for (const CaptureBackendEntry &entry : m_entries) {
        if (!entry.settingsDialog)
            continue;
        // Entries are asked in registration order, and the first non-null dialog is returned.
        // Entries without a dialog function are skipped.
        if (std::unique_ptr<CaptureSettingsDialog> dialog = entry.settingsDialog(request))
            return dialog;
    }
    return nullptr;
}

std::unique_ptr<SoundPlayer> CaptureBackendRegistry::createSoundPlayer(Warn warn) const
{
    // A factory that is set but returns null is treated like no factory, so the result is never
    // null.
    if (m_soundPlayer) {
        if (std::unique_ptr<SoundPlayer> player = m_soundPlayer(std::move(warn)))
            return player;
    }
    return std::make_unique<NullSoundPlayer>();
}

std::unique_ptr<VideoPlayer> CaptureBackendRegistry::createVideoPlayer() const
{
    return m_videoPlayer ? m_videoPlayer() : nullptr;
}

Result<std::shared_ptr<VideoRecording>> CaptureBackendRegistry::startRecording(CaptureBackend &source,
                                                                             const QString &fileName,
                                                                             const RecordingOptions &options) const
{
    Result<std::shared_ptr<VideoRecording>> own = source.startRecording(fileName, options);
    // Only a NotImplemented answer from the back end reaches the frame recorder. Success, any
    // other error, and NotImplemented with no recorder set are returned unchanged.
    if (own.ok() || own.error().code != ErrorCode::NotImplemented || !m_frameRecorder)
        return own;
    return m_frameRecorder(source, fileName, options);
}

} // namespace sd
