#pragma once

#include "app/SettingDeclarations.h"
#include "core/Result.h"

#include <QObject>
#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sd {

// Tells who listens that a setting was written (in memory; the file follows with the
// writer's save). Owners of settings marked Live watch theirs and apply a new value at
// once.
class SettingsNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Calls apply whenever declaration's setting is written (any name of a pattern
    // section), until context is destroyed.
    QMetaObject::Connection watch(const SettingDeclaration &declaration, QObject *context,
                                  std::function<void()> apply);

Q_SIGNALS:
    void changed(const QString &section, const QString &key);
};

// The station's settings: config.xml, one element per section under the root
// `config`, every value an attribute of its section element. One object is shared by
// the whole station for the whole run (see Station); the document in memory is the
// current truth and is written back in full by Save().
//
// A save keeps what other tools and older stations wrote: the XML declaration,
// comments, element order, unknown attributes, whitespace and sections whose names
// differ only in case ("/config/Workroom" beside "/config/WorkRoom" are two sections).
// Not thread-safe: use it on the GUI thread.
class TSystemParams
{
public:
    // An empty document; nothing loaded.
    TSystemParams();

    // Loads fileName. Missing file: ConfigMissing whose detail is the full name
    // followed by " 文件没有找到,加载xml失败". Malformed XML: ConfigMalformed naming
    // the file and the line.
    Status LoadFromFile(const QString &fileName);
    // For tests and tools: parse XML text (no file name is remembered).
    Status LoadFromText(const QString &xml);

    // Writes the document to the file it was loaded from, atomically.
    Status Save() const;
    // Writes the document to fileName, atomically.
    Status SaveToFile(const QString &fileName) const;

    QString fileName() const { return m_fileName; }
    pugi::xml_document &GetXMLDocument() { return m_document; }

    // Text of the first node the XPath expression selects, else defaultValue.
    QString GetNodeText(const QString &xpath, const QString &defaultValue) const;
    // Sets the text of the selected node; a path that selects nothing is created with
    // ForceNode first.
    Status SetNodeText(const QString &path, const QString &text);

    // The element at the section path ("/config/MainForm/toolbar" or without the
    // leading "/"), creating every missing element on the way. A root other than the
    // path's first part fails with ConfigRootMismatch; a part that cannot be an XML
    // element name ("心脏 (成人).tab") fails with ConfigBadName and adds nothing, since
    // the file would no longer load.
    Result<pugi::xml_node> ForceNode(const QString &path);

    // The attribute's text, or defaultValue when it is absent. A section or key that is
    // not an XML name is ConfigBadName.
    Result<QString> readText(const QString &section, const QString &key, const QString &defaultValue);
    // readText, giving defaultValue for a refused name as well.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue);
    // Strict decimal conversion ("$" or "0x" marks hexadecimal); text that is not a
    // number is ConfigNotInteger naming the section and key, never the default.
    Result<int> ReadInteger(const QString &section, const QString &key, int defaultValue);
    // "True"/"False" in any case, or a number (non-zero true); anything else gives
    // defaultValue.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue);

    // A section or key that is not an XML name is refused (ConfigBadName) and nothing is
    // written.
    Status WriteString(const QString &section, const QString &key, const QString &value);
    Status WriteInteger(const QString &section, const QString &key, int value);
    Status WriteBool(const QString &section, const QString &key, bool value);

    // Through a declaration: its section, key and default (for a use, where it declares
    // one). An integer outside the declared range is ConfigOutOfRange.
    bool read(const BoolSetting &setting, const QString &use = {});
    Result<int> read(const IntSetting &setting, const QString &use = {});
    QString read(const TextSetting &setting, const QString &use = {});
    // A pattern section's element for name; a name that makes no XML name is
    // ConfigBadName.
    Result<bool> readAt(const BoolSetting &setting, const QString &name, const QString &use = {});
    Result<int> readAt(const IntSetting &setting, const QString &name, const QString &use = {});
    Result<QString> readAt(const TextSetting &setting, const QString &name, const QString &use = {});
    // Writes in memory (save follows); an integer outside the range is refused.
    Status write(const BoolSetting &setting, bool value, const QString &name = {});
    Status write(const IntSetting &setting, int value, const QString &name = {});
    Status write(const TextSetting &setting, const QString &value, const QString &name = {});

    SettingsNotifier &changes() { return *m_changes; }

    // The conversions above, for values that come from elsewhere.
    static std::optional<int> parseInteger(const QString &text);
    static std::optional<bool> parseBool(const QString &text);

private:
    pugi::xml_document m_document;
    QString m_fileName;
    Result<int> checkedInteger(const IntSetting &setting, const QString &section, const QString &use);

    std::unique_ptr<SettingsNotifier> m_changes = std::make_unique<SettingsNotifier>();
    std::string m_lineEnd = "\n";
    bool m_endsWithLineEnd = true;
};

} // namespace sd
