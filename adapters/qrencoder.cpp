/*
 * Encodes the bytes with libqrencode and copies each module's low bit into a row-major vector.
 * When encoding fails, the matrix stays empty with size 0.
 */
#include "adapters/qrencoder.h"

#include <qrencode.h>

QrMatrix encodeQr(const QByteArray& bytes) {
    QrMatrix matrix;
    QRcode* code =
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<size_t>(code->width) * static_cast<size_t>(code->width));
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0; // bit 0 marks a dark module
    QRcode_free(code);
    return matrix;
}
