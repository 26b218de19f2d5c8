#pragma once

#include <QDialog>

class QPushButton;

namespace sd {

// "查看PACS影像": "查看所有影像", "查看本次检查影像" and "查看电子病历" (which has no
// action at this station). Freed when closed.
class TViewPacsInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TViewPacsInfo(QWidget *parent = nullptr);

Q_SIGNALS:
    void allImagesRequested();
    void examinationImagesRequested();
};

} // namespace sd
