#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace sd {

class Station;

// "WorkList(SCP)登记模块配置": the worklist service's local AE title, port and database
// link file (its "DcmTool/MWL_US.ini"), the scanner AE proposed for new entries
// ("Pacs_workListScu_AE") and "启动时启动WorkList模块" ("B_StartWorkListMOde"), saved
// together by "保存". A port below 1024 or an AE title that is not one is refused with
// the reason, and nothing is written.
class TWorklistServiceForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWorklistServiceForm(Station &station, QWidget *parent = nullptr);

    // Shows the stored values (the defaults where there are none).
    void load();
    // Writes them; false (with a message) when a value is refused or cannot be written.
    bool SaveClick();

private:
    Station &m_station;
    QLineEdit *m_localAe = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_udlPath = nullptr;
    QLineEdit *m_deviceAe = nullptr;
    QCheckBox *m_startAtLogin = nullptr;
};

} // namespace sd
