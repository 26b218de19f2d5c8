// Feeds arbitrary bytes to the readers of what the hospital's systems send: the web
// service's WSDL and SOAP answers, the HIS bridge's frames and "HisPatient.ini", and the
// fee-check program's patient answer. The first byte chooses the reader. Any crash,
// sanitizer report or hang is a fault; a bridge frame that decodes must encode again to
// the same text.
#include "core/GbkCodec.h"
#include "core/IniFile.h"
#include "integration/FeeCheckMessages.h"
#include "integration/HisBridgeProtocol.h"
#include "integration/SoapEnvelope.h"
#include "integration/WsdlDescription.h"

#include <cstdint>
#include <cstdlib>

using namespace sd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 5) {
    case 0:
        (void)WsdlDescription::parse(input, QUrl(QStringLiteral("http://his.example/s.asmx?WSDL")));
        break;
    case 1:
        (void)SoapEnvelope::firstResult(input);
        break;
    case 2: {
        const Result<HisBridgeProtocol::Call> call = HisBridgeProtocol::decode(GbkCodec::decode(input));
        if (call) {
            const Result<QString> text = HisBridgeProtocol::encode(call.value().name, call.value().arguments);
            if (!text || text.value() != GbkCodec::decode(input))
                std::abort();
        }
        break;
    }
    case 3:
        (void)IniFile::parse(input).readString(QStringLiteral("his"), QStringLiteral("name"));
        break;
    default: {
        PatientRecord form;
        FeeCheckMessages::applyPatientAnswer(GbkCodec::decode(input), form);
        break;
    }
    }
    return 0;
}
