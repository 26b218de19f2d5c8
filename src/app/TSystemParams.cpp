/*
 * Implements the XML settings store on a pugixml document kept in memory. Loading parses the whole
 * file. Reads and writes work on attributes of section elements that ForceNode finds or creates,
 * and saving prints the document back through QSaveFile. Parsing records the file's line-end style
 * and whether it ended with a line end, and SaveToFile reuses both. Every WriteString emits
 * SettingsNotifier::changed, which watch filters per declaration. The declaration overloads
 * resolve pattern sections with sectionOf, apply declared fallbacks and ranges, and delegate to
 * the string, integer and bool primitives.
 */
#include "app/TSystemParams.h"

#include "core/SoftAssert.h"
#include "core/Utilities.h"

#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <sstream>

namespace sd {

namespace {

// Keep comments, declaration, processing instructions and whitespace; leave line
// ends and attribute text as they are so an untouched part is written back unchanged.
constexpr unsigned parseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_eol & ~pugi::parse_wconv_attribute;
// Raw output adds no indentation of its own, and format_no_declaration stops pugixml generating an
// extra declaration; a parsed declaration is still printed as one of the top-level nodes.
constexpr unsigned saveOptions = pugi::format_raw | pugi::format_no_declaration;

// toStdString yields UTF-8 bytes, matching the encoding the document is parsed and printed in.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

int lineOfOffset(const QByteArray &data, ptrdiff_t offset)
{
    const qsizetype limit = std::min<qsizetype>(offset, data.size());
    return static_cast<int>(data.left(limit).count('\n')) + 1;
}

Status parseInto(pugi::xml_document &document, const QByteArray &data, const QString &subject,
                 std::string &lineEnd, bool &endsWithLineEnd)
{
    const pugi::xml_parse_result result =
        document.load_buffer(data.constData(), static_cast<size_t>(data.size()), parseOptions,
                             pugi::encoding_utf8);
    // The line-end style is recorded before the parse result is checked, so it is set even on a
    // parse error; any "\r\n" in the data makes CRLF the style for the whole save.
    lineEnd = data.contains("\r\n") ? "\r\n" : "\n";
    endsWithLineEnd = data.endsWith('\n');
    // The message names the subject, the line of pugixml's failure offset and pugixml's
    // description.
    if (!result) {
        return makeError(ErrorCode::ConfigMalformed,
                         QStringLiteral("%1: 第 %2 行: %3")
                             .arg(subject)
                             .arg(lineOfOffset(data, result.offset))
                             .arg(fromUtf8(result.description())));
    }
    return {};
}

Error badName(const QString &name, const QString &where)
{
    return makeError(ErrorCode::ConfigBadName, QStringLiteral("\"%1\" (%2)").arg(name, where));
}

// The element of a pattern section for name ("/config/<name>.tab"); a name that would
// reach another element or makes no XML name is refused.
Result<QString> sectionOf(const SettingDeclaration &setting, const QString &name)
{
    // A plain section ignores name entirely.
    if (!setting.isPattern())
        return setting.section();
    // Refusing '/' keeps name from adding a level or reaching a different element.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return badName(name, setting.section());
    const QString section = setting.sectionFor(name);
    // Only the last path part, the one built from name, is checked as an XML name.
    if (!SettingsRegistry::isXmlName(section.section(QLatin1Char('/'), -1)))
        return badName(name, setting.section());
    return section;
}

} // namespace

QMetaObject::Connection SettingsNotifier::watch(const SettingDeclaration &declaration, QObject *context,
                                                std::function<void()> apply)
{
    // The declaration is captured by pointer, so it has to live as long as context does. Every
    // changed signal is tested with addresses(), so one connection covers every name of a pattern
    // section.
    const SettingDeclaration *watched = &declaration;
    return connect(this, &SettingsNotifier::changed, context,
                   [watched, apply = std::move(apply)](const QString &section, const QString &key) {
                       if (watched->addresses(section, key))
                           apply();
                   });
}

TSystemParams::TSystemParams() = default;

Status TSystemParams::LoadFromFile(const QString &fileName)
{
    // The absolute name is stored before the existence check, so Save targets it even after a
    // failed load.
    m_fileName = QFileInfo(fileName).absoluteFilePath();
    QFile file(m_fileName);
    if (!file.exists())
        return makeError(ErrorCode::ConfigMissing, m_fileName + QStringLiteral(" 文件没有找到,加载xml失败"));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, m_fileName + QStringLiteral(": ") + file.errorString());
    return parseInto(m_document, file.readAll(), m_fileName, m_lineEnd, m_endsWithLineEnd);
}

