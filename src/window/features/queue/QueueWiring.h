#pragma once

#include "window/features/queue/TQueueFrom.h"

#include <QObject>
#include <QPointer>

namespace sd {

class CaptureWiring;
class DesktopOpener;
class QueueController;
class QueueRepository;
class RecordLifecycle;
class RecordWiring;
class RequestFormPanel;
class Station;
class Tmainform;

// What the work list does to the rest of the station: a queue entry becomes a new
// examination ("呼叫到达", "创建新记录-…"), an accepted entry fills the shown record
// ("载入基本信息到病例"), and pictures go into an entry's own folder ("采集图像(后台)",
// "查看图像目录", the capture `houtai_cap`). The services of other features may be null
// (not in the build): their step is skipped. GUI thread; a child of the main window.
class QueueWiring : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        RecordLifecycle *lifecycle = nullptr;
        RecordWiring *records = nullptr;
        RequestFormPanel *requestForms = nullptr;
        CaptureWiring *capture = nullptr;
        DesktopOpener *desktop = nullptr;
    };

    QueueWiring(Station &station, Tmainform &window, QueueController &controller, QueueRepository &repository,
                Services services);

    // The new record from entry zdlid; true when it was made and shown.
    bool arrive(TQueueFrom::Arrival kind, int zdlid, bool fromAcceptedList);
    // "载入基本信息到病例".
    bool loadEntry(int zdlid);
    // The entry's image folder (made and stored when it has none); empty on failure
    // ("图像路径出错" shown).
    QString entryFolder(int zdlid);
    void captureIntoEntry(int zdlid);
    void viewEntryImages(int zdlid);

Q_SIGNALS:
    // A record was made from an entry and shown (the window slides away when docked).
    void recordMade();

private:
    QString newSubPath(const QString &prefix);

    Station &m_station;
    QPointer<Tmainform> m_window;
    QueueController &m_controller;
    QueueRepository &m_repository;
    Services m_services;
};

} // namespace sd
