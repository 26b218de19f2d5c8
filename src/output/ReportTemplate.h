#pragma once

#include "output/ReportPageTemplate.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace sd {

// A parsed report template: its pages, bands and objects. The program fills the named
// objects (hospital name, title, pictures, font sizes) through the setters below before
// the report is laid out; a setter returns false when the template has no such object,
// which is not an error (templates differ in what they show).
class ReportTemplate
{
public:
    ReportTemplate() = default;

    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    std::vector<ReportPageTemplate> &pages() { return m_pages; }
    const std::vector<ReportPageTemplate> &pages() const { return m_pages; }

    // First object or band of that name (names are compared exactly, as the engine does).
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;
    ReportBand *findBand(const QString &name);

    // Literal text of a memo: no [expressions] are expanded in it.
    bool setText(const QString &name, const QString &text);
    bool setPicture(const QString &name, const QImage &image);
    // Loads the picture file; false (object left empty) when it is missing or unreadable.
    bool setPictureFile(const QString &name, const QString &filePath);
    // The object's font size; a rich-text object prints all its text at that size.
    bool setFontSize(const QString &name, double pointSize);
    bool setFontName(const QString &name, const QString &family);
    bool setBandTag(const QString &name, int tag);

    // Every object of every band, for settings that apply to all texts.
    void forEachObject(const std::function<void(ReportObject &)> &visit);

private:
    QString m_fileName;
    std::vector<ReportPageTemplate> m_pages;
};

} // namespace sd
