/*
 * Turns .fr3 report XML into a ReportTemplate in a single forward pass of QXmlStreamReader.
 * readData checks the root and hands each TfrxReportPage to readPage. readPage hands each known
 * band element to readBand, which turns known object elements into ReportObjects through
 * readObject. readPage and readBand are entered with the reader on their element's start tag and
 * leave it on that element's end tag, so the caller's readNextStartElement loop goes on with the
 * next sibling. Attribute values go through Attributes, which falls back to a default for a
 * missing or unparsable value instead of failing. readFile adds file access, the absolute file
 * name and picture path resolution on top of readData.
 */
#include "output/Fr3Reader.h"

#include "core/DelphiColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace sd {

namespace {

// TColor value meaning "no colour".
constexpr qint64 colorNone = 536870911; // 0x1FFFFFFF
// Upper bound for coordinates and sizes; Attributes::number clamps every parsed value into
// -maximumPixels..maximumPixels.
constexpr double maximumPixels = 100000.0;

// Typed access with defaults to one element's attributes. It keeps its own copy of them, so it
// stays usable after the reader has moved past the start tag.
class Attributes
{
public:
    explicit Attributes(const QXmlStreamAttributes &attributes) : m_attributes(attributes) {}

    bool has(const char *name) const { return m_attributes.hasAttribute(QLatin1String(name)); }
    QString text(const char *name, const QString &fallback = {}) const
    {
        // Returns fallback only for an absent attribute; a present but empty one gives an empty
        // string.
        return has(name) ? m_attributes.value(QLatin1String(name)).toString() : fallback;
    }
    double number(const char *name, double fallback) const
    {
        bool ok = false;
        // An absent attribute reads as an empty value, which fails to parse and so yields
        // fallback. For example, Width="1e9" gives 100000 and Width="abc" gives fallback.
        const double value = m_attributes.value(QLatin1String(name)).toDouble(&ok);
        // Sizes beyond any paper (or not numbers at all) come only from damaged files.
        return ok && qIsFinite(value) ? qBound(-maximumPixels, value, maximumPixels) : fallback;
    }
    qint64 integer(const char *name, qint64 fallback) const
    {
        // Accepts decimal or, with a leading '$', hexadecimal: "$FF" gives 255 and "12" gives 12,
        // while "clRed", an empty value or an absent one gives fallback.
        const QString value = text(name).trimmed();
        bool ok = false;
        qint64 parsed = 0;
        if (value.startsWith(QLatin1Char('$')))
            parsed = value.mid(1).toLongLong(&ok, 16);
        else
            parsed = value.toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    bool flag(const char *name, bool fallback) const
    {
        if (!has(name))
            return fallback;
        const QString value = text(name).trimmed();
        // "-1" counts as true, as do "1" and any case of True; any other text, such as "yes",
        // leaves fallback.
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1")
            || value == QLatin1String("-1"))
            return true;
        if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || value == QLatin1String("0"))
            return false;
        return fallback;
    }
    // A TColor (number, "$00BBGGRR" or "clRed"); "no colour" gives an invalid QColor and
    // Windows system colours map to their usual look.
    QColor color(const char *name, const QColor &fallback) const
    {
        if (!has(name))
            return fallback;
        const QString value = text(name).trimmed();
        // Named colours such as clRed fail to parse as integers and give 0 here, so only the text
        // comparison can recognise clNone.
        const qint64 number = integer(name, 0);
        if (number == colorNone || value.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0)
            return {};
        // System colours are checked before general parsing; only the two listed indices get their
        // own look, and every other system colour draws black.
        if (const int system = DelphiColor::systemColorIndex(value); system >= 0) {
            switch (system) {
            case 5: // clWindow
                return Qt::white;
            case 15: // clBtnFace
                return QColor(240, 240, 240);
            default:
                return Qt::black;
            }
        }
        // Falls back when the text is neither a system colour nor something DelphiColor can parse.
        const Result<QColor> parsed = DelphiColor::fromText(value);
        return parsed.ok() ? parsed.value() : fallback;
    }

private:
    const QXmlStreamAttributes m_attributes;
};

