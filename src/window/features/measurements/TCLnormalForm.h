#pragma once

#include <QDialog>

class QLabel;

namespace sd {

// "正常测量值": one picture of normal measurement values (a grid template's companion
// picture, or the neck vessels' "颈部血管.jpg").
class TCLnormalForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCLnormalForm(QWidget *parent = nullptr);

    // False (and the window left as it was) when the file is no picture.
    bool showPicture(const QString &path);
    QString picturePath() const { return m_path; }

private:
    QLabel *m_picture = nullptr;
    QString m_path;
};

} // namespace sd