Status TSystemParams::LoadFromText(const QString &xml)
{
    // m_fileName is left untouched, so a later Save writes to the file loaded before, or fails if
    // none was loaded.
    return parseInto(m_document, xml.toUtf8(), QStringLiteral("config.xml"), m_lineEnd, m_endsWithLineEnd);
}

Status TSystemParams::Save() const
{
    if (m_fileName.isEmpty())
        return makeError(ErrorCode::ConfigSaveFailed, QStringLiteral("no file was loaded"));
    return SaveToFile(m_fileName);
}

Status TSystemParams::SaveToFile(const QString &fileName) const
{
    // The parser keeps whitespace inside elements but not between the top-level nodes
    // (declaration, comments, root): those are put back on lines of their own.
    std::ostringstream stream;
    bool first = true;
    // Top-level nodes are joined with m_lineEnd, and one more is added at the end only when the
    // loaded text ended with '\n'.
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        if (!first)
            stream << m_lineEnd;
        node.print(stream, "", saveOptions, pugi::encoding_utf8);
        first = false;
    }
    if (m_endsWithLineEnd)
        stream << m_lineEnd;
    const std::string text = stream.str();
    // QSaveFile writes a temporary file and replaces fileName only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit()) {
        return makeError(ErrorCode::ConfigSaveFailed, fileName + QStringLiteral(": ") + file.errorString());
    }
    return {};
}

// Only the first selected node counts. An attribute selection gives the attribute's value,
// otherwise the element's text. An XPath syntax error is treated like no match.
QString TSystemParams::GetNodeText(const QString &xpath, const QString &defaultValue) const
{
    try {
        const pugi::xpath_node found = m_document.select_node(utf8(xpath).c_str());
        if (!found)
            return defaultValue;
        if (found.attribute())
            return fromUtf8(found.attribute().value());
        return fromUtf8(found.node().text().get());
    } catch (const pugi::xpath_exception &) {
        return defaultValue;
    }
}

Status TSystemParams::SetNodeText(const QString &path, const QString &text)
{
    pugi::xml_node node;
    // A path that is not valid XPath is handled like one that selects nothing and goes to
    // ForceNode, which accepts only plain element paths.
    try {
        node = m_document.select_node(utf8(path).c_str()).node();
    } catch (const pugi::xpath_exception &) {
        node = pugi::xml_node();
    }
    if (!node) {
        Result<pugi::xml_node> forced = ForceNode(path);
        if (!forced)
            return forced.error();
        node = forced.value();
    }
    node.text().set(utf8(text).c_str());
    return {};
}

