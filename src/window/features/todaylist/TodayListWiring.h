#pragma once

#include <QObject>

namespace sd {

class Station;
class Tmainform;
class TodayListController;
class TodayListForm;

// Puts the "当日列表" tab into the main window's right panel and connects it: the list
// is searched when the tab is shown; a listed record to open is handed on (logged until
// the record lifecycle opens it). A child of the window; needs the station's data
// module to be open.
class TodayListWiring : public QObject
{
    Q_OBJECT

public:
    TodayListWiring(Station &station, Tmainform &window);

    TodayListController *controller() const { return m_controller; }
    TodayListForm *form() const { return m_form; }

private:
    TodayListController *m_controller = nullptr;
    TodayListForm *m_form = nullptr;
};

} // namespace sd
