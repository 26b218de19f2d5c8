#pragma once

#include "window/StationFeature.h"

#include <QPointer>

class QWidget;

namespace sd {

struct SearchPreview;

// "病案管理" on the main tool bar: the record search window (Tbingliselectform), made
// anew for each use and shown modally. Opening a found record goes through the record
// lifecycle (RecordOpener) after the lock check, takes the room's writing mark, refreshes
// today's list and applies the print lock; the request-form panel, the file-transfer
// commands and the release of a printed report are used when their features are there.
class RecordSearchFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("病案管理"); }
    void attach(FeatureContext &context) override;
    void windowClosing() override { m_context = nullptr; }

    // Opens row in the main window; true when it was opened.
    bool openFound(const SearchPreview &row, QWidget *parent);

private:
    void showWindow();

    FeatureContext *m_context = nullptr;
};

} // namespace sd
