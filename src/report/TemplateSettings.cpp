#include "report/TemplateSettings.h"

#include "app/TSystemParams.h"

namespace sd {

namespace {

const QString modForm = QStringLiteral("/config/modform");
const QString mod = QStringLiteral("/config/mod");
const QString templates = QStringLiteral("/config/模板");

} // namespace

TemplateSettings::TemplateSettings(TSystemParams *settings)
    : m_settings(settings)
{
}

bool TemplateSettings::appendMode() const
{
    return m_settings && m_settings->ReadBool(modForm, QStringLiteral("B_ModInsertAddToLast"), false);
}

Status TemplateSettings::setAppendMode(bool on)
{
    if (!m_settings)
        return {};
    m_settings->WriteBool(modForm, QStringLiteral("B_ModInsertAddToLast"), on);
    return save();
}

bool TemplateSettings::showWindow() const
{
    return m_settings && m_settings->ReadBool(mod, QStringLiteral("B_ShowModTreeFrom"), false);
}

Status TemplateSettings::setShowWindow(bool on)
{
    if (!m_settings)
        return {};
    m_settings->WriteBool(mod, QStringLiteral("B_ShowModTreeFrom"), on);
    return save();
}

int TemplateSettings::windowWidth() const
{
    if (!m_settings)
        return 769;
    // A value that is not a number falls back to the default width.
    return m_settings->ReadInteger(modForm, QStringLiteral("modformwidth"), 769).valueOr(769);
}

Status TemplateSettings::setWindowWidth(int width)
{
    if (!m_settings)
        return {};
    m_settings->WriteInteger(modForm, QStringLiteral("modformwidth"), width);
    return save();
}

bool TemplateSettings::onTop() const
{
    return !m_settings || m_settings->ReadBool(modForm, QStringLiteral("ontop"), true);
}

Status TemplateSettings::setOnTop(bool on)
{
    if (!m_settings)
        return {};
    m_settings->WriteBool(modForm, QStringLiteral("ontop"), on);
    return save();
}

bool TemplateSettings::hintSelected() const
{
    return m_settings && m_settings->ReadBool(templates, QStringLiteral("ModSend_HintSelected"), false);
}

Status TemplateSettings::save()
{
    // Settings built in memory (tests, tools) have no file to write to.
    if (m_settings->fileName().isEmpty())
        return {};
    return m_settings->Save();
}

} // namespace sd
