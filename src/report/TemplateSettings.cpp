/*
 * Reads and writes the template keys of the settings through TSystemParams. With no TSystemParams
 * the getters give false or the key's fallback and the setters do nothing and return success;
 * otherwise each setter writes its key and saves the file at once.
 */
#include "report/TemplateSettings.h"

#include "app/TSystemParams.h"
#include "report/EditorKeys.h"

namespace sd {

TemplateSettings::TemplateSettings(TSystemParams *settings)
    : m_settings(settings)
{
}

bool TemplateSettings::appendMode() const
{
    return m_settings && m_settings->read(templateKeys().insertAddToLast);
}

Status TemplateSettings::setAppendMode(bool on)
{
    if (!m_settings)
        return {};
    m_settings->write(templateKeys().insertAddToLast, on);
    return save();
}

bool TemplateSettings::showWindow() const
{
    return m_settings && m_settings->read(templateKeys().showTreeWindow);
}

Status TemplateSettings::setShowWindow(bool on)
{
    if (!m_settings)
        return {};
    m_settings->write(templateKeys().showTreeWindow, on);
    return save();
}

int TemplateSettings::windowWidth() const
{
    const IntSetting &width = templateKeys().windowWidth;
    if (!m_settings)
        return width.fallback();
    // A value that is not a number falls back to the default width.
    return m_settings->read(width).valueOr(width.fallback());
}

Status TemplateSettings::setWindowWidth(int width)
{
    if (!m_settings)
        return {};
    m_settings->write(templateKeys().windowWidth, width);
    return save();
}

bool TemplateSettings::onTop() const
{
    // Unlike the other flags, missing settings give the key's fallback rather than false.
    return m_settings ? m_settings->read(templateKeys().windowOnTop) : templateKeys().windowOnTop.fallback();
}

Status TemplateSettings::setOnTop(bool on)
{
    if (!m_settings)
        return {};
    m_settings->write(templateKeys().windowOnTop, on);
    return save();
}

bool TemplateSettings::hintSelected() const
{
    return m_settings && m_settings->read(templateKeys().hintSelected);
}

// Called only by setters that have already checked m_settings for null.
Status TemplateSettings::save()
{
    // Settings built in memory (tests, tools) have no file to write to.
    if (m_settings->fileName().isEmpty())
        return {};
    return m_settings->Save();
}

} // namespace sd
