/*
 * Converts between UTF-8 and GB18030 through iconv, and picks a decoding for bytes of unknown
 * origin. A UTF-8 byte order mark or a passing UTF-8 check means UTF-8; anything else is read as
 * GB18030.
 */
#include "adapters/textcodec.h"

#include <iconv.h>

namespace {
QByteArray convert(const QByteArray& input, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // Between these encodings each input byte yields at most a few output bytes, so four per byte
    // plus slack leaves room for one pass.
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
            // The failing byte is skipped and conversion resumes, so a bad or cut-off sequence
            // drops out instead of ending the text.
            if (errno == EILSEQ || errno == EINVAL) { // keep going past a bad byte
                ++in;
                --inLeft;
                continue;
            }
            break;
        }
    }
    iconv_close(cd);
    // Only the bytes actually written are kept.
    out.resize(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}
} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int follow = 0;
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence.
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // Followers running past the end fail: with n = 2 and lead 0xC3 at i = 1, follow is 1 and
        // 1 + 1 >= 2.
        if (i + follow >= n && follow > 0)
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

QString decodeGb18030(const QByteArray& bytes) {
    return QString::fromUtf8(convert(bytes, "UTF-8", "GB18030"));
}

QByteArray encodeGb18030(const QString& text) {
    return convert(text.toUtf8(), "GB18030", "UTF-8");
}

QString decodeUtf8OrGb18030(const QByteArray& bytes) {
    // The mark is dropped before decoding, so it never reaches the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeGb18030(bytes);
}
