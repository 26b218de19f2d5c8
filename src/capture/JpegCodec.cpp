#include "capture/JpegCodec.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace sd::JpegCodec {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps
// back to the setjmp of the call in progress, whose handles are then destroyed by
// their unique_ptr deleters. No C++ object with a destructor lives between the
// setjmp and the codec calls, so the jump skips nothing that needs running.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void silentOutput(j_common_ptr) {}

struct CompressDeleter
{
    void operator()(jpeg_compress_struct *info) const
    {
        jpeg_destroy_compress(info);
        delete info;
    }
};
struct DecompressDeleter
{
    void operator()(jpeg_decompress_struct *info) const
    {
        jpeg_destroy_decompress(info);
        delete info;
    }
};
struct MemoryDeleter
{
    void operator()(unsigned char *buffer) const { std::free(buffer); }
};

ErrorManager *installErrors(ErrorManager &manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = errorExit;
    manager.base.output_message = silentOutput;
    manager.message[0] = 0;
    return &manager;
}

} // namespace

Result<QByteArray> encode(const QImage &image, int quality)
{
    if (image.isNull())
        return makeError(ErrorCode::JpegEncodeFailed, QStringLiteral("empty picture"));
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image
                                                                  : image.convertToFormat(QImage::Format_RGB888);

    ErrorManager errors;
    std::unique_ptr<jpeg_compress_struct, CompressDeleter> info(new jpeg_compress_struct{});
    info->err = &installErrors(errors)->base;
    unsigned char *rawBuffer = nullptr;
    unsigned long size = 0;
    // The destination buffer is owned by libjpeg until it returns; it is handed to a
    // unique_ptr after the last codec call that can jump.
    if (setjmp(errors.jump)) {
        std::free(rawBuffer);
        return makeError(ErrorCode::JpegEncodeFailed, QString::fromLocal8Bit(errors.message));
    }
    jpeg_create_compress(info.get());
    jpeg_mem_dest(info.get(), &rawBuffer, &size);
    info->image_width = JDIMENSION(rgb.width());
    info->image_height = JDIMENSION(rgb.height());
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info.get());
    jpeg_set_quality(info.get(), qBound(1, quality, 100), TRUE);
    jpeg_start_compress(info.get(), TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info->next_scanline)));
        jpeg_write_scanlines(info.get(), &row, 1);
    }
    jpeg_finish_compress(info.get());
    std::unique_ptr<unsigned char, MemoryDeleter> buffer(rawBuffer);
    return QByteArray(reinterpret_cast<const char *>(buffer.get()), qsizetype(size));
}

namespace {

// The codec calls of a decode, apart from everything with a destructor that does not
// belong to the codec (setjmp must not cross live C++ temporaries).
Result<QImage> decodeAt(const QByteArray *data, const unsigned *denominator)
{
    ErrorManager errors;
    std::unique_ptr<jpeg_decompress_struct, DecompressDeleter> info(new jpeg_decompress_struct{});
    info->err = &installErrors(errors)->base;
    // Declared before setjmp so that a jump leaves it in a defined state (volatile
    // semantics are not needed: it is only read after a normal return).
    QImage image;
    if (setjmp(errors.jump))
        return makeError(ErrorCode::JpegDecodeFailed, QString::fromLocal8Bit(errors.message));
    jpeg_create_decompress(info.get());
    jpeg_mem_src(info.get(), reinterpret_cast<const unsigned char *>(data->constData()),
                 static_cast<unsigned long>(data->size()));
    jpeg_read_header(info.get(), TRUE);
    info->out_color_space = JCS_RGB;
    info->scale_num = 1;
    info->scale_denom = *denominator;
    // Reduced-scale reads are thumbnails: the fast integer DCT and plain upsampling
    // are invisible at that size and save a third of the time.
    info->dct_method = *denominator > 1 ? JDCT_IFAST : JDCT_ISLOW;
    info->do_fancy_upsampling = *denominator > 1 ? FALSE : TRUE;
    jpeg_start_decompress(info.get());
    image = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_abort_decompress(info.get());
        return makeError(ErrorCode::JpegDecodeFailed, QStringLiteral("picture too large"));
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image.scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info.get(), &row, 1);
    }
    jpeg_finish_decompress(info.get());
    return image;
}

} // namespace

Result<QImage> decode(const QByteArray &data, int scaleDenominator)
{
    if (data.isEmpty())
        return makeError(ErrorCode::JpegDecodeFailed, QStringLiteral("no data"));
    const unsigned denominator = scaleDenominator <= 1 ? 1 : scaleDenominator <= 2 ? 2 : scaleDenominator <= 4 ? 4 : 8;
    return decodeAt(&data, &denominator);
}

int scaleFor(const QSize &sourceSize, const QSize &target)
{
    if (!target.isValid() || target.isEmpty())
        return 1;
    for (int denominator : {8, 4, 2}) {
        const int width = (sourceSize.width() + denominator - 1) / denominator;
        const int height = (sourceSize.height() + denominator - 1) / denominator;
        if (width >= target.width() && height >= target.height())
            return denominator;
    }
    return 1;
}

Result<QImage> decodeFile(const QString &fileName, const QSize &atLeast)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, fileName + QStringLiteral(": ") + file.errorString());
    const QByteArray data = file.readAll();
    int denominator = 1;
    if (atLeast.isValid()) {
        // The header alone gives the size; read it without decoding.
        ErrorManager errors;
        std::unique_ptr<jpeg_decompress_struct, DecompressDeleter> info(new jpeg_decompress_struct{});
        info->err = &installErrors(errors)->base;
        if (setjmp(errors.jump))
            return makeError(ErrorCode::JpegDecodeFailed, fileName + QStringLiteral(": ") + QString::fromLocal8Bit(errors.message));
        jpeg_create_decompress(info.get());
        jpeg_mem_src(info.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        jpeg_read_header(info.get(), TRUE);
        denominator = scaleFor(QSize(int(info->image_width), int(info->image_height)), atLeast);
    }
    Result<QImage> image = decode(data, denominator);
    if (!image.ok())
        return makeError(image.error().code, fileName + QStringLiteral(": ") + image.error().detail);
    return image;
}

} // namespace sd::JpegCodec
