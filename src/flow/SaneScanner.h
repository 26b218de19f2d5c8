#pragma once

#include "core/Result.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace sd {

// A scanner SANE offers.
struct ScannerDevice
{
    QString name;   // what sane_open takes ("test:0", "genesys:libusb:001:004")
    QString vendor;
    QString model;
    QString type;

    // "vendor model (name)" for the source list.
    QString label() const;
};

// What a scan asks of the device; empty / 0 leaves the device's own setting. A
// resolution the device does not offer becomes the nearest one it does.
struct ScanOptions
{
    // Paper request forms: legible, and small enough to file and show.
    static constexpr int formResolution = 150;

    QString mode;        // SANE "mode": "Color", "Gray", "Lineart"
    int resolution = 0;  // dpi
};

// Paper forms through SANE (the library of Debian's sane-backends). One scan at a time
// per object, on a worker thread the object starts and joins: it opens the device, sets
// the options, reads every frame of one page (gray, colour or three-pass, 1, 8 or 16 bits)
// into a QImage and closes the device. progress and finished reach the GUI thread queued;
// cancel() stops the device at its next block. SANE itself is initialised once per
// process; its calls are serialised across objects (back ends need not be re-entrant).
// Construct, call and destroy on the GUI thread; the destructor cancels and joins.
class SaneScanner : public QObject
{
    Q_OBJECT

public:
    explicit SaneScanner(QObject *parent = nullptr);
    ~SaneScanner() override;

    // The devices SANE finds now (blocking: network back ends may take seconds).
    static Result<QList<ScannerDevice>> devices();
    // The modes and resolutions device offers (empty lists when it does not say).
    struct Choices
    {
        QStringList modes;
        QList<int> resolutions;
    };
    static Result<Choices> choices(const QString &device);

    // Starts scanning one page of device. False (nothing started) while a scan runs.
    bool scan(const QString &device, const ScanOptions &options = {});
    bool busy() const { return m_worker.joinable() && !m_done; }
    void cancel();
    // Cancels and joins; safe to call twice.
    void stop();

    // The blocking scan itself (the worker runs it; tests may too). progress gets 0..100.
    static Result<QImage> scanPage(const QString &device, const ScanOptions &options, const std::atomic_bool &cancelled,
                                   const std::function<void(int)> &progress = {});

Q_SIGNALS:
    void progress(int percent);
    // The page, or the failure (Cancelled when cancel() stopped it).
    void finished(const sd::Result<QImage> &page);

private:
    std::thread m_worker;
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_done{true};
};

} // namespace sd
