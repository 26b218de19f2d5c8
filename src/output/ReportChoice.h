#pragma once

#include <QString>

namespace sd {

// The report title and format the station has chosen for the next preview or print
// (the status bar's pickers): asked, widget-free, by printing.
class ReportChoice
{
public:
    virtual ~ReportChoice() = default;
    // The title the report prints ("reportTitle").
    virtual QString currentTitle() const = 0;
    // The chosen report format file name; empty when none is chosen.
    virtual QString currentFormat() const = 0;
};

} // namespace sd
