#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace sd {

class SettingGroup;

// One stored setting of config.xml: its section path and key in the stored spelling
// ("/config/mainform" and "/config/MainForm" are two elements, "config/FireTran" has no
// leading slash), its type, its default, the range an integer must lie in, the caption a
// settings page shows, and its marks. A declaration is a member of its area's
// SettingGroup, which lists the declarations in the order they were written; readers
// take the value through the store (TSystemParams::read) with the declaration, so a
// key's default is written in one place.
//
// A section containing "<name>" is a pattern: one element per name
// ("/config/<name>.tab" for the templates' grid crop areas); reads and writes give the
// name.
class SettingDeclaration
{
public:
    enum class Type { Bool, Int, Text };

    enum Flag {
        NoFlags = 0,
        // A password: a dialog shows it masked; it is never logged.
        Secret = 0x1,
        // The owner applies a new value at once (it watches TSystemParams::changes()).
        Live = 0x2,
        // Read in the main window's one pass at start-up (creation step 8): a value of the
        // wrong type ends the start-up with its message.
        StartUp = 0x4,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    // A default that differs by use: the same key may be read with one default when a
    // record is saved and another in a maintenance window.
    struct UseDefault
    {
        QString use;
        QVariant value;
    };

    SettingDeclaration(const SettingDeclaration &) = delete;
    SettingDeclaration &operator=(const SettingDeclaration &) = delete;

    const SettingGroup &group() const { return m_group; }
    Type type() const { return m_type; }
    const QString &section() const { return m_section; }
    const QString &key() const { return m_key; }
    const QString &caption() const { return m_caption; }
    Flags flags() const { return m_flags; }
    bool isSecret() const { return m_flags.testFlag(Secret); }
    bool isStartUp() const { return m_flags.testFlag(StartUp); }

    // The default for a use, or the declaration's own default when the use has none.
    QVariant defaultValue(const QString &use = {}) const;
    const QList<UseDefault> &useDefaults() const { return m_useDefaults; }
    std::optional<int> minimum() const { return m_minimum; }
    std::optional<int> maximum() const { return m_maximum; }

    bool isPattern() const;
    // The section path for one name of a pattern section; the section itself otherwise.
    QString sectionFor(const QString &name) const;
    // Whether section/key (as a writer spells them, with or without the leading "/")
    // address this setting; for a pattern, any name matches.
    bool addresses(const QString &section, const QString &key) const;
    // "/config/Capture capcont", for messages and logs.
    QString displayName() const;

protected:
    SettingDeclaration(SettingGroup &group, Type type, const char *section, const char *key, QVariant fallback,
                       const char *caption, Flags flags);

    QList<UseDefault> m_useDefaults;
    std::optional<int> m_minimum;
    std::optional<int> m_maximum;

private:
    const SettingGroup &m_group;
    Type m_type;
    QString m_section;
    QString m_key;
    QVariant m_default;
    QString m_caption;
    Flags m_flags;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SettingDeclaration::Flags)

// "True"/"False" in the file; any number reads as well (non-zero true), other text gives
// the default.
class BoolSetting : public SettingDeclaration
{
public:
    using Value = bool;
    BoolSetting(SettingGroup &group, const char *section, const char *key, bool fallback, const char *caption = "",
                Flags flags = NoFlags);
    bool fallback(const QString &use = {}) const { return defaultValue(use).toBool(); }
    BoolSetting &defaultFor(const QString &use, bool value);
};

// A decimal integer ("$" or "0x" marks hexadecimal); text that is not a number is an
// error, never the default. A value outside the declared range is an error too.
class IntSetting : public SettingDeclaration
{
public:
    using Value = int;
    struct Range
    {
        int minimum;
        int maximum;
    };
    IntSetting(SettingGroup &group, const char *section, const char *key, int fallback, const char *caption = "",
               Flags flags = NoFlags);
    IntSetting(SettingGroup &group, const char *section, const char *key, int fallback, Range range,
               const char *caption = "", Flags flags = NoFlags);
    int fallback(const QString &use = {}) const { return defaultValue(use).toInt(); }
    IntSetting &defaultFor(const QString &use, int value);
    bool inRange(int value) const;
};

class TextSetting : public SettingDeclaration
{
public:
    using Value = QString;
    TextSetting(SettingGroup &group, const char *section, const char *key, const char *fallback,
                const char *caption = "", Flags flags = NoFlags);
    QString fallback(const QString &use = {}) const { return defaultValue(use).toString(); }
    TextSetting &defaultFor(const QString &use, const QString &value);
};

// The settings of one area (a feature, a library, the station itself), each declared as
// a member:
//
//     struct JoySettings : SettingGroup {
//         JoySettings() : SettingGroup("joy", "手柄") {}
//         IntSetting timer{*this, "/config/Joy", "I_JoyTimer", 125, "手柄查询间隔(毫秒)", StartUp};
//     };
//
// A default that differs by use is added in the group's constructor
// (`cropWidth.defaultFor("maintenance", 20);`). A group is made once (a function-local
// static) and stays put: its members point to it.
// The station's SettingsRegistry lists the groups the build has.
class SettingGroup
{
public:
    SettingGroup(const char *id, const char *caption);
    SettingGroup(const SettingGroup &) = delete;
    SettingGroup &operator=(const SettingGroup &) = delete;

    const QString &id() const { return m_id; }
    const QString &caption() const { return m_caption; }
    const QList<const SettingDeclaration *> &declarations() const { return m_declarations; }

protected:
    // The marks, as the members' declarations write them.
    static constexpr SettingDeclaration::Flag StartUp = SettingDeclaration::StartUp;
    static constexpr SettingDeclaration::Flag Secret = SettingDeclaration::Secret;
    static constexpr SettingDeclaration::Flag Live = SettingDeclaration::Live;

private:
    friend class SettingDeclaration;
    QString m_id;
    QString m_caption;
    QList<const SettingDeclaration *> m_declarations;
};

// Every group of the build, in the order they were added: the station adds its own, each
// feature adds those of its area while it is prepared. The start-up pass, the settings
// window and the checks read the declarations from here.
class SettingsRegistry
{
public:
    // Adds a group once; adding it again does nothing.
    void add(const SettingGroup &group);
    const QList<const SettingGroup *> &groups() const { return m_groups; }
    const SettingGroup *group(const QString &id) const;

    // The declaration that section/key address, or null; pattern sections match any name.
    const SettingDeclaration *find(const QString &section, const QString &key) const;
    // The declarations marked StartUp, group by group.
    QList<const SettingDeclaration *> startUp() const;

    // Whether text can be an element or attribute name in config.xml.
    static bool isXmlName(const QString &text);

private:
    QList<const SettingGroup *> m_groups;
};

} // namespace sd
