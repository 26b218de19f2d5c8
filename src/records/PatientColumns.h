/*
 * Pairs each plain text field of PatientRecord with its column name, so saving and opening can
 * loop over one table instead of naming each field.
 */
#pragma once

#include "records/PatientRecord.h"

#include <array>

namespace sd {

// The plain text fields of the patient form and their `patient` columns. Saving writes
// each only when the field is not empty; opening fills each from its column.
struct PatientTextColumn
{
    const char *column;
    // A pointer to member: record.*member reaches this field in a given record.
    QString PatientRecord::*member;
};

// The size must match the entries: fewer would leave trailing entries with a null column and
// member, and more fails to compile. csid, patientsource, numberClass, number, HuiZhenDoc, telnum,
// dizhi and the non-string members are not listed.
inline constexpr std::array<PatientTextColumn, 30> patientTextColumns{{
    {"name", &PatientRecord::name},
    {"sex", &PatientRecord::sex},
    {"age", &PatientRecord::age},
    {"ageunit", &PatientRecord::ageunit},
    {"songjianpart", &PatientRecord::songjianpart},
    {"BingQu", &PatientRecord::BingQu},
    {"bednum", &PatientRecord::bednum},
    {"JZCardNo", &PatientRecord::JZCardNo},
    {"shenqingdoc", &PatientRecord::shenqingdoc},
    {"linchuanzhenduan", &PatientRecord::linchuanzhenduan},
    {"fuzhuzhenduan", &PatientRecord::fuzhuzhenduan},
    {"jianchadoc", &PatientRecord::jianchadoc},
    {"baogaodoc", &PatientRecord::baogaodoc},
    {"shenhedoc", &PatientRecord::shenhedoc},
    {"jianchapart", &PatientRecord::jianchapart},
    {"hunfou", &PatientRecord::hunfou},
    {"yunci", &PatientRecord::yunci},
    {"canci", &PatientRecord::canci},
    {"yunqiz", &PatientRecord::yunqiz},
    {"yunqit", &PatientRecord::yunqit},
    {"shebalhao", &PatientRecord::shebalhao},
    {"idCard", &PatientRecord::idCard},
    {"shebeixinghao", &PatientRecord::shebeixinghao},
    {"yinyangxing", &PatientRecord::yinyangxing},
    {"TanTouXingHao", &PatientRecord::TanTouXingHao},
    {"TanTouRate", &PatientRecord::TanTouRate},
    {"ImgQuality", &PatientRecord::ImgQuality},
    {"TiXing", &PatientRecord::TiXing},
    {"PatientHISnum", &PatientRecord::PatientHISnum},
    {"HisItemId", &PatientRecord::HisItemId},
}};

} // namespace sd
