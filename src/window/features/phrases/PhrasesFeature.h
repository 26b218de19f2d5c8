#pragma once

#include "window/StationFeature.h"

#include <QPointer>

#include <memory>

namespace sd {

class CatalogueTab;
class PhraseCatalogue;
class TteshuForm;

// The shared phrase and symbol catalogues of the template database on the right-panel
// tabs "常用词条" and "特殊符号" (shown when the station's settings ask for them), which
// insert into the current report editor; changing a catalogue needs the right to edit
// the shared catalogues. The quick panel's page "超声所见" holds the most used symbols
// and opens "插入特殊符号" over the station's symbol files; both insert into the menu
// target editor.
class PhrasesFeature : public StationFeature
{
public:
    PhrasesFeature();
    ~PhrasesFeature() override;

    QString name() const override { return QStringLiteral("常用词条"); }
    void attach(FeatureContext &context) override;
    void windowClosing() override;

private:
    std::unique_ptr<PhraseCatalogue> m_phrases;
    std::unique_ptr<PhraseCatalogue> m_symbols;
    QPointer<CatalogueTab> m_phraseTab;
    QPointer<CatalogueTab> m_symbolTab;
    QPointer<TteshuForm> m_symbolWindow;
};

} // namespace sd