QString withLineBreaks(QString text)
{
    // CR LF pairs must be replaced before lone CR; otherwise each CR LF would turn into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString dataSetOf(const Attributes &a)
{
    // DataSetName wins when present and non-empty; otherwise DataSet is used, so either attribute
    // fills dataSet.
    const QString name = a.text("DataSetName");
    return name.isEmpty() ? a.text("DataSet") : name;
}

// Reads the attributes that every object kind shares. Missing geometry gives a zero rectangle and
// a missing frame width gives 1. A missing Color gives an invalid QColor, as clNone does.
void readCommon(const Attributes &a, ReportObject &object)
{
    object.name = a.text("Name");
    object.rect = QRectF(a.number("Left", 0.0), a.number("Top", 0.0), a.number("Width", 0.0),
                         a.number("Height", 0.0));
    object.visible = a.flag("Visible", true);
    // Only bits that are also in FrameAll survive, so other frame bits in the file are dropped.
    object.frameSides = int(a.integer("Frame.Typ", 0)) & FrameAll;
    object.frameWidth = a.number("Frame.Width", 1.0);
    object.frameColor = a.color("Frame.Color", Qt::black);
    object.fill = a.color("Color", QColor());
    object.dataSet = dataSetOf(a);
    object.dataField = a.text("DataField");

    // Unrecognised or absent stretch and shift modes leave the ReportObject defaults untouched.
    const QString stretch = a.text("StretchMode");
    if (stretch == QLatin1String("smActualHeight"))
        object.stretchMode = ReportStretchMode::ActualHeight;
    else if (stretch == QLatin1String("smMaxHeight"))
        object.stretchMode = ReportStretchMode::MaxHeight;
    const QString shift = a.text("ShiftMode");
    if (shift == QLatin1String("smDontShift"))
        object.shiftMode = ReportShiftMode::DontShift;
    else if (shift == QLatin1String("smWhenOverlapped"))
        object.shiftMode = ReportShiftMode::WhenOverlapped;
}

// Starts from the values already in font, so a missing Font.Name keeps the current family.
void readFont(const Attributes &a, ReportFont &font)
{
    font.family = a.text("Font.Name", font.family);
    // Font.Size is taken as points. Failing that, Font.Height is taken as pixels at 96 per inch
    // and converted: Height -13 gives 13 × 72 / 96 = 9.75 points.
    if (a.has("Font.Size"))
        font.pointSize = a.number("Font.Size", font.pointSize);
    else if (a.has("Font.Height"))
        font.pointSize = qAbs(a.number("Font.Height", -13.0)) * 72.0 / 96.0;
    // A zero or negative size, such as Font.Size="0", is replaced by 10 points.
    if (font.pointSize <= 0.0)
        font.pointSize = 10.0;
    // Keeps only the low four style bits.
    font.style = int(a.integer("Font.Style", 0)) & 15;
    const QColor color = a.color("Font.Color", Qt::black);
    // clNone on a font yields an invalid colour, so black is used instead.
    font.color = color.isValid() ? color : QColor(Qt::black);
}

// Unknown alignment names keep the object's default alignment; only the listed names change it.
void readTextLayout(const Attributes &a, ReportObject &object)
{
    const QString hAlign = a.text("HAlign");
    if (hAlign == QLatin1String("haCenter"))
        object.hAlign = ReportHAlign::Center;
    else if (hAlign == QLatin1String("haRight"))
        object.hAlign = ReportHAlign::Right;
    else if (hAlign == QLatin1String("haBlock"))
        object.hAlign = ReportHAlign::Block;
    const QString vAlign = a.text("VAlign");
    if (vAlign == QLatin1String("vaCenter"))
        object.vAlign = ReportVAlign::Center;
    else if (vAlign == QLatin1String("vaBottom"))
        object.vAlign = ReportVAlign::Bottom;
    object.wordWrap = a.flag("WordWrap", true);
    object.gapX = a.number("GapX", 2.0);
    object.gapY = a.number("GapY", 1.0);
}

// Builds an object only for the five known element kinds. readCommon runs first in each branch so
// that kind-specific settings can override it. The reader is not moved here; the caller skips the
// element afterwards.
std::optional<ReportObject> readObject(const QStringView element, const Attributes &a)
{
    ReportObject object;
    if (element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxSysMemoView")) {
        object.kind = ReportObjectKind::Memo;
        readCommon(a, object);
        readFont(a, object.font);
        readTextLayout(a, object);
        object.text = withLineBreaks(a.text("Text"));
        // A memo with no text but a data field gets a placeholder expression: data set Patient and
        // field Name give [Patient."Name"].
        if (object.text.isEmpty() && !object.dataField.isEmpty())
            object.text = QStringLiteral("[%1.\"%2\"]").arg(object.dataSet, object.dataField);
        object.displayKind = a.text("DisplayFormat.Kind");
        object.displayFormat = a.text("DisplayFormat.FormatStr");
    } else if (element == QLatin1String("TfrxRichView")) {
        object.kind = ReportObjectKind::RichText;
        readCommon(a, object);
        readFont(a, object.font);
        // Rich text reads only the gaps from the text layout attributes, not alignment or
        // wrapping.
        object.gapX = a.number("GapX", 2.0);
        object.gapY = a.number("GapY", 1.0);
        object.richText = withLineBreaks(a.text("RichEdit"));
    } else if (element == QLatin1String("TfrxPictureView")) {
        object.kind = ReportObjectKind::Picture;
        readCommon(a, object);
        object.stretched = a.flag("Stretched", true);
        object.keepAspectRatio = a.flag("KeepAspectRatio", true);
        object.center = a.flag("Center", false);
        // Kept as written; readFile later makes a relative link absolute against the template's
        // folder.
        object.fileLink = a.text("FileLink");
    } else if (element == QLatin1String("TfrxLineView")) {
        object.kind = ReportObjectKind::Line;
        readCommon(a, object);
        object.diagonal = a.flag("Diagonal", false);
    } else if (element == QLatin1String("TfrxShapeView")) {
        object.kind = ReportObjectKind::Shape;
        readCommon(a, object);
        const QString shape = a.text("Shape");
        if (shape == QLatin1String("skRoundRectangle"))
            object.shape = ReportShapeKind::RoundRectangle;
        else if (shape == QLatin1String("skEllipse"))
            object.shape = ReportShapeKind::Ellipse;
        // A shape draws its outline whatever its frame sides say.
        object.frameSides = FrameAll;
    } else {
        // Unknown elements, including any object kinds not listed above, are dropped, not
        // reported.
        return std::nullopt;
    }
    return object;
}

// Only these five band elements are read; readPage skips any other child of a page.
std::optional<ReportBandKind> bandKind(const QStringView element)
{
    if (element == QLatin1String("TfrxReportTitle"))
        return ReportBandKind::ReportTitle;
    if (element == QLatin1String("TfrxPageHeader"))
        return ReportBandKind::PageHeader;
    if (element == QLatin1String("TfrxPageFooter"))
        return ReportBandKind::PageFooter;
    if (element == QLatin1String("TfrxMasterData"))
        return ReportBandKind::MasterData;
    if (element == QLatin1String("TfrxReportSummary"))
        return ReportBandKind::ReportSummary;
    return std::nullopt;
}

// Called with the reader on the band's start tag; it returns on the band's end tag after appending
// the band to page.
void readBand(QXmlStreamReader &xml, ReportBandKind kind, ReportPageTemplate &page)
{
    const Attributes a(xml.attributes());
    ReportBand band;
    band.kind = kind;
    band.name = a.text("Name");
    band.top = a.number("Top", 0.0);
    // A negative height is raised to 0, while Top may stay negative.
    band.height = qMax(0.0, a.number("Height", 0.0));
    // Tag is cut to int; PictureArrangement::plan uses it as the number of print pictures to show.
    band.tag = int(a.integer("Tag", 0));
    band.visible = a.flag("Visible", true);
    band.dataSet = dataSetOf(a);
    while (xml.readNextStartElement()) {
        // The attributes are captured before readObject because skipCurrentElement moves the
        // reader on.
        const Attributes objectAttributes(xml.attributes());
        if (std::optional<ReportObject> object = readObject(xml.name(), objectAttributes))
            band.objects.push_back(std::move(*object));
        // Skipping after every child, known or not, moves past any nested content, so the loop
        // sees the band's next child.
        xml.skipCurrentElement();
    }
    page.bands.push_back(std::move(band));
}

// The defaults are A4 portrait in millimetres. A non-positive width or height resets both, so a
// half-broken size never mixes with a default.
void readPage(QXmlStreamReader &xml, ReportTemplate &report)
{
    const Attributes a(xml.attributes());
    ReportPageTemplate page;
    page.name = a.text("Name");
    double width = a.number("PaperWidth", 210.0);
    double height = a.number("PaperHeight", 297.0);
    if (width <= 0.0 || height <= 0.0) {
        width = 210.0;
        height = 297.0;
    }
    page.landscape = a.text("Orientation") == QLatin1String("poLandscape");
    // Makes the sides agree with Orientation: landscape with width < height swaps, and so does
    // portrait with width ≥ height. For example, poLandscape with 210 × 297 becomes 297 × 210.
    if (page.landscape == (width < height))
        std::swap(width, height);
    page.paperMm = QSizeF(width, height);
    page.marginsMm = QMarginsF(a.number("LeftMargin", 10.0), a.number("TopMargin", 10.0),
                               a.number("RightMargin", 10.0), a.number("BottomMargin", 10.0));
    while (xml.readNextStartElement()) {
        if (const std::optional<ReportBandKind> kind = bandKind(xml.name()))
            readBand(xml, *kind, page);
        else
            xml.skipCurrentElement();
    }
    // Bands are ordered by Top; the stable sort keeps file order among bands with the same Top.
    std::stable_sort(page.bands.begin(), page.bands.end(),
                     [](const ReportBand &left, const ReportBand &right) { return left.top < right.top; });
    report.pages().push_back(std::move(page));
}

} // namespace

