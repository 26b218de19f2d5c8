#pragma once

#include "window/StationFeature.h"

namespace sd {

// "当前图像输出管理" (menu 操作, while an examination is shown): the window "图像PACS输出
//管理" over the shown examination's image folder and its "out" folder. Pictures are
// magnified in the station's PictureViewer when one is provided.
class PacsOutputFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("图像PACS输出"); }
    void attach(FeatureContext &context) override;
};

} // namespace sd
