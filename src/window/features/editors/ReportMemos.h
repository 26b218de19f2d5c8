#pragma once

#include "records/RecordPart.h"

#include "report/SuggestionList.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QMenu;
class QPlainTextEdit;

namespace sd {

class CapturePage;
class CurrentExamination;
class RecordLifecycle;
class ReportEditorWiring;
class Station;
class Tmainform;

// The two plain memos of the report on the page "其它" of "新病人": the advice memo
// `R_JY_memo` ("建议", column jianyi) with the saved suggestion texts `Cbx_itemJianYi`
// below it, and the critical-value memo `Memo_Other1` (" 危机值", column
// ExFiedNvarchar0), shown with the extra memo panel ("/config/CustomUI"
// "B_useExFiedNvarchar0", its caption "ExFiedNvarchar0").
//
// The suggestion list is read from "建议.lst" each time the page is shown; a
// double-click appends the chosen text as the memo's last line; its menu `Popu_JianYi`
// has "增加" (once, saved), "删除" (saved) and "保存".
class ReportMemos : public QObject, public RecordPart
{
    Q_OBJECT

public:
    ReportMemos(CapturePage &capturePage, Station &station, QObject *parent = nullptr);
    static ReportMemos *create(Tmainform &window, Station &station);

    QPlainTextEdit *advice() const { return m_advice; }
    QPlainTextEdit *criticalValues() const { return m_critical; }
    QComboBox *suggestions() const { return m_suggestions; }
    QMenu *suggestionMenu() const { return m_menu; }

    // The memos are saved and shown with the record (their columns of the form, as a
    // record part); typing in them marks the record edited.
    void joinRecord(RecordLifecycle &lifecycle, CurrentExamination &examination);
    // The suggestion panel (the advice memo and its list) moves with the editors: in the
    // report layout it sits below them on "填写报告", otherwise on "其它".
    void joinLayout(ReportEditorWiring &editors);

    void reloadSuggestions();
    using RecordPart::read;
    using RecordPart::show;
    int holds() const override { return 0; }
    void read(PatientRecord &form) override;
    void show(const PatientRecord &form) override;
    // Double-click: the list's current text as a new last line of R_JY_memo.
    void appendSuggestion();
    void addSuggestion();
    void removeSuggestion();
    void saveSuggestions();

private:
    void report(const Status &status);

    Station &m_station;
    QPointer<CapturePage> m_capturePage;
    SuggestionList m_list;
    QPlainTextEdit *m_advice = nullptr;
    QPlainTextEdit *m_critical = nullptr;
    QComboBox *m_suggestions = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QWidget> m_advicePanel;
    QPointer<QWidget> m_otherPage;
    QPointer<CurrentExamination> m_examination;
    bool m_loading = false;
};

} // namespace sd
