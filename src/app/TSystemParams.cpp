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
constexpr unsigned saveOptions = pugi::format_raw | pugi::format_no_declaration;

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
    lineEnd = data.contains("\r\n") ? "\r\n" : "\n";
    endsWithLineEnd = data.endsWith('\n');
    if (!result) {
        return makeError(ErrorCode::ConfigMalformed,
                         QStringLiteral("%1: 第 %2 行: %3")
                             .arg(subject)
                             .arg(lineOfOffset(data, result.offset))
                             .arg(fromUtf8(result.description())));
    }
    return {};
}

} // namespace

TSystemParams::TSystemParams() = default;

Status TSystemParams::LoadFromFile(const QString &fileName)
{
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
    for (pugi::xml_node node = m_document.first_child(); node; node = node.next_sibling()) {
        if (!first)
            stream << m_lineEnd;
        node.print(stream, "", saveOptions, pugi::encoding_utf8);
        first = false;
    }
    if (m_endsWithLineEnd)
        stream << m_lineEnd;
    const std::string text = stream.str();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit()) {
        return makeError(ErrorCode::ConfigSaveFailed, fileName + QStringLiteral(": ") + file.errorString());
    }
    return {};
}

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
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (parts.isEmpty() || parts.first().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("empty section path"));

    pugi::xml_node root = m_document.document_element();
    if (root && fromUtf8(root.name()) != parts.first()) {
        return makeError(ErrorCode::ConfigRootMismatch,
                         QStringLiteral("已经有一个根元素%1了，不能再加一个不同的根%2")
                             .arg(fromUtf8(root.name()), parts.first()));
    }

    pugi::xml_node current = m_document;
    for (const QString &part : std::as_const(parts)) {
        if (part.isEmpty())
            return makeError(ErrorCode::InvalidArgument, QStringLiteral("empty element in ") + path);
        const std::string name = utf8(part);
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

QString TSystemParams::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    Result<pugi::xml_node> node = ForceNode(section);
    if (!node)
        return defaultValue;
    const pugi::xml_attribute attribute = node.value().attribute(utf8(key).c_str());
    return attribute ? fromUtf8(attribute.value()) : defaultValue;
}

Result<int> TSystemParams::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    const QString text = ReadString(section, key, QString::number(defaultValue));
    const std::optional<int> value = parseInteger(text);
    if (!value) {
        return makeError(ErrorCode::ConfigNotInteger,
                         QStringLiteral("%1 %2 = \"%3\"").arg(section, key, text));
    }
    return *value;
}

bool TSystemParams::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    const QString text = ReadString(section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return parseBool(text).value_or(defaultValue);
}

void TSystemParams::WriteString(const QString &section, const QString &key, const QString &value)
{
    Result<pugi::xml_node> node = ForceNode(section);
    SD_ASSERT(node.ok(), return);
    const std::string name = utf8(key);
    pugi::xml_attribute attribute = node.value().attribute(name.c_str());
    if (!attribute)
        attribute = node.value().append_attribute(name.c_str());
    attribute.set_value(utf8(value).c_str());
}

void TSystemParams::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TSystemParams::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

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
    if (!ok || view.front() == QLatin1Char('+') || view.front() == QLatin1Char('-'))
        return std::nullopt;
    const qint64 value = negative ? -magnitude : magnitude;
    // Hexadecimal texts name 32-bit patterns ("$FFFFFFFF" is -1), as stored colours do.
    if (base == 16 && !negative && value <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(value));
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> TSystemParams::parseBool(const QString &text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<int> number = parseInteger(text))
        return *number != 0;
    return std::nullopt;
}

} // namespace sd
