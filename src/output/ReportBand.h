#pragma once

#include "output/ReportObject.h"

#include <QString>

#include <vector>

namespace sd {

enum class ReportBandKind { ReportTitle, PageHeader, PageFooter, MasterData, ReportSummary };

// One band of a report page: its design height in pixels and its objects. The tag is the
// band's free number; the program sets the report title's tag to the number of print
// pictures, which decides their arrangement.
struct ReportBand
{
    ReportBandKind kind = ReportBandKind::ReportTitle;
    QString name;
    double top = 0.0; // design position, orders bands of one kind
    double height = 0.0;
    int tag = 0;
    bool visible = true;
    QString dataSet; // master data: the data set whose rows repeat the band
    std::vector<ReportObject> objects;
};

} // namespace sd
