/*
 * Declarations add themselves to their group when constructed, and the registry searches the
 * groups. A section may hold the "<name>" mark: sectionFor puts a name in its place, and addresses
 * accepts any single path segment there, ignoring a leading slash on either side. Per-use defaults
 * are searched before the declaration's own default. The registry keeps group pointers in the
 * order added, so find returns the first match by group, then by declaration order.
 */
#include "app/SettingDeclarations.h"

namespace sd {

namespace {

const QString patternMark = QStringLiteral("<name>");

QString withoutLeadingSlash(const QString &section)
{
    return section.startsWith(QLatin1Char('/')) ? section.mid(1) : section;
}

bool sectionMatches(const QString &declared, const QString &section)
{
    const QString wanted = withoutLeadingSlash(section);
    const QString pattern = withoutLeadingSlash(declared);
    // Only the first mark is a wildcard; all text before and after it must match literally and
    // case-sensitively.
    const qsizetype mark = pattern.indexOf(patternMark);
    if (mark < 0)
        return pattern == wanted;
    const QString head = pattern.left(mark);
    const QString tail = pattern.mid(mark + patternMark.size());
    // The name part must be non-empty and hold no '/'. Example: "/config/<name>.tab" matches
    // "config/a.tab" (head "config/", tail ".tab"), but not "config/.tab" or "config/x/a.tab".
    return wanted.size() > head.size() + tail.size() && wanted.startsWith(head) && wanted.endsWith(tail)
           && !wanted.mid(head.size(), wanted.size() - head.size() - tail.size()).contains(QLatin1Char('/'));
}

// XML 1.0 name characters as the settings file needs them: letters of any script,
// digits, "_", "-", "." and the non-ASCII ranges; no blanks, brackets or other signs.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return c.isLetter() || u == u'_' || (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6)
           || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF)
           || (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF)
           || (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD)
           || c.isSurrogate();
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || c.isDigit() || u == u'-' || u == u'.' || u == 0xB7 || (u >= 0x300 && u <= 0x36F)
           || (u >= 0x203F && u <= 0x2040);
}

} // namespace

SettingDeclaration::SettingDeclaration(SettingGroup &group, Type type, const char *section, const char *key,
                                       QVariant fallback, const char *caption, Flags flags)
    : m_group(group),
      m_type(type),
      m_section(QString::fromUtf8(section)),
      m_key(QString::fromUtf8(key)),
      m_default(std::move(fallback)),
      m_caption(QString::fromUtf8(caption)),
      m_flags(flags)
{
    // The group keeps this raw pointer, so members declared in a group are listed in the order
    // they are written in it.
    group.m_declarations.append(this);
}

QVariant SettingDeclaration::defaultValue(const QString &use) const
{
    if (!use.isEmpty()) {
        // The first entry with the use wins, so a later defaultFor for the same use is never read;
        // an empty use always gives the declaration's own default.
        for (const UseDefault &entry : m_useDefaults) {
            if (entry.use == use)
                return entry.value;
        }
    }
    return m_default;
}

bool SettingDeclaration::isPattern() const
{
    return m_section.contains(patternMark);
}

QString SettingDeclaration::sectionFor(const QString &name) const
{
    if (!isPattern())
        return m_section;
    QString section = m_section;
    // Every mark is replaced in a copy, leaving m_section unchanged. Example: "/config/<name>.tab"
    // with "a" gives "/config/a.tab".
    return section.replace(patternMark, name);
}

bool SettingDeclaration::addresses(const QString &section, const QString &key) const
{
    return key == m_key && sectionMatches(m_section, section);
}

QString SettingDeclaration::displayName() const
{
    return m_section + QLatin1Char(' ') + m_key;
}

BoolSetting::BoolSetting(SettingGroup &group, const char *section, const char *key, bool fallback,
                         const char *caption, Flags flags)
    : SettingDeclaration(group, Type::Bool, section, key, fallback, caption, flags)
{
}

BoolSetting &BoolSetting::defaultFor(const QString &use, bool value)
{
    m_useDefaults.append({use, value});
    return *this;
}

IntSetting::IntSetting(SettingGroup &group, const char *section, const char *key, int fallback,
                       const char *caption, Flags flags)
    : SettingDeclaration(group, Type::Int, section, key, fallback, caption, flags)
{
}

IntSetting::IntSetting(SettingGroup &group, const char *section, const char *key, int fallback, Range range,
                       const char *caption, Flags flags)
    : SettingDeclaration(group, Type::Int, section, key, fallback, caption, flags)
{
    // Only this constructor sets bounds; with the other one both stay empty and inRange accepts
    // every value.
    m_minimum = range.minimum;
    m_maximum = range.maximum;
}

IntSetting &IntSetting::defaultFor(const QString &use, int value)
{
    m_useDefaults.append({use, value});
    return *this;
}

bool IntSetting::inRange(int value) const
{
    // An unset bound does not limit; both bounds are inclusive.
    return (!m_minimum || value >= *m_minimum) && (!m_maximum || value <= *m_maximum);
}

TextSetting::TextSetting(SettingGroup &group, const char *section, const char *key, const char *fallback,
                         const char *caption, Flags flags)
    : SettingDeclaration(group, Type::Text, section, key, QString::fromUtf8(fallback), caption, flags)
{
}

TextSetting &TextSetting::defaultFor(const QString &use, const QString &value)
{
    m_useDefaults.append({use, value});
    return *this;
}

SettingGroup::SettingGroup(const char *id, const char *caption)
    : m_id(QString::fromUtf8(id)), m_caption(QString::fromUtf8(caption))
{
}

void SettingsRegistry::add(const SettingGroup &group)
{
    // Compares pointers: one group object is listed once, but two groups with the same id both go
    // in, and group() returns the earlier.
    if (!m_groups.contains(&group))
        m_groups.append(&group);
}

const SettingGroup *SettingsRegistry::group(const QString &id) const
{
    for (const SettingGroup *group : m_groups) {
        if (group->id() == id)
            return group;
    }
    return nullptr;
}

const SettingDeclaration *SettingsRegistry::find(const QString &section, const QString &key) const
{
    for (const SettingGroup *group : m_groups) {
        for (const SettingDeclaration *declaration : group->declarations()) {
            if (declaration->addresses(section, key))
                return declaration;
        }
    }
    return nullptr;
}

QList<const SettingDeclaration *> SettingsRegistry::startUp() const
{
    QList<const SettingDeclaration *> list;
    for (const SettingGroup *group : m_groups) {
        for (const SettingDeclaration *declaration : group->declarations()) {
            if (declaration->isStartUp())
                list.append(declaration);
        }
    }
    return list;
}

bool SettingsRegistry::isXmlName(const QString &text)
{
    // The first character must be a name start, and then every character, the first included, is
    // checked as a name character.
    if (text.isEmpty() || !isNameStart(text.front()))
        return false;
    for (QChar c : text) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

} // namespace sd