Result<pugi::xml_node> TSystemParams::ForceNode(const QString &path)
{
    QStringList parts = SplitString(path, QStringLiteral("/"));
    // Dropping one leading empty part makes "/config/A" and "config/A" give the same parts.
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    // Later empty parts, as in "config//A", are refused in the validation loop below.
    if (parts.isEmpty() || parts.first().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("empty section path"));

    pugi::xml_node root = m_document.document_element();
    // An empty document takes any first part as its new root.
    if (root && fromUtf8(root.name()) != parts.first()) {
        return makeError(ErrorCode::ConfigRootMismatch,
                         QStringLiteral("已经有一个根元素%1了，不能再加一个不同的根%2")
                             .arg(fromUtf8(root.name()), parts.first()));
    }

    pugi::xml_node current = m_document;
    // Every part is validated before anything is appended, so a refused path leaves the document
    // unchanged.
    for (const QString &part : std::as_const(parts)) {
        if (part.isEmpty())
            return makeError(ErrorCode::InvalidArgument, QStringLiteral("empty element in ") + path);
        if (!SettingsRegistry::isXmlName(part))
            return badName(part, path);
    }
    for (const QString &part : std::as_const(parts)) {
        const std::string name = utf8(part);
        // child() matches names exactly, so "Workroom" and "WorkRoom" stay separate elements; the
        // first child with the name is reused.
        pugi::xml_node next = current.child(name.c_str());
        if (!next) {
            // A new root must not land after the declaration's trailing text oddly:
            // append_child on the document puts it last, as the root element.
            next = current.append_child(name.c_str());
        }
        current = next;
    }
    return current;
}

Result<QString> TSystemParams::readText(const QString &section, const QString &key, const QString &defaultValue)
{
    // The key is checked before the section. Because ForceNode creates missing elements, even a
    // read can add empty section elements, which the next Save writes out.
    if (!SettingsRegistry::isXmlName(key))
        return badName(key, section);
    Result<pugi::xml_node> node = ForceNode(section);
    if (!node)
        return node.error();
    const pugi::xml_attribute attribute = node.value().attribute(utf8(key).c_str());
    return attribute ? fromUtf8(attribute.value()) : defaultValue;
}

QString TSystemParams::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    // Any error, including a refused name or a root mismatch, gives defaultValue.
    return readText(section, key, defaultValue).valueOr(defaultValue);
}

Result<int> TSystemParams::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    // The default is passed as text and parsed again, so a missing attribute returns defaultValue
    // itself; "-5" round-trips as -5.
    const Result<QString> read = readText(section, key, QString::number(defaultValue));
    if (!read)
        return read.error();
    const QString &text = read.value();
    const std::optional<int> value = parseInteger(text);
    if (!value) {
        return makeError(ErrorCode::ConfigNotInteger,
                         QStringLiteral("%1 %2 = \"%3\"").arg(section, key, text));
    }
    return *value;
}

bool TSystemParams::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    // A readText error and unparsable text both end in defaultValue.
    const QString text = ReadString(section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return parseBool(text).value_or(defaultValue);
}

Status TSystemParams::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!SettingsRegistry::isXmlName(key))
        return badName(key, section);
    Result<pugi::xml_node> node = ForceNode(section);
    if (!node)
        return node.error();
    const std::string name = utf8(key);
    pugi::xml_attribute attribute = node.value().attribute(name.c_str());
    if (!attribute)
        attribute = node.value().append_attribute(name.c_str());
    attribute.set_value(utf8(value).c_str());
    // Emitted only after the attribute is set, so a listener that reads the setting sees the new
    // value; nothing is written to disk here.
    Q_EMIT m_changes->changed(section, key);
    return {};
}

Status TSystemParams::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

Status TSystemParams::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TSystemParams::read(const BoolSetting &setting, const QString &use)
{
    // A pattern declaration needs a name and belongs to readAt; for one, the assertion's action
    // returns the declared fallback instead of reading.
    SD_ASSERT(!setting.isPattern(), return setting.fallback(use));
    return ReadBool(setting.section(), setting.key(), setting.fallback(use));
}

Result<int> TSystemParams::read(const IntSetting &setting, const QString &use)
{
    SD_ASSERT(!setting.isPattern(), return setting.fallback(use));
    return checkedInteger(setting, setting.section(), use);
}

QString TSystemParams::read(const TextSetting &setting, const QString &use)
{
    SD_ASSERT(!setting.isPattern(), return setting.fallback(use));
    return ReadString(setting.section(), setting.key(), setting.fallback(use));
}

