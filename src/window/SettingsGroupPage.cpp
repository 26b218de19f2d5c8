/*
 * Builds one form page for a settings group, with a check box, spin box or line edit per
 * declaration according to its type, and moves values between these fields and TSystemParams.
 * Declarations that are patterns get no field. The constructor records each field against its
 * declaration in m_fields. load fills every field from the settings, and store writes them back in
 * the group's declared order and then saves.
 */
#include "window/SettingsGroupPage.h"

#include "app/SettingDeclarations.h"
#include "app/TSystemParams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <limits>

namespace sd {

namespace {

// Falls back to the key when a declaration has no caption, so no row is left unlabelled.
QString captionOf(const SettingDeclaration &declaration)
{
    return declaration.caption().isEmpty() ? declaration.key() : declaration.caption();
}

} // namespace

SettingsGroupPage::SettingsGroupPage(const SettingGroup &group, QWidget *parent)
    : QWidget(parent), m_group(group)
{
    setObjectName(QStringLiteral("SettingsPage_") + group.id());
    setAccessibleName(group.caption());
    auto *form = new QFormLayout(this);
    for (const SettingDeclaration *declaration : group.declarations()) {
        // Pattern declarations are skipped here, so they are absent from m_fields and store skips
        // them too.
        if (declaration->isPattern())
            continue;
        const QString caption = captionOf(*declaration);
        QWidget *field = nullptr;
        switch (declaration->type()) {
        case SettingDeclaration::Type::Bool:
            // A check box carries its caption itself, so it takes a whole row with no separate
            // label.
            field = new QCheckBox(caption, this);
            form->addRow(field);
            break;
        case SettingDeclaration::Type::Int: {
            auto *box = new QSpinBox(this);
            // A missing bound becomes the full int range; for example, minimum 0 with no maximum
            // gives 0 to 2147483647.
            box->setRange(declaration->minimum().value_or(std::numeric_limits<int>::min()),
                          declaration->maximum().value_or(std::numeric_limits<int>::max()));
            field = box;
            form->addRow(caption, field);
            break;
        }
        case SettingDeclaration::Type::Text: {
            auto *edit = new QLineEdit(this);
            // Secret text is masked while typed and while shown.
            if (declaration->isSecret())
                edit->setEchoMode(QLineEdit::Password);
            field = edit;
            form->addRow(caption, field);
            break;
        }
        }
        // The field is named by the setting key, and its tooltip shows the declaration's display
        // name.
        field->setObjectName(declaration->key());
        field->setAccessibleName(caption);
        field->setToolTip(declaration->displayName());
        m_fields.insert(declaration, field);
    }
}

Status SettingsGroupPage::load(TSystemParams &settings)
{
    Status outcome;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        // Each key is a declaration recorded by the constructor, and its type selects the widget
        // class that the static_cast below assumes.
        const SettingDeclaration &declaration = *it.key();
        switch (declaration.type()) {
        case SettingDeclaration::Type::Bool:
            static_cast<QCheckBox *>(it.value())->setChecked(settings.read(static_cast<const BoolSetting &>(declaration)));
            break;
        case SettingDeclaration::Type::Int: {
            const auto &setting = static_cast<const IntSetting &>(declaration);
            const Result<int> value = settings.read(setting);
            // Only the first failed integer read met is kept in the outcome. Later failures still
            // fill their fields.
            if (!value && outcome.ok())
                outcome = value.error();
            // A failed read shows the setting's fallback, so the page still opens with a value.
            static_cast<QSpinBox *>(it.value())->setValue(value.valueOr(setting.fallback()));
            break;
        }
        case SettingDeclaration::Type::Text:
            static_cast<QLineEdit *>(it.value())->setText(settings.read(static_cast<const TextSetting &>(declaration)));
            break;
        }
    }
    // Boolean and text reads report no failure here, so the status concerns integer reads only.
    return outcome;
}

Status SettingsGroupPage::store(TSystemParams &settings) const
{
    // Writes in the group's own order rather than the hash's, and returns the first failing
    // write's status, so Save is not reached in that case.
    for (const SettingDeclaration *declaration : m_group.declarations()) {
        QWidget *field = m_fields.value(declaration);
        if (!field)
            continue;
        Status written;
        switch (declaration->type()) {
        case SettingDeclaration::Type::Bool:
            written = settings.write(static_cast<const BoolSetting &>(*declaration),
                                     static_cast<QCheckBox *>(field)->isChecked());
            break;
        case SettingDeclaration::Type::Int:
            written = settings.write(static_cast<const IntSetting &>(*declaration),
                                     static_cast<QSpinBox *>(field)->value());
            break;
        case SettingDeclaration::Type::Text:
            written = settings.write(static_cast<const TextSetting &>(*declaration),
                                     static_cast<QLineEdit *>(field)->text());
            break;
        }
        if (!written)
            return written;
    }
    // Saving happens once, after every field was written, and its status is the result.
    return settings.Save();
}

} // namespace sd
