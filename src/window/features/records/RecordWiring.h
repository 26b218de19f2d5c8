#pragma once

#include "app/StationSteps.h"
#include "window/Tmainform.h"
#include "records/TPatientForm.h"
#include "core/Result.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace sd {

class CurrentExamination;
class DesktopOpener;
class PrintImageSlots;
class ExaminationNumbers;
class RecordLifecycle;
class Station;

// Puts the examination record into the main window: the patient form on the tab
// "病人资料", the commands "新病例 ..." and "保存", the autosave timer, the lock pane,
// the caption, and the start-up and shutdown hooks. Created before start-up (to fill
// the hooks) and attached to the window once it exists; the hooks do nothing before.
class RecordWiring : public QObject
{
    Q_OBJECT

public:
    // examination: the shown examination (not owned; it outlives the wiring).
    RecordWiring(Station &station, CurrentExamination &examination, QObject *parent = nullptr);
    ~RecordWiring() override;

    void fillHooks(StartupSteps &steps, ShutdownSteps &shutdown);
    // Opens the record's image folder on a double-click of the lock pane; may be null
    // (then the double-click does nothing). Set before attach.
    void setDesktop(DesktopOpener *desktop) { m_desktop = desktop; }
    void attach(Tmainform &window);

    CurrentExamination *examination() const { return m_examination; }
    RecordLifecycle *lifecycle() const { return m_lifecycle.get(); }
    TPatientForm *form() const { return m_form; }
    ExaminationNumbers *numbers() const { return m_numbers.get(); }

    // The record's print images are the six print-image slots: read by the save, set
    // when a record is created or opened (a record part that lives as long as the slots).
    static void joinPrintSlots(RecordLifecycle &lifecycle, PrintImageSlots &printSlots);

    // After "切换用户": the examining doctor becomes the new user, and the examining- and
    // reviewing-doctor pickers follow the new user's rights.
    void applyUser();
    // A record was created and is shown: the window's commands, the tab "病人资料", the
    // form's number controls and the caption as a creation leaves them. Run after the
    // creation's other listeners (the print lock); a feature that creates records
    // itself calls it when the lifecycle's creation has returned.
    void onCreated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createRecord(int variant);
    // A record opened (today's list, search, start-up): the window's commands and the
    // form's number controls as a creation leaves them.
    void onOpened();
    void attachNumberCommands(Tmainform &window);
    void updateCaption(bool withParts);
    void fillPickLists();

    Station &m_station;
    QPointer<Tmainform> m_window;
    QPointer<TPatientForm> m_form;
    CurrentExamination *m_examination = nullptr;
    std::unique_ptr<ExaminationNumbers> m_numbers;
    std::unique_ptr<RecordLifecycle> m_lifecycle;
    // The patient form and the chosen report format as the record's part.
    class FormPart;
    std::unique_ptr<FormPart> m_formPart;
    DesktopOpener *m_desktop = nullptr;
};

} // namespace sd
