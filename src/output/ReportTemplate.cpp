/*
 * Finds objects and bands by name across every page template and changes them in place: text,
 * pictures, font size and family, and band tags. A lookup walks pages, then bands, then objects in
 * order and returns the first match, so with duplicate names only the first one is changed. Each
 * setter returns false when nothing matches or its input is refused, and in that case nothing is
 * changed.
 */
#include "output/ReportTemplate.h"

#include <QImageReader>

namespace sd {

ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (ReportPageTemplate &page : m_pages) {
        for (ReportBand &band : page.bands) {
            for (ReportObject &object : band.objects) {
                if (object.name == name)
                    return &object;
            }
        }
    }
    return nullptr;
}

const ReportObject *ReportTemplate::findObject(const QString &name) const
{
    // The const lookup reuses the non-const walk; the object it finds is handed back as const.
    return const_cast<ReportTemplate *>(this)->findObject(name);
}

ReportBand *ReportTemplate::findBand(const QString &name)
{
    for (ReportPageTemplate &page : m_pages) {
        for (ReportBand &band : page.bands) {
            if (band.name == name)
                return &band;
        }
    }
    return nullptr;
}

bool ReportTemplate::setText(const QString &name, const QString &text)
{
    ReportObject *object = findObject(name);
    if (!object)
        return false;
    object->text = text;
    object->literalText = true;
    return true;
}

bool ReportTemplate::setPicture(const QString &name, const QImage &image)
{
    ReportObject *object = findObject(name);
    // Only Picture objects take an image; an object of another kind with this name is left alone.
    if (!object || object->kind != ReportObjectKind::Picture)
        return false;
    object->image = image;
    return true;
}

bool ReportTemplate::setPictureFile(const QString &name, const QString &filePath)
{
    ReportObject *object = findObject(name);
    if (!object || object->kind != ReportObjectKind::Picture)
        return false;
    QImageReader reader(filePath);
    // The orientation stored in the file is applied when the image is read.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return false;
    // A JPEG (the print pictures, captured frames) is decoded by the layout at the size
    // it prints, which reads a 1080p frame in a fraction of a full decode.
    const QSize size = reader.size();
    // A JPEG that needs rotating or mirroring, or whose size can't be read, is decoded in full
    // right away instead.
    if (reader.format() == "jpeg" && size.isValid() && reader.transformation() == QImageIOHandler::TransformationNone) {
        // An earlier image is dropped, so only the file and its size are kept for decoding later.
        object->image = QImage();
        object->pictureFile = filePath;
        object->pictureFileSize = size;
        return true;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    object->image = image;
    // A fully read image clears any JPEG file kept by an earlier call, so the two can't both be
    // set.
    object->pictureFile.clear();
    return true;
}

bool ReportTemplate::setFontSize(const QString &name, double pointSize)
{
    ReportObject *object = findObject(name);
    // A size of zero or less is refused.
    if (!object || pointSize <= 0.0)
        return false;
    object->font.pointSize = pointSize;
    // A rich text carries its own sizes; the report size overrides them all.
    if (object->kind == ReportObjectKind::RichText)
        object->textPointSize = pointSize;
    return true;
}

bool ReportTemplate::setFontName(const QString &name, const QString &family)
{
    ReportObject *object = findObject(name);
    if (!object || family.isEmpty())
        return false;
    object->font.family = family;
    return true;
}

bool ReportTemplate::setBandTag(const QString &name, int tag)
{
    ReportBand *band = findBand(name);
    if (!band)
        return false;
    band->tag = tag;
    return true;
}

void ReportTemplate::forEachObject(const std::function<void(ReportObject &)> &visit)
{
    for (ReportPageTemplate &page : m_pages) {
        for (ReportBand &band : page.bands) {
            for (ReportObject &object : band.objects)
                visit(object);
        }
    }
}

} // namespace sd
