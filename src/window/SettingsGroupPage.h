#pragma once

#include "core/Result.h"

#include <QHash>
#include <QWidget>

namespace sd {

class SettingDeclaration;
class SettingGroup;
class TSystemParams;

// A settings page built from a group's declarations: a check box for each switch, a
// number box held to the declared range for each integer, a text field for each text
// (masked for a password). The settings window shows it for a feature whose settings no
// page of its own holds. Pattern sections (one element per template) are left out: they
// belong to the window of the thing they are named after.
class SettingsGroupPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsGroupPage(const SettingGroup &group, QWidget *parent = nullptr);

    const SettingGroup &group() const { return m_group; }

    // Shows the stored values. An integer that is not a number shows its default and is
    // named in the result, so the page can say so.
    Status load(TSystemParams &settings);
    // Writes every value and saves config.xml once.
    Status store(TSystemParams &settings) const;

    // The field of a declaration, for tests and accessibility (null for a pattern).
    QWidget *field(const SettingDeclaration &declaration) const { return m_fields.value(&declaration); }

private:
    const SettingGroup &m_group;
    QHash<const SettingDeclaration *, QWidget *> m_fields;
};

} // namespace sd
