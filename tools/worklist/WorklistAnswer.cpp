/*
 * Answers Modality Worklist queries from the service's entries: matches decides whether an entry
 * fits a request's keys, and build turns a fitting entry into an answer dataset. For matching,
 * patient-level keys are compared first, then the modality and AE title in the first item of the
 * request's scheduled step sequence, then the date range that requestedDays reads from that same
 * item. For building, fill writes everything known of the entry into a full identifier, answerKeys
 * copies only the keys the request asked for, and the character set element is chosen last from
 * the finished answer. wildcardMatch gives both paths case-insensitive "*" and "?" matching.
 */
#include "WorklistAnswer.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcsequen.h"

namespace sd::WorklistAnswer {

namespace {

// A missing attribute or a failed read gives an empty string; the lookup stays at this item's
// level, not inside its sequences.
QString textOf(DcmItem &item, const DcmTagKey &tag)
{
    OFString value;
    if (item.findAndGetOFStringArray(tag, value, OFFalse).bad())
        return {};
    return QString::fromUtf8(value.c_str()).trimmed();
}

// Only the first item is used; a missing or empty sequence gives null.
DcmItem *stepOf(DcmItem &item)
{
    DcmItem *step = nullptr;
    if (item.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad())
        return nullptr;
    return step;
}

QDate dicomDate(const QString &text)
{
    // Text that is not eight digits in DICOM DA form, including an empty one, gives an invalid
    // QDate.
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

bool isAscii(const QString &text)
{
    // Anything above 0x7E counts as outside ASCII; control characters count as ASCII.
    for (const QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// A person name: ASCII as the alphabetic form, anything else as the ideographic form.
QString personName(const QString &name)
{
    // Non-ASCII text is put after "=", so it lands in the name's second component group, e.g. a
    // written name W becomes "=W".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isAscii(trimmed))
        return trimmed;
    return QLatin1Char('=') + trimmed;
}

// Forename is used as the alphabetic group and Surname as the written one, e.g. "Li Lei" and W
// give "Li Lei=W"; an empty Surname, or one equal to Forename, gives a single group.
QString patientName(const WorklistEntry &entry)
{
    const QString latin = entry.Forename.trimmed();
    const QString written = entry.Surname.trimmed();
    if (written.isEmpty() || written == latin)
        return personName(latin);
    return latin + QLatin1Char('=') + written;
}

void put(DcmItem &item, const DcmTagKey &tag, const QString &value)
{
    // Values are stored as UTF-8, which is why build declares that character set when any value
    // leaves ASCII; the put's status is not checked.
    item.putAndInsertString(tag, value.toUtf8().constData());
}

// Every value the service knows of entry, as a full identifier.
void fill(DcmItem &full, const WorklistEntry &entry)
{
    put(full, DCM_PatientName, patientName(entry));
    put(full, DCM_PatientID, entry.PatientID);
    // The stored "yyyy-MM-dd" form is rewritten to "yyyyMMdd"; a date that does not parse leaves
    // the attribute present but empty.
    const QDate born = QDate::fromString(entry.DateOfBirth.trimmed(), QStringLiteral("yyyy-MM-dd"));
    put(full, DCM_PatientBirthDate, born.isValid() ? born.toString(QStringLiteral("yyyyMMdd")) : QString());
    put(full, DCM_PatientSex, entry.Sex);
    put(full, DCM_AccessionNumber, entry.AccessionNumber);
    put(full, DCM_ReferringPhysicianName, personName(entry.ReferringPhysician));
    put(full, DCM_StudyInstanceUID, entry.StudyUID);
    // The accession number also serves as the requested procedure ID and, below, as the step ID.
    put(full, DCM_RequestedProcedureID, entry.AccessionNumber);
    DcmItem *step = nullptr;
    // If the step item cannot be created, the identifier keeps only the patient and study values.
    if (full.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad() || !step)
        return;
    put(*step, DCM_Modality, entry.Modality);
    put(*step, DCM_ScheduledStationAETitle, entry.AE_Title);
    // An invalid exam date and time leaves both the step's start date and start time empty.
    put(*step, DCM_ScheduledProcedureStepStartDate,
        entry.ExamDateAndTime.isValid() ? entry.ExamDateAndTime.toString(QStringLiteral("yyyyMMdd")) : QString());
    put(*step, DCM_ScheduledProcedureStepStartTime,
        entry.ExamDateAndTime.isValid() ? entry.ExamDateAndTime.toString(QStringLiteral("HHmmss")) : QString());
    put(*step, DCM_ScheduledPerformingPhysicianName, personName(entry.PerformingPhysician));
    put(*step, DCM_ScheduledProcedureStepID, entry.AccessionNumber);
    put(*step, DCM_ScheduledProcedureStepLocation, entry.ExamRoom);
}

// Copies into target each key of keys with its value in source (empty when source has
// none); a sequence key takes the first item of source's sequence, restricted to the
// keys of its own first item (all of them when the key has no item).
void answerKeys(DcmItem &keys, DcmItem &source, DcmItem &target)
{
    // The target gets one element per requested key, in the request's order, with the character
    // set key left out.
    for (unsigned long i = 0; i < keys.card(); ++i) {
        DcmElement *key = keys.getElement(i);
        if (!key)
            continue;
        const DcmTagKey tag = key->getTag();
        // The character set is left to build, which sets it from the answer's finished contents.
        if (tag == DCM_SpecificCharacterSet)
            continue;
        if (key->ident() == EVR_SQ) {
            DcmItem *sourceItem = nullptr;
            (void)source.findAndGetSequenceItem(tag, sourceItem, 0);
            auto *sequence = OFstatic_cast(DcmSequenceOfItems *, key);
            DcmItem *keyItem = sequence->card() > 0 ? sequence->getItem(0) : nullptr;
            // A sequence the source lacks is answered with an empty sequence element.
            if (!sourceItem) {
                target.insertEmptyElement(tag);
                continue;
            }
            DcmItem *targetItem = nullptr;
            if (target.findOrCreateSequenceItem(tag, targetItem, 0).bad() || !targetItem)
                continue;
            // A key item that lists keys limits the copy to those keys; an empty item asks for the
            // whole item, so the source item doubles as its own key list.
            if (keyItem && keyItem->card() > 0)
                answerKeys(*keyItem, *sourceItem, *targetItem);
            else
                answerKeys(*sourceItem, *sourceItem, *targetItem);
            continue;
        }
        DcmElement *found = nullptr;
        // The clone belongs to target, and insert replaces any element already there with the same
        // tag.
        if (source.findAndGetElement(tag, found, OFFalse).good() && found)
            target.insert(OFstatic_cast(DcmElement *, found->clone()), OFTrue);
        else
            target.insertEmptyElement(tag);
    }
}

bool anyOutsideAscii(DcmItem &item)
{
    // Looks into every item of every sequence, at any depth.
    for (unsigned long i = 0; i < item.card(); ++i) {
        DcmElement *element = item.getElement(i);
        if (!element)
            continue;
        if (element->ident() == EVR_SQ) {
            auto *sequence = OFstatic_cast(DcmSequenceOfItems *, element);
            for (unsigned long j = 0; j < sequence->card(); ++j) {
                if (anyOutsideAscii(*sequence->getItem(j)))
                    return true;
            }
            continue;
        }
        OFString value;
        // Values are read back as UTF-8, the encoding put wrote them in.
        if (element->getOFStringArray(value).good() && !isAscii(QString::fromUtf8(value.c_str())))
            return true;
    }
    return false;
}

bool keyMatches(DcmItem &request, const DcmTagKey &tag, const QString &value)
{
    const QString pattern = textOf(request, tag);
    // An empty or absent key matches any value.
    return pattern.isEmpty() || wildcardMatch(pattern, value);
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &text)
{
    // Both sides are case-folded, so "smith*" matches "SMITH^J".
    const QString p = pattern.toCaseFolded();
    const QString t = text.toCaseFolded();
    // Iterative matching with one back-tracking point for the last "*".
    qsizetype pi = 0, ti = 0, star = -1, resume = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('?') || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            star = pi++;
            resume = ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

DayRange requestedDays(DcmItem &request)
{
    DayRange range;
    DcmItem *step = stepOf(request);
    const QString text = step ? textOf(*step, DCM_ScheduledProcedureStepStartDate) : QString();
    // Without a date key the default-constructed range is returned.
    if (text.isEmpty())
        return range;
    // Forms are "A", "A-B", "A-" and "-B": a single date is both bounds, and an empty side leaves
    // that bound invalid, i.e. open.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QString from = dash < 0 ? text : text.left(dash).trimmed();
    const QString to = dash < 0 ? text : text.mid(dash + 1).trimmed();
    range.first = dicomDate(from);
    range.last = dicomDate(to);
    // The range is refused only when a non-empty side fails to parse.
    range.ok = (from.isEmpty() || range.first.isValid()) && (to.isEmpty() || range.last.isValid());
    return range;
}

bool matches(const WorklistEntry &entry, DcmItem &request)
{
    const QString name = textOf(request, DCM_PatientName);
    // A name key matches if it fits the forename, the surname or the composed name.
    if (!name.isEmpty() && !wildcardMatch(name, entry.Forename) && !wildcardMatch(name, entry.Surname)
        && !wildcardMatch(name, patientName(entry)))
        return false;
    if (!keyMatches(request, DCM_PatientID, entry.PatientID) || !keyMatches(request, DCM_AccessionNumber, entry.AccessionNumber)
        || !keyMatches(request, DCM_PatientSex, entry.Sex))
        return false;
    DcmItem *step = stepOf(request);
    // Without a step item, modality, AE title and date are not filtered.
    if (!step)
        return true;
    if (!keyMatches(*step, DCM_Modality, entry.Modality) || !keyMatches(*step, DCM_ScheduledStationAETitle, entry.AE_Title))
        return false;
    const DayRange days = requestedDays(request);
    if (!days.ok)
        return false;
    const QDate day = entry.ExamDateAndTime.date();
    // When the request gives a date bound, an entry without a valid exam date is left out.
    if ((days.first.isValid() || days.last.isValid()) && !day.isValid())
        return false;
    // Both bounds are inclusive.
    if (days.first.isValid() && day < days.first)
        return false;
    if (days.last.isValid() && day > days.last)
        return false;
    return true;
}

std::unique_ptr<DcmDataset> build(const WorklistEntry &entry, DcmItem &request)
{
    // The full identifier lives on the stack; only clones of the requested elements go into the
    // answer.
    DcmDataset full;
    fill(full, entry);
    auto answer = std::make_unique<DcmDataset>();
    answerKeys(request, full, *answer);
    // "ISO_IR 192" is DICOM's name for UTF-8; an all-ASCII answer gets an empty character set
    // element only when the request gave a non-empty one.
    if (anyOutsideAscii(*answer))
        answer->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    else if (textOf(request, DCM_SpecificCharacterSet).size() > 0)
        answer->insertEmptyElement(DCM_SpecificCharacterSet);
    return answer;
}

} // namespace sd::WorklistAnswer