// A failure to open reports the path and the system error text; parse errors come from readData,
// named by the path as given.
Result<ReportTemplate> Fr3Reader::readFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return makeError(ErrorCode::ReportTemplateUnreadable,
                         QStringLiteral("%1: %2").arg(filePath, file.errorString()));
    }
    Result<ReportTemplate> result = readData(file.readAll(), filePath);
    if (!result.ok())
        return result;
    const QFileInfo info(filePath);
    // Replaces the sourceName that readData set with the absolute path.
    result.value().setFileName(info.absoluteFilePath());
    // Picture files named without a folder lie beside the template.
    const QDir folder = info.absoluteDir();
    result.value().forEachObject([&folder](ReportObject &object) {
        // Absolute links and empty ones are left alone.
        if (!object.fileLink.isEmpty() && QFileInfo(object.fileLink).isRelative())
            object.fileLink = folder.filePath(object.fileLink);
    });
    return result;
}

// Works on data in memory only. A template is returned only when the XML is well formed to its
// end, the root is TfrxReport and at least one page was read.
Result<ReportTemplate> Fr3Reader::readData(const QByteArray &data, const QString &sourceName)
{
    QXmlStreamReader xml(data);
    ReportTemplate report;
    report.setFileName(sourceName);
    // Empty input, or a document without any element, is a malformed template.
    if (!xml.readNextStartElement()) {
        const QString why = xml.hasError() ? xml.errorString() : QStringLiteral("no XML element");
        return makeError(ErrorCode::ReportTemplateMalformed, QStringLiteral("%1: %2").arg(sourceName, why));
    }
    if (xml.name() != QLatin1String("TfrxReport")) {
        return makeError(ErrorCode::ReportTemplateNotReport,
                         QStringLiteral("%1: root element is %2, not TfrxReport")
                             .arg(sourceName, xml.name().toString()));
    }
    // Only TfrxReportPage children of the root are read; other children are skipped whole.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("TfrxReportPage"))
            readPage(xml, report);
        else
            xml.skipCurrentElement();
    }
    // Reads to the end so that garbage after the root is reported too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // An error from anywhere in the pass ends here with the reader's line number, so a broken page
    // also discards the pages already read.
    if (xml.hasError()) {
        return makeError(ErrorCode::ReportTemplateMalformed,
                         QStringLiteral("%1: line %2: %3")
                             .arg(sourceName)
                             .arg(xml.lineNumber())
                             .arg(xml.errorString()));
    }
    // Well-formed XML without a page still fails, so callers never get a template without pages.
    if (report.pages().empty()) {
        return makeError(ErrorCode::ReportTemplateMalformed,
                         QStringLiteral("%1: the report has no TfrxReportPage").arg(sourceName));
    }
    return report;
}

} // namespace sd
