#pragma once

#include "app/CompanyInfo.h"

#include <QDialog>

namespace sd {

// The About window: the identity record's texts, the logo "backimage/logo.jpg" when the
// station has one, "版本:    " + the program version and the hospital name.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    TAboutForm(const Company_Info &identity, const QString &stationFolder, const QString &hospitalName,
               QWidget *parent = nullptr);
};

} // namespace sd
