#pragma once

#include <QString>

namespace sd {

// The patient form's two hospital fields that the examination parts write: the hospital
// item ids ("|"-separated, `HisItemId`) and the combined request id (`hbsqdguid`). The
// form keeps them (the hospital interfaces fill them too); the parts read and set them
// through this. GUI thread.
class HospitalItemFields
{
public:
    virtual ~HospitalItemFields() = default;
    virtual QString itemIds() const = 0;
    virtual QString combinedId() const = 0;
    virtual void setItemIds(const QString &ids) = 0;
    virtual void setCombinedId(const QString &id) = 0;
};

} // namespace sd