Result<bool> TSystemParams::readAt(const BoolSetting &setting, const QString &name, const QString &use)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    // The empty default parses to nothing, so an absent attribute and an unparsable value both
    // fall back to the use's declared default instead of an error.
    const Result<QString> text = readText(section.value(), setting.key(), QString());
    if (!text)
        return text.error();
    return parseBool(text.value()).value_or(setting.fallback(use));
}

Result<int> TSystemParams::readAt(const IntSetting &setting, const QString &name, const QString &use)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    return checkedInteger(setting, section.value(), use);
}

Result<QString> TSystemParams::readAt(const TextSetting &setting, const QString &name, const QString &use)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    return readText(section.value(), setting.key(), setting.fallback(use));
}

// A value that fails to parse keeps its ConfigNotInteger error; only a parsed value, including the
// fallback for an absent attribute, is range-checked.
Result<int> TSystemParams::checkedInteger(const IntSetting &setting, const QString &section, const QString &use)
{
    const Result<int> value = ReadInteger(section, setting.key(), setting.fallback(use));
    if (value && !setting.inRange(value.value())) {
        return makeError(ErrorCode::ConfigOutOfRange, QStringLiteral("%1 %2 = %3, %4..%5")
                                                          .arg(section, setting.key())
                                                          .arg(value.value())
                                                          .arg(*setting.minimum())
                                                          .arg(*setting.maximum()));
    }
    return value;
}

Status TSystemParams::write(const BoolSetting &setting, bool value, const QString &name)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    return WriteBool(section.value(), setting.key(), value);
}

Status TSystemParams::write(const IntSetting &setting, int value, const QString &name)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    // The range check comes before any write, so a refused value changes neither the document nor
    // the listeners.
    if (!setting.inRange(value)) {
        return makeError(ErrorCode::ConfigOutOfRange,
                         QStringLiteral("%1 %2 = %3").arg(section.value(), setting.key()).arg(value));
    }
    return WriteInteger(section.value(), setting.key(), value);
}

Status TSystemParams::write(const TextSetting &setting, const QString &value, const QString &name)
{
    const Result<QString> section = sectionOf(setting, name);
    if (!section)
        return section.error();
    return WriteString(section.value(), setting.key(), value);
}

// Examples: "+12" gives 12, " -0x10" gives -16, "$FFFFFFFF" gives -1, and "$100000000" and "12abc"
// give nullopt.
std::optional<int> TSystemParams::parseInteger(const QString &text)
{
    // Leading blanks are allowed as the stored files have them; trailing text is not.
    QStringView view(text);
    while (!view.isEmpty() && view.front().isSpace())
        view = view.mid(1);
    bool negative = false;
    if (!view.isEmpty() && (view.front() == QLatin1Char('-') || view.front() == QLatin1Char('+'))) {
        negative = view.front() == QLatin1Char('-');
        view = view.mid(1);
    }
    int base = 10;
    if (view.startsWith(QLatin1Char('$'))) {
        base = 16;
        view = view.mid(1);
    } else if (view.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        view = view.mid(2);
    }
    if (view.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 magnitude = view.toLongLong(&ok, base);
    // After the sign has been taken off, a second sign ("--5") would still be accepted by
    // toLongLong, so a sign left at the front is refused.
    if (!ok || view.front() == QLatin1Char('+') || view.front() == QLatin1Char('-'))
        return std::nullopt;
    const qint64 value = negative ? -magnitude : magnitude;
    // Hexadecimal texts name 32-bit patterns ("$FFFFFFFF" is -1), as stored colours do.
    if (base == 16 && !negative && value <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(value));
    // A decimal beyond int range gives nullopt.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> TSystemParams::parseBool(const QString &text)
{
    // Words are matched first, in any case. A number follows: "0" is false, "2" or "$FF" is true,
    // and empty text is nullopt.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<int> number = parseInteger(text))
        return *number != 0;
    return std::nullopt;
}

} // namespace sd
