#pragma once

#include <QMainWindow>

namespace sd {

class Station;

// The station's main window.
class Tmainform : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tmainform(Station &station, QWidget *parent = nullptr);

private:
    Station &m_station;
};

} // namespace sd
