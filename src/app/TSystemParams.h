#pragma once

#include "core/Result.h"

#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace sd {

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
    // path's first part fails with ConfigRootMismatch.
    Result<pugi::xml_node> ForceNode(const QString &path);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue);
    // Strict decimal conversion ("$" or "0x" marks hexadecimal); text that is not a
    // number is ConfigNotInteger naming the section and key, never the default.
    Result<int> ReadInteger(const QString &section, const QString &key, int defaultValue);
    // "True"/"False" in any case, or a number (non-zero true); anything else gives
    // defaultValue.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue);

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The conversions above, for values that come from elsewhere.
    static std::optional<int> parseInteger(const QString &text);
    static std::optional<bool> parseBool(const QString &text);

private:
    pugi::xml_document m_document;
    QString m_fileName;
    std::string m_lineEnd = "\n";
    bool m_endsWithLineEnd = true;
};

} // namespace sd
