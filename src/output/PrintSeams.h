#pragma once

#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>

namespace sd {

// Makes the printer a report goes to; null when there is none. The station's default
// gives the system's default printer (CUPS); tests give one that writes a PDF file.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer, or null when no printer is installed.
std::unique_ptr<QPrinter> defaultPrinter();

// Where report printing meets the machine and the user: the printer, the printer dialog
// and the export file chooser. The station uses the defaults; tests replace them. One
// set is kept by the printing feature and handed to each preview and print.
struct PrintSeams
{
    PrinterFactory printerFactory = &defaultPrinter;
    // With "showprintdialog": the printer dialog; false when the user cancelled.
    // Empty: the system's printer dialog over the preview.
    std::function<bool(QPrinter &)> printDialog;
    // The export file; suggested is a full path, filter the kind's file filter. Empty
    // result: cancelled. Empty function: a save dialog over the preview.
    std::function<QString(const QString &suggested, const QString &filter)> chooseExportFile;
};

} // namespace sd
