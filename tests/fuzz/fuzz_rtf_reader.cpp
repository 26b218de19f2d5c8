// Feeds arbitrary bytes to the RTF reader, writes what it read and reads that again.
// Any crash, sanitizer report or hang is a fault; the reader must take every input, and
// the second save must equal the first.
#include "report/rtf/RtfReader.h"
#include "report/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Most inputs should get past the "{\rtf" check and into the parser.
    if (!input.startsWith("{\\rtf"))
        input.prepend("{\\rtf1 ");
    QTextDocument document;
    if (!sd::RtfReader::read(input, &document).ok())
        return 0;
    const QByteArray written = sd::RtfWriter::write(document);
    (void)sd::RtfWriter::plainText(document);
    QTextDocument again;
    if (!sd::RtfReader::read(written, &again).ok())
        std::abort(); // the writer's own output must always read
    // What was written reads back to the same RTF (inputs past the reader's size limits
    // are flattened and need not be stable, so large inputs are not held to it).
    if (size < 16384 && sd::RtfWriter::write(again) != written)
        std::abort();
    return 0;
}
