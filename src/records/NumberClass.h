#pragma once

#include <QString>

namespace sd {

// How the number class of the patient form ("门诊号", "住院号", "体检号", "就诊卡",
// "绿色通道") decides the patient source and the number columns on save, and how an
// opened record gives the class back.
namespace NumberClass {

struct Columns
{
    QString patientsource;
    // Set only for a class that owns a column and a non-empty number: the number's
    // column gets it and the other two a single space (peers test for " "). Otherwise
    // the three columns are left as stored.
    bool writeNumbers = false;
    QString menzhennum;
    QString zhuyuannum;
    QString tiJianNum;
};

QString outPatient();  // "门诊号"
QString inPatient();   // "住院号"
QString checkUp();     // "体检号"
QString visitCard();   // "就诊卡"
QString greenChannel(); // "绿色通道"

// shownSource is the source picker's text: a record without a class (its source, such as
// "其它" from the hospital interfaces, names none) keeps it.
Columns columnsFor(const QString &numberClass, const QString &number, const QString &shownSource = {});

// The class shown for a stored source: source + "号", "绿色通道" itself; empty source
// gives an empty class (the form keeps its preset). A source that names no class
// ("其它") gives an empty class too: the record is shown without one and keeps its
// source on save.
QString classForSource(const QString &patientsource);

// The stored number shown for a class: menzhennum, zhuyuannum or tiJianNum for the
// three number classes when that column is not blank; empty otherwise.
QString numberForClass(const QString &numberClass, const QString &menzhennum, const QString &zhuyuannum,
                       const QString &tiJianNum);

} // namespace NumberClass

} // namespace sd
