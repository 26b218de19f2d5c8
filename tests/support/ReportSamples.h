#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace sd::test {

// An examination record as the report's "db" row, with Chinese texts.
QVariantMap samplePatientRecord();

// Findings text of that many paragraphs (for reports that run over pages).
QString sampleFindings(int paragraphs);

// A camera-like picture: gradient, grid and the number, so drawn pictures can be told apart.
QImage samplePicture(int number, const QSize &size);

} // namespace sd::test
